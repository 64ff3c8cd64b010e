# What the desktop entry, the metainfo, the man page and the packages say
# about the project, in one place.
set(QUORVELLE_APP_ID io.github.quorvelle.Quorvelle)
set(QUORVELLE_HOMEPAGE "https://github.com/quorvelle/quorvelle" CACHE STRING "The project's home page")
set(QUORVELLE_MAINTAINER "Quorvelle developers <qv@example.org>")
# The day this version was released, for the metainfo, the man page and the
# Debian changelog: a fixed date, so two builds give the same package.
set(QUORVELLE_RELEASE_DATE 2027-01-03)
set(QUORVELLE_RELEASE_DATE_RFC2822 "Sun, 03 Jan 2027 12:00:00 +0000")
set(QUORVELLE_RELEASE_EPOCH 1798977600)
# The screenshots as the main branch holds them (docs/ in this tree).
set(QUORVELLE_SCREENSHOTS "https://raw.githubusercontent.com/quorvelle/quorvelle/main/docs")

# The Debian package's revision of this version.
set(QUORVELLE_DEBIAN_REVISION 1)
