#!/usr/bin/env bash
# The test command's set-up checked from nothing: a minimal Debian 12
# (debootstrap --variant=minbase, this machine's own Debian mirror), no
# locale set, a copy of the source tree, and there scripts/deps.sh with the
# purposes the README names, then
#   - the format and static checks (scripts/lint.sh) over both programs,
#   - the Windows unit tests under Wine,
#   - the README's Install commands: the Debian package made and installed,
#     and the install from the build tree undone from its manifest.
# A package missing from scripts/packages-*.txt, or a locale a test takes
# for granted, fails here. The chroot lives in build/from-nothing and is
# unmounted and removed at the end, failed or not; nothing of this machine
# is written.
set -euo pipefail
cd "$(dirname "$0")/../.."
# The real path: the processes left in the chroot are found by their root.
src="$(pwd -P)"
jobs="${QUORVELLE_JOBS:-4}"
fail() { echo "from-nothing: $*" >&2; exit 1; }

if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || fail "making a chroot needs root (or sudo)"
  exec sudo QUORVELLE_JOBS="$jobs" "$0" "$@"
fi
command -v debootstrap >/dev/null || fail "debootstrap is missing (scripts/deps.sh installs it)"

work="$src/build/from-nothing"
root="$work/root"

# This machine's Debian sources, and nothing else: third-party lists would
# need keys the chroot has not. Deb822 stanzas and one-line entries whose
# suites are bookworm's own.
sources="$(python3 - <<'PY'
import glob, re
suite = re.compile(r"^bookworm(-updates|-security)?$")
out = []
for path in glob.glob("/etc/apt/sources.list.d/*.sources"):
    for stanza in re.split(r"\n\s*\n", open(path).read()):
        fields = {}
        for line in stanza.splitlines():
            m = re.match(r"^([A-Za-z-]+):\s*(.*)$", line)
            if m:
                fields[m.group(1).lower()] = m.group(2).strip()
        if fields.get("types", "").split() != ["deb"] or fields.get("enabled", "yes") == "no":
            continue
        if fields.get("suites") and all(suite.match(s) for s in fields["suites"].split()):
            out.append("Types: deb\nURIs: %s\nSuites: %s\nComponents: %s\n"
                       "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n"
                       % (fields["uris"], fields["suites"], fields.get("components", "main")))
for path in ["/etc/apt/sources.list"] + glob.glob("/etc/apt/sources.list.d/*.list"):
    try:
        lines = open(path).read().splitlines()
    except OSError:
        continue
    for line in lines:
        words = re.sub(r"\[[^]]*\]", "", line.split("#")[0]).split()
        if len(words) >= 4 and words[0] == "deb" and suite.match(words[2]):
            out.append("Types: deb\nURIs: %s\nSuites: %s\nComponents: %s\n"
                       "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n"
                       % (words[1], words[2], " ".join(words[3:])))
print("\n".join(out))
PY
)"
mirror="$(sed -n 's/^URIs: *//p' <<<"$sources" | grep -v security | head -1 | awk '{print $1}')"
[[ -n $mirror ]] || fail "no Debian bookworm mirror in /etc/apt/sources.list*"

