#!/usr/bin/env bash
# How long the Linux program takes to end after `quorvelle --exit`: the
# command's own return and the program's end, over RUNS starts (default 10),
# the window shown, on an X server of its own with openbox; then the same
# with a session bus and a StatusNotifierItem host (the end-to-end tests'
# qv_trayhost) when that helper is built. A benchmark: it prints figures.
# Usage: scripts/bench-exit.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/linux}" && pwd)"
runs="${2:-10}"
# shellcheck source=scripts/xsession.sh
source "$root/scripts/xsession.sh"
start_x_session 1024 768
program="$build/quorvelle"

now() { date +%s%N; }
measure() {
  local label="$1" returned=() ended=() i pid t0 t1 t2 deadline
  for ((i = 0; i < runs; i++)); do
    XDG_CONFIG_HOME="$HOME/config" "$program" >/dev/null 2>&1 &
    pid=$!
    deadline=$((SECONDS + 10))
    # Running once a command reaches it (--unlock changes nothing here).
    until XDG_CONFIG_HOME="$HOME/config" "$program" --unlock >/dev/null 2>&1; do
      ((SECONDS < deadline)) || { echo "bench-exit: the program did not come up" >&2; kill "$pid"; exit 1; }
      sleep 0.02
    done
    t0=$(now)
    XDG_CONFIG_HOME="$HOME/config" "$program" --exit
    t1=$(now)
    wait "$pid" || true
    t2=$(now)
    returned+=($(((t1 - t0) / 1000)))
    ended+=($(((t2 - t0) / 1000)))
  done
  python3 - "$label" "${returned[*]}" "${ended[*]}" <<'PY'
import statistics, sys
label, returned, ended = sys.argv[1], [int(x) / 1000 for x in sys.argv[2].split()], [int(x) / 1000 for x in sys.argv[3].split()]
print(f"{label}: --exit returns in a median {statistics.median(returned):.1f} ms (at most {max(returned):.1f}); "
      f"the program ends {statistics.median(ended):.1f} ms after the command (at most {max(ended):.1f}), {len(ended)} runs")
PY
}

measure "openbox, no session bus"
trayhost="$build/tests/e2e/linux/qv_trayhost"
if [[ -x $trayhost ]] && command -v dbus-run-session >/dev/null; then
  export -f measure now
  export program runs
  dbus-run-session -- bash -c '
    "$0" >"$HOME/host.log" 2>&1 &
    host=$!
    deadline=$((SECONDS + 10))
    until grep -q "^ready" "$HOME/host.log"; do
      ((SECONDS < deadline)) || { echo "bench-exit: the tray host did not come up" >&2; exit 1; }
      sleep 0.02
    done
    measure "openbox, a session bus and a StatusNotifierItem host"
    kill "$host"' "$trayhost"
fi
