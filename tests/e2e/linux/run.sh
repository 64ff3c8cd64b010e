#!/usr/bin/env bash
# Runs the Linux end-to-end suite against BUILD_DIR (default build/linux) on an
# X server of its own; the last line is "N passed, N failed".
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../../build/linux}" && pwd)"
shift || true
for tool in Xvfb openbox trayer xdotool xwininfo xprop xclip; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool (scripts/deps.sh installs it)"; echo "0 passed, 1 failed"; exit 1; }
done
for f in "$build/quorvelle" "$build/tests/e2e/linux/qv_xhelper"; do
  [[ -x $f ]] || { echo "not built: $f"; echo "0 passed, 1 failed"; exit 1; }
done
exec python3 "$here/e2e.py" "$build" "$@"