mounted=()
cleanup() {
  local status=$?
  if [[ -d $root ]]; then
    # Whatever is still running in the chroot (a Wine server lingering
    # after its last client) is ours: ended by its id.
    local pid
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
      [[ $(readlink "/proc/$pid/root" 2>/dev/null) == "$root" ]] && kill -KILL "$pid" 2>/dev/null || true
    done
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
      umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
    done
    if grep -q " $root[/ ]" /proc/mounts; then
      echo "from-nothing: something is still mounted under $root; left in place" >&2
      status=1
    else
      rm -rf --one-file-system "$work"
    fi
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start=$SECONDS
# A run killed outright may have left its mounts: never remove through them.
if grep -q " $work[/ ]" /proc/mounts; then
  trap - EXIT
  fail "something is still mounted under $work (a run killed outright?); unmount it first"
fi
rm -rf --one-file-system "$work"
mkdir -p "$work"
echo "debootstrap --variant=minbase bookworm from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -20 "$work/debootstrap.log" >&2; fail "debootstrap failed"; }
printf '%s\n' "$sources" >"$root/etc/apt/sources.list.d/debian.sources"
rm -f "$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
mount -t tmpfs tmpfs "$root/dev/shm" && mounted+=("$root/dev/shm")

# The tree as git sees it (tracked and new files), without builds.
mkdir "$root/src"
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$src" ls-files -co --exclude-standard -z | tar -C "$src" -c --null -T - -f - | tar -x -C "$root/src"
else
  tar -C "$src" -c --exclude=./build -f - . | tar -x -C "$root/src"
fi
echo "chroot ready after $((SECONDS - start)) s"

# No locale, no display: what a fresh machine has.
in_chroot() {
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root QUORVELLE_JOBS="$jobs" bash -euo pipefail -c "cd /src && $1"
}

echo "--- scripts/deps.sh checks"
in_chroot 'scripts/deps.sh checks >/tmp/deps.log 2>&1 || { tail -30 /tmp/deps.log; exit 1; }
  grep -E "newly installed|^Need to get|^After this" /tmp/deps.log'
echo "--- format and static checks"
# lint.sh lists the files through git: the copy becomes a repository of its own.
in_chroot 'git init -q && git add -A
  cmake --preset linux -DQUORVELLE_WERROR=ON -DQUORVELLE_TESTS=OFF -DQUORVELLE_BENCH=OFF >/dev/null
  cmake --preset windows-mingw -DQUORVELLE_WERROR=ON >/dev/null
  scripts/lint.sh'
echo "--- the Windows unit tests under Wine"
# A failure shows its output. Once (of some twenty runs) a fresh prefix's
# first `wine reg add` failed at once here, and never on the machine: what
# failed is run once more, and that retry is said, never silent.
in_chroot 'cmake --build --preset windows-mingw -j "$QUORVELLE_JOBS" --target quorvelle_unit_tests quorvelle_win32_tests >/dev/null
  ctest --preset windows-mingw --output-on-failure || {
    echo "retry 1: the Windows unit tests that failed, once more"
    ctest --preset windows-mingw --rerun-failed --output-on-failure
  }'
echo "--- scripts/deps.sh package, then the README's Install commands"
in_chroot 'scripts/deps.sh package >/tmp/deps.log 2>&1 || { tail -30 /tmp/deps.log; exit 1; }
  grep -E "newly installed|^Need to get|^After this" /tmp/deps.log
  quiet() { "$@" >/tmp/step.log 2>&1 || { tail -30 /tmp/step.log; exit 1; }; }
  # From the build tree: the program alone built, then installed and
  # removed again through its manifest.
  quiet cmake --preset linux-release
  quiet cmake --build --preset linux-release -j "$QUORVELLE_JOBS" --target quorvelle
  quiet cmake --install build/linux-release --prefix "$HOME/.local"
  "$HOME/.local/bin/quorvelle" --version | head -1
  [[ -f $HOME/.local/share/man/man1/quorvelle.1.gz ]] || { echo "no man page installed"; exit 1; }
  debian_only="$(find "$HOME/.local" -path "*lintian*" -o -name "changelog.Debian*")"
  [[ -z $debian_only ]] || { echo "installed from the build tree, Debian-only: $debian_only"; exit 1; }
  xargs rm < build/linux-release/install_manifest.txt
  left="$(find "$HOME/.local" -type f)"
  [[ -z $left ]] || { echo "left after the manifest removal: $left"; exit 1; }
  echo "installed from the build tree and removed again"
  # The package, installed with its dependencies.
  quiet cmake --build --preset linux-release -j "$QUORVELLE_JOBS" --target package
  deb=(build/linux-release/quorvelle_*-1_amd64.deb)
  quiet env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./${deb[0]}"
  echo "installed ${deb[0]}: $(quorvelle --version | head -1)"
  [[ -f /usr/share/lintian/overrides/quorvelle && -f /usr/share/doc/quorvelle/changelog.Debian.gz ]] ||
    { echo "the package lacks its Debian files"; exit 1; }'
echo "from-nothing: passed in $((SECONDS - start)) s"
