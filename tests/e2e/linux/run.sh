#!/usr/bin/env bash
# Runs the Linux end-to-end suite against BUILD_DIR (default build/linux) on an
# X server of its own; the last line is "N passed, N failed".
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build_arg="${1:-$here/../../../build/linux}"
shift || true
if ! build="$(cd "$build_arg" 2>/dev/null && pwd)"; then
  echo "no build folder: $build_arg (usage: run.sh BUILD_DIR [TestClass[.test_name] ...])"
  echo "0 passed, 1 failed"
  exit 1
fi
for tool in Xvfb openbox trayer xdotool xwininfo xprop xclip setxkbmap xrandr dbus-daemon gdbus; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool (scripts/deps.sh installs it)"; echo "0 passed, 1 failed"; exit 1; }
done
for f in "$build/quorvelle" "$build/tests/e2e/linux/qv_xhelper" "$build/tests/e2e/linux/qv_trayhost"; do
  [[ -x $f ]] || { echo "not built: $f"; echo "0 passed, 1 failed"; exit 1; }
done
exec python3 "$here/e2e.py" "$build" "$@"
