#!/usr/bin/env bash
# A figure of the Linux program, measured on an X server of its own (Xvfb
# with openbox and trayer, an XEmbed tray): resident memory before and after
# LOCKS locks and releases (default 10000), each a swap of the tray icon's
# picture and tip, sent as --toggle commands straight to the instance's
# socket. A benchmark, not a test: it prints figures and judges nothing.
# Usage: scripts/bench-tray-memory.sh [BUILD_DIR] [LOCKS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/linux}" && pwd)"
locks="${2:-10000}"
# shellcheck source=scripts/xsession.sh
source "$root/scripts/xsession.sh"
start_x_session 1024 768
trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 24 >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

python3 - "$build" "$locks" "$work" <<'PY'
import os, signal, socket, subprocess, sys, time

build, locks, work = sys.argv[1], int(sys.argv[2]), sys.argv[3]
program = os.path.join(build, "quorvelle")
helper = os.path.join(build, "tests", "e2e", "linux", "qv_xhelper")
home = os.path.join(work, "q")
env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"))
started = []


def out(*args):
    return subprocess.run(args, capture_output=True, text=True, env=env).stdout


def window_of(pid, title):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        ids = out("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", f"^{title}$").split()
        if ids:
            return int(ids[0])
        time.sleep(0.02)
    raise SystemExit(f"no window {title}")


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        return next(int(l.split()[1]) for l in f if l.startswith("VmRSS:"))


def socket_path():
    number = os.environ["DISPLAY"].lstrip(":")
    uid = os.getuid()
    folder = f"/run/user/{uid}" if os.path.isdir(f"/run/user/{uid}") else f"/tmp/quorvelle-{uid}"
    return f"{folder}/quorvelle-{uid}-:{number}"


def toggle(path):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.connect(path)
    s.sendall(b"toggle\n")
    s.recv(16)
    s.close()


try:
    q = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started.append(q)
    main = window_of(q.pid, "Quorvelle")
    game = subprocess.Popen([helper, "window", "Game", "100", "100", "400", "300"], stdout=subprocess.PIPE, text=True)
    started.append(game)
    win = int(game.stdout.readline())
    subprocess.run(["xdotool", "windowactivate", "--sync", str(win)], timeout=10)
    path = socket_path()
    settle = lambda: subprocess.run([helper, "ping", str(main), "2"], env=env, timeout=60)
    # A few rounds first, so that what Qt builds once is there before the count.
    for _ in range(20):
        toggle(path)
    settle()
    before = rss_kib(q.pid)
    step = max(1, locks // 5)
    t0 = time.monotonic()
    for n in range(1, locks + 1):
        toggle(path)  # the lock
        toggle(path)  # its release
        if n % step == 0:
            settle()
            print(f"  after {n:6d} locks: {rss_kib(q.pid) / 1024:7.1f} MiB")
    settle()
    after = rss_kib(q.pid)
    print(f"resident memory, {locks} locks and releases with an XEmbed tray in {time.monotonic() - t0:.0f} s: "
          f"{before / 1024:.1f} MiB before, {after / 1024:.1f} MiB after, {(after - before) / 1024:+.2f} MiB")
finally:
    for p in reversed(started):
        if p.poll() is None:
            p.send_signal(signal.SIGTERM)
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
PY
