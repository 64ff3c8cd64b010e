#!/usr/bin/env bash
# Start-up time and memory of quorvelle.exe under Wine, each beside a bare
# Win32 window program measured in the same run: measure.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?usage: measure.sh BUILD_DIR}"
exe="$build/quorvelle.exe"
size=$(stat -c %s "$exe")
echo "quorvelle.exe: $size bytes"
echo "imports: $(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print $3}' | sort | paste -sd ' ')"
python3 "$here/e2e.py" "$build" --measure
