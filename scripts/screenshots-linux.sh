#!/usr/bin/env bash
# Screenshots of the Linux window at both heights (settings area closed and
# open) and of the tray menu while a lock is in force, its clip-mode submenu
# open, for the README: docs/linux-215.png, docs/linux-329.png and
# docs/linux-tray-menu.png; the same in English (Language=en),
# docs/linux-english.png and docs/linux-tray-menu-english.png. Runs the real program on an X server of its own,
# with trayer as the tray, and ends what it started by id. Then the same
# menu as a StatusNotifierItem host draws it over dbusmenu: Xfce's panel
# (xfwm4, xfce4-panel on a session bus of its own) on a second X server,
# docs/linux-tray-menu-sni.png, and that whole desktop, docs/linux-xfce.png.
# Usage: scripts/screenshots-linux.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/linux}" && pwd)"
# shellcheck source=scripts/xsession.sh
source "$root/scripts/xsession.sh"
start_x_session 800 600
export XDG_CONFIG_HOME="$work/home/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 24 --SetDockType true \
  >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
"$build/quorvelle" >/dev/null 2>&1 &
pids+=($!)
qpid=$!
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
import -frame -window "$win" "$root/docs/linux-329.png"

# The tray icon of the program $qpid: small, near the top (trayer's
# place), not its window $win; waited for up to 5 s.
tray_icon() {
  for _ in $(seq 100); do
    for w in $(xdotool search --pid "$qpid" 2>/dev/null || true); do
      eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
      if ((WIDTH <= 64 && HEIGHT <= 64 && Y < 40 && w != win)); then
        echo "$w"
        return 0
      fi
    done
    sleep 0.05
  done
  return 1
}

# A game window of the tests' helper, locked, then the tray menu with the
# clip modes open: what a right click on the icon shows while locked.
"$build/tests/e2e/linux/qv_xhelper" window "Game" 60 80 360 260 Game.exe >"$work/game" &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/game ]] && break; sleep 0.05; done
game="$(head -1 "$work/game")"
sleep 0.5
xdotool windowactivate --sync "$game" key ctrl+l
icon="$(tray_icon)" || { echo "no tray icon" >&2; exit 1; }
xdotool mousemove --window "$icon" 5 5 click 3
sleep 0.7
xdotool key Down Down Right  # 呼出, 锁定范围, into its submenu
sleep 0.7
import -window root -crop 400x220+400+0 +repage "$root/docs/linux-tray-menu.png"
xdotool key Escape Escape

# The same in English: the program ended (by its id) and started again with
# Language=en, its settings area open, then its menu while the game is locked.
kill "$qpid"
wait "$qpid" 2>/dev/null || true
printf '[Option]\nLanguage=en\n' >"$XDG_CONFIG_HOME/Quorvelle/Quorvelle.ini"
"$build/quorvelle" >/dev/null 2>&1 &
pids+=($!)
qpid=$!
win=""
for _ in $(seq 100); do
  win="$(xdotool search --all --pid "$qpid" --onlyvisible --name '^Quorvelle$' 2>/dev/null | head -1 || true)"
  [[ -n $win ]] && break
  sleep 0.05
done
[[ -n $win ]] || { echo "the English window did not appear" >&2; exit 1; }
sleep 0.5
xdotool mousemove --window "$win" 56 188 click 1 mousemove 790 590
sleep 0.5
import -frame -window "$win" "$root/docs/linux-english.png"
xdotool windowactivate --sync "$game" key ctrl+l
icon="$(tray_icon)" || { echo "no tray icon for the English run" >&2; exit 1; }
xdotool mousemove --window "$icon" 5 5 click 3
sleep 0.7
xdotool key Down Down Right  # Show, Lock to, into its submenu
sleep 0.7
import -window root -crop 560x220+240+0 +repage "$root/docs/linux-tray-menu-english.png"
xdotool key Escape Escape

# Xfce: an X server, a session bus, the window manager and the panel of its own.
exec {fd}>"$work/display-xfce"
Xvfb -displayfd "$fd" -noreset -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display-xfce ]] && break; sleep 0.05; done
exec {fd}>&-
export DISPLAY=":$(cat "$work/display-xfce")" HOME="$work/xfce-home" XDG_CONFIG_HOME="$work/xfce-home/.config"
mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
cp "$root/scripts/xfce/xfce4-panel.xml" "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/"
dbus-daemon --session --nofork --print-address=1 >"$work/bus" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/bus ]] && break; sleep 0.05; done
DBUS_SESSION_BUS_ADDRESS="$(head -1 "$work/bus")"
export DBUS_SESSION_BUS_ADDRESS
xfwm4 >/dev/null 2>&1 &
pids+=($!)
sleep 1
xfce4-panel >/dev/null 2>&1 &
pids+=($!)
# The panel's notification area is its StatusNotifierWatcher too.
for _ in $(seq 100); do
  gdbus introspect --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
    >/dev/null 2>&1 && break
  sleep 0.1
done
"$build/quorvelle" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems \
    2>/dev/null | grep -q StatusNotifierItem && break
  sleep 0.1
done
"$build/tests/e2e/linux/qv_xhelper" window "Game" 60 120 360 260 Game.exe >"$work/game-xfce" &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/game-xfce ]] && break; sleep 0.05; done
sleep 1
xdotool windowactivate --sync "$(head -1 "$work/game-xfce")" key ctrl+l
sleep 1
# The notification area sits at the panel's right end: the icon is the last 28 px.
xdotool mousemove 788 14 click 3
sleep 1.5
xdotool key Down Down Right  # 呼出, 锁定范围, into its submenu
sleep 1
import -window root -crop 260x140+540+28 +repage "$root/docs/linux-tray-menu-sni.png"
import -window root "$root/docs/linux-xfce.png"
xdotool key Escape Escape
echo "docs/linux-215.png docs/linux-329.png docs/linux-english.png docs/linux-tray-menu.png docs/linux-tray-menu-english.png docs/linux-tray-menu-sni.png docs/linux-xfce.png"
