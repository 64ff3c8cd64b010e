#!/usr/bin/env bash
# Saves docs/win32-215.png and docs/win32-329.png, quorvelle.exe under Wine
# with the settings area closed and open, docs/win32-tray-menu.png, its
# tray menu while a lock is in force with the clip modes open,
# docs/win32-english.png, the window in English, and
# docs/win32-tray-menu-english.png, the tray menu in English; on an Xvfb of
# its own.
#   scripts/screenshots-win32.sh [BUILD_DIR]   (default build/windows-mingw)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/windows-mingw}"
if [[ ! -f "$build/quorvelle.exe" ]]; then
  cmake --preset windows-mingw -S "$root" >/dev/null
  cmake --build "$build" --target quorvelle qv_probe qv_testwin
fi
mkdir -p "$root/docs"
python3 "$root/tests/e2e/win32/e2e.py" "$build" --shots "$root/docs"
echo "wrote $root/docs/win32-215.png, $root/docs/win32-329.png, $root/docs/win32-tray-menu.png," \
  "$root/docs/win32-english.png and $root/docs/win32-tray-menu-english.png"
