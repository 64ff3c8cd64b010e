#!/usr/bin/env bash
# Runs the sway end-to-end suite against BUILD_DIR (default build/linux) on a
# headless sway of its own (WLR_BACKENDS=headless, two outputs, Xwayland).
# As root the programs run as the system user quorvelle-e2e, made when
# missing (no home, no login; `userdel quorvelle-e2e` removes it), since sway
# refuses root; the last line is "N passed, N failed".
#   run.sh BUILD_DIR [Class[.test_name] ...]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build_arg="${1:-$here/../../../build/linux}"
shift || true
if ! build="$(cd "$build_arg" 2>/dev/null && pwd)"; then
  echo "no build folder: $build_arg (usage: run.sh BUILD_DIR [TestClass[.test_name] ...])"
  echo "0 passed, 1 failed"
  exit 1
fi
for tool in sway Xwayland foot setpriv; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool (scripts/deps.sh installs it)"; echo "0 passed, 1 failed"; exit 1; }
done
for f in "$build/quorvelle" "$build/tests/e2e/linux/qv_xhelper" "$build/tests/e2e/sway/qv_waypointer"; do
  [[ -x $f ]] || { echo "not built: $f"; echo "0 passed, 1 failed"; exit 1; }
done
exec python3 "$here/e2e.py" "$build" "$@"
