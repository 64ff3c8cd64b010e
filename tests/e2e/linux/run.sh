#!/usr/bin/env bash
# Runs the Linux end-to-end suite against BUILD_DIR (default build/linux) on an
# X server of its own with openbox, then the lock, show/hide and tray cases on
# each window manager of the matrix, each on an X server of its own, side by
# side; the last line is "N passed, N failed" over all of them.
#   run.sh BUILD_DIR [Class[.test_name] ...]   the named cases on openbox only
#   QV_E2E_WM=i3 run.sh BUILD_DIR ...          the suite (or the named cases) on another manager
#   QV_E2E_MATRIX="i3 awesome" run.sh ...      the matrix's managers ("" for none)
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../suite.sh"
suite_build "${1:-}"
shift || true
# The matrix runs with the whole suite, or when asked for.
if [[ $# -eq 0 || -n ${QV_E2E_MATRIX+set} ]]; then
  matrix="${QV_E2E_MATRIX-i3 xfwm4 fluxbox awesome icewm lxqt}"
else
  matrix=""
fi
matrix_cases=(Lock ClipModes ShowAndHide TrayRelease TrayState ShownAfterMinimizing)
# LXQt's panel holds the icon as a StatusNotifierItem and draws its menu
# itself: the cases of an icon in an XEmbed tray are not its.
declare -A manager_cases=([lxqt]="Lock ClipModes LxqtPanelMenu")
declare -A manager_tool=([openbox]=openbox [i3]=i3 [xfwm4]="xfwm4 xfce4-panel" [fluxbox]=fluxbox [awesome]=awesome
                         [icewm]=icewm [lxqt]="openbox lxqt-panel")
# shellcheck disable=SC2086  # a manager's tools are a list
suite_needs_tools Xvfb trayer xdotool xwininfo xprop xclip setxkbmap xrandr dbus-daemon gdbus i3-msg \
  ${manager_tool[${QV_E2E_WM:-openbox}]:-openbox}
for m in $matrix; do
  [[ -n ${manager_tool[$m]:-} ]] || { echo "no such window manager: $m"; echo "0 passed, 1 failed"; exit 1; }
  for tool in ${manager_tool[$m]}; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool (scripts/deps.sh installs it)"; echo "0 passed, 1 failed"; exit 1; }
  done
done
for f in "$build/quorvelle" "$build/tests/e2e/linux/qv_xhelper" "$build/tests/e2e/linux/qv_trayhost" \
         "$build/tests/e2e/linux/qv_fakeportal"; do
  [[ -x $f ]] || { echo "not built: $f"; echo "0 passed, 1 failed"; exit 1; }
done

logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
python3 "$here/e2e.py" "$build" "$@" | tee "$logs/main"
status=${PIPESTATUS[0]}
pids=()
for m in $matrix; do
  read -ra cases <<<"${manager_cases[$m]:-${matrix_cases[*]}}"
  QV_E2E_WM="$m" python3 "$here/e2e.py" "$build" "${cases[@]}" >"$logs/$m" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
passed=0 failed=0 retries=0
for log in "$logs/main" ${matrix:+$(printf "$logs/%s " $matrix)}; do
  name="$(basename "$log")"
  last="$(tail -n 1 "$log")"
  # Each run's retries that stay: "retries: N (...)" just before its last line.
  retried="$(grep -m1 '^retries: ' "$log" || echo 'retries: 0')"
  [[ $retried =~ ^retries:\ ([0-9]+) ]] && retries=$((retries + BASH_REMATCH[1]))
  if [[ $name != main ]]; then
    printf '\n=== window manager %s: %s; %s\n' "$name" "$last" "$retried"
    # A manager's failures in full; its passes in one line.
    grep -qE '^(FAIL|ERROR):' "$log" && sed -n '/^=\{20,\}/,$p' "$log"
  fi
  if [[ $last =~ ^([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]; then
    passed=$((passed + BASH_REMATCH[1])) failed=$((failed + BASH_REMATCH[2]))
  else
    failed=$((failed + 1))
  fi
done
if [[ -n $matrix ]]; then
  echo "retries over all runs: $retries"
  echo "$passed passed, $failed failed"
fi
exit "$status"
