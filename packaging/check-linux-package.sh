#!/usr/bin/env bash
# Makes the Debian package from a Release build without tests and checks it
# as a distribution would: lintian with no error and no warning, the
# metainfo and the desktop entry valid, and the program unpacked into a
# scratch root answering --version.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${QUORVELLE_JOBS:-4}"
build=build/linux-release

# Warnings are errors here too: the hardening flags (fortify, assertions)
# make GCC see paths the debug build does not.
cmake --preset linux-release -DQUORVELLE_WERROR=ON
rm -f "$build"/quorvelle_*.deb
cmake --build --preset linux-release -j "$jobs" --target package
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
debs=("$build"/quorvelle_*_amd64.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "check-linux-package: no single package in $build" >&2; exit 1; }
deb="${debs[0]}"
echo "package: $deb"

# Reproducible: packed again later, from files of another time, the same
# bytes; every file in it carries the last commit's time.
first="$(mktemp)"
cp "$deb" "$first"
touch -d '2001-01-01 00:00 UTC' "$build/quorvelle" "$build"/linux/packaging/*
cmake --build --preset linux-release -j "$jobs" --target package >/dev/null
cmp "$first" "$deb" || { rm -f "$first"; echo "check-linux-package: two packings gave different packages" >&2; exit 1; }
rm -f "$first"
contents="$(TZ=UTC dpkg-deb -c "$deb")"
epoch="$(git log -1 --format=%ct 2>/dev/null || true)"
if [[ -n $epoch && -z ${SOURCE_DATE_EPOCH:-} ]]; then
  stamp="$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M')"
  other="$(grep -vF " $stamp " <<<"$contents" || true)"
  [[ -z $other ]] || { echo "check-linux-package: files not of the last commit's time ($stamp):" >&2; echo "$other" >&2; exit 1; }
fi
grep -q ' ./usr/share/doc/quorvelle/changelog.gz$' <<<"$contents" || { echo "check-linux-package: no upstream changelog" >&2; exit 1; }
echo "reproducible: packed twice, the same bytes; every file of the last commit's time"

lintian --fail-on error,warning "$deb"
echo "lintian: no error, no warning"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch"
appstreamcli validate --no-net "$scratch"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$scratch"/usr/share/applications/*.desktop
echo "desktop-file-validate: passed"

# The GNOME Shell extension where GNOME Shell looks for system-wide ones, in
# a folder named by its uuid, with every file its entry point loads.
extensions="$scratch/usr/share/gnome-shell/extensions"
uuid="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["uuid"])' "$extensions"/*/metadata.json)"
for f in metadata.json extension.js lock.js service.js; do
  [[ -f $extensions/$uuid/$f ]] || { echo "check-linux-package: no $f in $extensions/$uuid" >&2; exit 1; }
done
echo "GNOME Shell extension: $uuid"

# The hardening lintian no longer checks: a position-independent executable,
# relocations read-only and bound at start, the stack protector, fortified
# calls.
program="$scratch/usr/bin/quorvelle"
header="$(readelf -hW "$program")"
segments="$(readelf -lW "$program")"
dynamic="$(readelf -dW "$program")"
symbols="$(readelf -sW --dyn-syms "$program")"
fail() { echo "check-linux-package: $*" >&2; exit 1; }
grep -q 'Type: *DYN' <<<"$header" || fail "not a position-independent executable"
grep -q GNU_RELRO <<<"$segments" || fail "no read-only relocations"
grep -q BIND_NOW <<<"$dynamic" || fail "symbols not bound at start"
grep -q __stack_chk_fail <<<"$symbols" || fail "no stack protector"
grep -q '__[a-z]*_chk' <<<"$symbols" || fail "no fortified call"
! grep -qE 'RPATH|RUNPATH' <<<"$dynamic" || fail "an rpath"
echo "hardening: PIE, RELRO, BIND_NOW, stack protector, fortified calls, no rpath"

first="$(env -u DISPLAY -u WAYLAND_DISPLAY "$scratch/usr/bin/quorvelle" --version | head -1)"
if [[ $first != "quorvelle $version" ]]; then
  echo "check-linux-package: the unpacked program says '$first', not 'quorvelle $version'" >&2
  exit 1
fi
echo "unpacked: $first"
