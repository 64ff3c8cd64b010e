# What a user gets: the Debian package of the Linux program, or the zip of the
# Windows one. Included last from the top-level file, after the install rules.

set(CPACK_PACKAGE_NAME quorvelle)
set(CPACK_PACKAGE_VENDOR "Quorvelle developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keep the mouse cursor inside one window")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME quorvelle-${PROJECT_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/WriteSha256Sums.cmake)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  # Revision 1 of the upstream version: the package is not native to Debian,
  # so its Debian changelog is changelog.Debian.gz; quorvelle_0.3-1_amd64.deb.
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUORVELLE_DEBIAN_REVISION})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUORVELLE_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUORVELLE_HOMEPAGE})
  # The summary comes from CPACK_PACKAGE_DESCRIPTION_SUMMARY; CPack indents
  # these lines and turns the empty one into " .".
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quorvelle keeps the mouse cursor inside one window, for people who play a
game in a window and keep clicking outside it by accident. Ctrl+L locks the
cursor to the window in front, or releases the lock; the cursor is held while
that window is in front and free when another one comes in front. It lives in
the tray, can start with the session, and takes commands (--toggle, --lock,
--unlock) from desktop shortcuts and scripts.

It holds the cursor with pointer barriers in an X11 session, and on GNOME
through the GNOME Shell extension this package installs, to be
turned on with gnome-extensions enable quorvelle@quorvelle.github.io.")
  # The libraries come from dpkg-shlibdeps; Qt loads its X11 platform plugin
  # at run time, which no linked library names.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  # The window's texts are Simplified Chinese, its title Latin.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-zenhei | fonts-noto-cjk, fonts-liberation2 | fonts-liberation")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_STRIP_FILES ON)
  # Everything a plain install puts in place, then the Debian-only files.
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Quorvelle;ALL;/;${CMAKE_BINARY_DIR};Quorvelle;debian;/")
endif()

# Reproducible packages: the staged files all get the last commit's time
# (cmake/SetFileTimes.cmake), and CPack's archives take their own times from
# SOURCE_DATE_EPOCH, which the package target's run sets the same way.
set(CPACK_QUORVELLE_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_QUORVELLE_RELEASE_EPOCH ${QUORVELLE_RELEASE_EPOCH})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/SetFileTimes.cmake)

include(CPack)
