#!/usr/bin/env bash
# Runs the end-to-end tests of quorvelle.exe under Wine: run.sh BUILD_DIR
# (the windows-mingw build folder). The last line says "N passed, N failed".
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?usage: run.sh BUILD_DIR}"
for f in quorvelle.exe e2e-win32/qv_probe.exe e2e-win32/qv_testwin.exe; do
  if [[ ! -f "$build/$f" ]]; then
    echo "missing $build/$f: build the windows-mingw preset first"
    echo "0 passed, 1 failed"
    exit 1
  fi
done
exec python3 "$here/e2e.py" "$build" "${@:2}"
