#!/usr/bin/env bash
# Runs the sway end-to-end suite against BUILD_DIR (default build/linux) on a
# headless sway of its own (WLR_BACKENDS=headless, two outputs, Xwayland).
# As root the programs run as the system user quorvelle-e2e, made when
# missing (no home, no login; `userdel quorvelle-e2e` removes it), since sway
# refuses root; the last line is "N passed, N failed".
#   run.sh BUILD_DIR [Class[.test_name] ...]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../suite.sh"
suite_build "${1:-}"
shift || true
suite_needs_tools sway Xwayland foot setpriv
for f in "$build/quorvelle" "$build/tests/e2e/linux/qv_xhelper" "$build/tests/e2e/sway/qv_waypointer"; do
  [[ -x $f ]] || suite_fail "not built: $f"
done
exec python3 "$here/e2e.py" "$build" "$@"
