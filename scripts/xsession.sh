# Sourced by the Linux scripts: an X server of the script's own (Xvfb on a
# display it picks itself, -displayfd) with openbox, in a scratch folder
# $work, and a cleanup that ends what was started, by id, on exit.
#   start_x_session WIDTH HEIGHT   sets DISPLAY and HOME; adds to $pids
work="$(mktemp -d)"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; wait "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

start_x_session() {
  local fd
  exec {fd}>"$work/display"
  Xvfb -displayfd "$fd" -noreset -screen 0 "$1x$2x24" -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
  exec {fd}>&-
  export DISPLAY=":$(cat "$work/display")" HOME="$work/home"
  unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
  mkdir -p "$HOME"
  openbox --sm-disable >/dev/null 2>&1 &
  pids+=($!)
  sleep 0.5
}
