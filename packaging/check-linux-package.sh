#!/usr/bin/env bash
# Makes the Debian package from a Release build without tests and checks it
# as a distribution would: lintian with no error and no warning, the
# metainfo and the desktop entry valid, and the program unpacked into a
# scratch root answering --version.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${QUORVELLE_JOBS:-4}"
build=build/linux-release

cmake --preset linux-release -DQUORVELLE_WERROR=OFF
rm -f "$build"/quorvelle_*.deb
cmake --build --preset linux-release -j "$jobs" --target package
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
debs=("$build"/quorvelle_*_amd64.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "check-linux-package: no single package in $build" >&2; exit 1; }
deb="${debs[0]}"
echo "package: $deb"

lintian --fail-on error,warning "$deb"
echo "lintian: no error, no warning"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch"
appstreamcli validate --no-net "$scratch"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$scratch"/usr/share/applications/*.desktop
echo "desktop-file-validate: passed"

# The hardening lintian no longer checks: a position-independent executable,
# relocations read-only and bound at start, the stack protector, fortified
# calls.
program="$scratch/usr/bin/quorvelle"
readelf -hW "$program" | grep -q 'Type: *DYN' || { echo "check-linux-package: not PIE" >&2; exit 1; }
readelf -lW "$program" | grep -q GNU_RELRO || { echo "check-linux-package: no RELRO" >&2; exit 1; }
readelf -dW "$program" | grep -q BIND_NOW || { echo "check-linux-package: not bound now" >&2; exit 1; }
readelf -sW --dyn-syms "$program" | grep -q __stack_chk_fail || { echo "check-linux-package: no stack protector" >&2; exit 1; }
readelf -sW --dyn-syms "$program" | grep -q '__[a-z]*_chk' || { echo "check-linux-package: nothing fortified" >&2; exit 1; }
if readelf -dW "$program" | grep -qE 'RPATH|RUNPATH'; then echo "check-linux-package: an rpath" >&2; exit 1; fi
echo "hardening: PIE, RELRO, BIND_NOW, stack protector, fortified calls, no rpath"

first="$(env -u DISPLAY -u WAYLAND_DISPLAY "$scratch/usr/bin/quorvelle" --version | head -1)"
if [[ $first != "quorvelle $version" ]]; then
  echo "check-linux-package: the unpacked program says '$first', not 'quorvelle $version'" >&2
  exit 1
fi
echo "unpacked: $first"
