#!/usr/bin/env bash
# Screenshots of the Linux window at both heights (settings area closed and
# open) for the README: docs/linux-215.png and docs/linux-305.png. Runs the
# real program on an X server of its own and ends what it started by id.
# Usage: scripts/screenshots-linux.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/linux}" && pwd)"
# shellcheck source=scripts/xsession.sh
source "$root/scripts/xsession.sh"
start_x_session 800 600
export XDG_CONFIG_HOME="$work/home/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$build/quorvelle" >/dev/null 2>&1 &
pids+=($!)
win=""
for _ in $(seq 100); do
  win="$(xdotool search --all --pid "${pids[-1]}" --onlyvisible --name '^Quorvelle$' 2>/dev/null | head -1 || true)"
  [[ -n $win ]] && break
  sleep 0.05
done
[[ -n $win ]] || { echo "the window did not appear" >&2; exit 1; }
xdotool mousemove 790 590  # the pointer out of the picture
sleep 0.5
mkdir -p "$root/docs"
import -frame -window "$win" "$root/docs/linux-215.png"
# The Settings button opens the area below.
xdotool mousemove --window "$win" 56 188 click 1 mousemove 790 590
sleep 0.5
import -frame -window "$win" "$root/docs/linux-305.png"
echo "docs/linux-215.png docs/linux-305.png"
