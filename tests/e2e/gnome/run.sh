#!/usr/bin/env bash
# Runs the GNOME end-to-end suite against BUILD_DIR (default build/linux): one
# headless GNOME Shell (Wayland, with Xwayland) with our extension enabled,
# the real program beside it, the pointer moved through mutter's
# RemoteDesktop API. The last line is "N passed, N failed".
#   run.sh BUILD_DIR [Class[.test_name] ...]
# It runs as root (a mount namespace of its own gives the shell its own
# /tmp/.X11-unix), with a session bus (dbus-run-session) and an empty system
# bus of its own, and HOME and the XDG folders in a temporary folder.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build_arg="${1:-$here/../../../build/linux}"
shift || true
fail() { echo "$1"; echo "0 passed, 1 failed"; exit 1; }
build="$(cd "$build_arg" 2>/dev/null && pwd)" || fail "no build folder: $build_arg (usage: run.sh BUILD_DIR [Class[.test_name] ...])"
[[ $(id -u) -eq 0 ]] || fail "the GNOME suite runs as root (a mount namespace of its own)"
for tool in gnome-shell Xwayland dbus-daemon dbus-run-session gsettings unshare xdotool; do
  command -v "$tool" >/dev/null || fail "missing tool: $tool (scripts/deps.sh installs it)"
done
# Debian's Python, which python3-gi serves, whatever python3 is first on PATH.
python=/usr/bin/python3
"$python" -c 'import gi' 2>/dev/null || fail "missing: python3-gi (scripts/deps.sh installs it)"
for f in "$build/quorvelle" "$build/tests/e2e/linux/qv_xhelper" "$build/gnome-extension/43/extension.js"; do
  [[ -e $f ]] || fail "not built: $f"
done

work="$(mktemp -d "$build/e2e-gnome.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/data" "$work/config" "$work/cache" "$work/run"
chmod 700 "$work/run"
# Before the session bus starts: what it starts (dconf, gvfs) writes here.
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
       XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/run"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
# mutter wants /tmp/.X11-unix writable by all (1777); a tmpfs of this run's
# own there leaves the machine's as it is (made first where none is yet).
# What the buses and the services they start say goes to a file, shown when
# the suite fails.
unshare --mount --propagation private -- /bin/sh -c \
  'mkdir -p -m 1777 /tmp/.X11-unix && mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix &&
   exec dbus-run-session -- "$0" "$@"' \
  "$python" "$here/e2e.py" "$build" "$work" "$@" 2>"$work/stderr" | tee "$work/stdout"
status=${PIPESTATUS[0]}
if ((status != 0)); then
  echo "--- what the session printed (the last 60 lines):"
  tail -n 60 "$work/stderr"
  [[ -f $work/shell.log ]] && { echo "--- the shell's log (the last 60 lines):"; tail -n 60 "$work/shell.log"; }
  last="$(tail -n 1 "$work/stdout")"
  [[ $last =~ ^[0-9]+\ passed,\ [0-9]+\ failed$ ]] || last="0 passed, 1 failed"
  echo "$last"
fi
exit "$status"
