#!/usr/bin/env bash
# Makes the Windows release zip and checks it: the three files in it, the
# SHA256SUMS beside it right, and quorvelle.exe the same byte for byte when
# built again from scratch in another folder (no time stamp, no build path).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${QUORVELLE_JOBS:-4}"
build=build/windows-mingw
again=build/windows-mingw-again
fail() { echo "check-windows-package: $*" >&2; exit 1; }

cmake --preset windows-mingw
cmake --build --preset windows-mingw -j "$jobs" --target package
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
zip="quorvelle-$version-win64.zip"
[[ -f $build/$zip ]] || fail "no $zip in $build"
(cd "$build" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match $zip"
listed="$(python3 -c 'import sys, zipfile; print(" ".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "$build/$zip")"
[[ $listed == "LICENSE.txt README.txt quorvelle.exe" ]] || fail "$zip holds: $listed"
echo "zip: $build/$zip ($listed), SHA256SUMS right"
# README.txt: Windows line ends, the title's rule as long as the title.
python3 - "$build/$zip" "$version" <<'PY' || fail "README.txt: see above"
import sys, zipfile
text = zipfile.ZipFile(sys.argv[1]).read("README.txt").decode("utf-8")
lines = text.split("\r\n")
title, rule = lines[0], lines[1]
ok = title == f"Quorvelle {sys.argv[2]} for Windows" and rule == "=" * len(title) and "\n" not in text.replace("\r\n", "")
print(f"README.txt: '{title}' over {len(rule)} '='" if ok else f"README.txt starts: {lines[:2]!r}")
sys.exit(0 if ok else 1)
PY

# Reproducible: packed again later, from files of another time, the same bytes.
first="$(mktemp)"
cp "$build/$zip" "$first"
touch -d "2001-01-01 00:00 UTC" "$build/quorvelle.exe" "$build"/win32/README.txt "$build"/win32/LICENSE.txt
cmake --build --preset windows-mingw -j "$jobs" --target package >/dev/null
cmp "$first" "$build/$zip" || { rm -f "$first"; fail "two packings gave different zips"; }
rm -f "$first"
echo "reproducible: packed twice, the same zip"

rm -rf "$again"
cmake -S . -B "$again" --toolchain "$PWD/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DQUORVELLE_TESTS=OFF -DQUORVELLE_BENCH=OFF >/dev/null
cmake --build "$again" -j "$jobs" --target quorvelle >/dev/null
cmp "$build/quorvelle.exe" "$again/quorvelle.exe" || fail "two builds gave different exes"
size="$(stat -c %s "$build/quorvelle.exe")"
echo "reproducible: two builds in two folders give the same quorvelle.exe ($size bytes)"
# One file to copy anywhere, its icons in every size, within its budget:
# 205,000 bytes (197,120 when this was written; 23 KB of it the icons).
((size <= 205000)) || fail "quorvelle.exe is $size bytes, more than 205,000"
python3 win32/make_icon.py --check
# Built without exceptions, the unwind tables kept: a .pdata entry (12 bytes)
# for every function of ours, so that crash dumps and debuggers unwind.
pdata="$(python3 - "$build/quorvelle.exe" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", data, 0x3C)[0]
count, optional = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
table = pe + 24 + optional
sizes = {data[at:at + 8].rstrip(b"\0"): struct.unpack_from("<I", data, at + 8)[0]
         for at in range(table, table + 40 * count, 40)}
print(sizes.get(b".pdata", 0))
PY
)"
((pdata >= 6000)) || fail "quorvelle.exe has $pdata bytes of .pdata: its unwind tables are missing"
echo "unwind tables: $pdata bytes of .pdata"
# The manifest in the exe names Windows 10/11, 8.1, 8 and 7, and carries the version.
manifest="$(python3 - "$build/quorvelle.exe" <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read()
m = re.search(rb"<\?xml[^\0]*?</assembly>", data)
print(m.group(0).decode() if m else "")
PY
)"
for id in 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a 1f676c76-80e1-4239-95bb-83d0f6d0da78 \
          4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 35138b9a-5d96-4fbd-8e2d-a2440225f93a; do
  grep -q "supportedOS Id=\"{$id}\"" <<<"$manifest" || fail "the manifest lacks the supported OS $id"
done
grep -q "name=\"Quorvelle\" version=\"$version" <<<"$manifest" || fail "the manifest lacks version $version"
echo "manifest: Windows 7 to 11 supported, version $version"
rm -rf "$again"
