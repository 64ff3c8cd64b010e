#!/usr/bin/env bash
# Figures of the Linux program, measured on an X server of its own (Xvfb with
# openbox and trayer), while a lock is in force and settled:
#   - CPU time over DURATION seconds (default 60) as a share of one core;
#   - X requests per tick (the program runs behind xtrace for this one);
#   - the delay from a change of the active window to the barriers being
#     removed or applied, as a distribution;
#   - start-up to the window being mapped, and resident memory, each beside a
#     bare Qt window with a tray icon measured in the same run, as ratios.
# A benchmark, not a test: it prints figures and judges nothing.
# Usage: scripts/bench-linux.sh [BUILD_DIR] [DURATION]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/linux}" && pwd)"
duration="${2:-60}"
# shellcheck source=scripts/xsession.sh
source "$root/scripts/xsession.sh"
start_x_session 1024 768
trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 24 >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

python3 - "$build" "$duration" "$work" <<'EOF'
import os, signal, statistics, subprocess, sys, time

build, duration, work = sys.argv[1], float(sys.argv[2]), sys.argv[3]
program = os.path.join(build, "quorvelle")
helper = os.path.join(build, "tests", "e2e", "linux", "qv_xhelper")
bare = os.path.join(build, "tests", "e2e", "linux", "qv_bare_qt")
tick = 0.1
clk = os.sysconf("SC_CLK_TCK")
started = []


def env_for(name):
    home = os.path.join(work, name)
    run_dir = os.path.join(home, "run")
    os.makedirs(run_dir, mode=0o700, exist_ok=True)
    return dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_RUNTIME_DIR=run_dir)


def out(*args, env=None):
    return subprocess.run(args, capture_output=True, text=True, env=env).stdout


def visible_window(pid, title):
    ids = out("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", f"^{title}$").split()
    return int(ids[0]) if ids else None


def start(args, title, env):
    t0 = time.monotonic()
    p = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started.append(p)
    while True:
        w = visible_window(p.pid, title)
        if w:
            return p, w, time.monotonic() - t0
        if time.monotonic() - t0 > 20:
            raise SystemExit(f"{args[0]}: no window")
        time.sleep(0.005)


def stop(p):
    if p.poll() is None:
        p.send_signal(signal.SIGTERM)
        try:
            p.wait(5)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / clk  # utime + stime


def target(title, x, y, w, h):
    p = subprocess.Popen([helper, "window", title, str(x), str(y), str(w), str(h)], stdout=subprocess.PIPE, text=True)
    started.append(p)
    win = int(p.stdout.readline())
    time.sleep(0.5)
    return p, win


def activate(win):
    subprocess.run(["xdotool", "windowactivate", "--sync", str(win)], timeout=10)


def outer_right_and_middle(win):
    info = out("xwininfo", "-id", str(win))
    get = lambda key: int(info.split(key + ":")[1].split()[0])
    ext = out("xprop", "-id", str(win), "_NET_FRAME_EXTENTS").split("=")[1].split(",")
    right = get("Absolute upper-left X") + get("Width") + int(ext[1])
    return right, get("Absolute upper-left Y") + get("Height") // 2


def lock_settled(env, args=None):
    p, main, _ = start(args or [program], "Quorvelle", env)
    _, win = target("Game", 100, 100, 400, 300)
    activate(win)
    subprocess.run(["xdotool", "key", "ctrl+l"])
    time.sleep(1.5)  # 11 applying ticks and more: settled
    return p, win


def dist(values):
    v = sorted(values)
    q = lambda f: v[min(len(v) - 1, int(f * len(v)))]
    return (f"n={len(v)} min={v[0] * 1000:.1f} ms median={statistics.median(v) * 1000:.1f} ms "
            f"p90={q(0.9) * 1000:.1f} ms max={v[-1] * 1000:.1f} ms")


try:
    # Start-up and memory, alternating the two programs.
    runs = 5
    startup = {"quorvelle": [], "bare": []}
    memory = {"quorvelle": [], "bare": []}
    for i in range(runs):
        for name, args, title in (("quorvelle", [program], "Quorvelle"), ("bare", [bare], "Bare")):
            p, _, seconds = start(args, title, env_for(f"{name}-{i}"))
            time.sleep(1.0)
            startup[name].append(seconds)
            memory[name].append(rss_kib(p.pid))
            stop(p)
    s_q, s_b = statistics.median(startup["quorvelle"]), statistics.median(startup["bare"])
    m_q, m_b = statistics.median(memory["quorvelle"]), statistics.median(memory["bare"])
    print(f"start-up to window mapped (median of {runs}): quorvelle {s_q * 1000:.0f} ms, "
          f"bare Qt window + tray icon {s_b * 1000:.0f} ms, ratio {s_q / s_b:.2f}")
    print(f"resident memory (median of {runs}): quorvelle {m_q / 1024:.1f} MiB, "
          f"bare Qt window + tray icon {m_b / 1024:.1f} MiB, ratio {m_q / m_b:.2f}")

    # CPU while locked and settled.
    p, win = lock_settled(env_for("cpu"))
    c0, t0 = cpu_seconds(p.pid), time.monotonic()
    time.sleep(duration)
    c1, t1 = cpu_seconds(p.pid), time.monotonic()
    print(f"CPU while locked and settled: {c1 - c0:.3f} s over {t1 - t0:.1f} s = "
          f"{100 * (c1 - c0) / (t1 - t0):.3f} % of one core")

    # Delay from a change of the active window to the barriers following it.
    _, other = target("Other", 600, 450, 300, 200)
    edge, y = outer_right_and_middle(win)
    edge -= 3  # the clip's right edge, border width 3
    lines = out(helper, "latency", str(win), str(other), "15", str(edge), str(y)).split("\n")
    for kind in ("release", "apply"):
        values = [float(l.split()[1]) for l in lines if l.startswith(kind)]
        if values:
            print(f"active window change -> barriers {'removed' if kind == 'release' else 'applied'}: {dist(values)}"
                  f" (tick {tick * 1000:.0f} ms)")
    stop(p)

    # X requests per tick, behind xtrace on a display of its own.
    fake = next(n for n in range(60, 200) if not os.path.exists(f"/tmp/.X11-unix/X{n}")
                and not os.path.exists(f"/tmp/.X{n}-lock"))
    log = os.path.join(work, "xtrace.log")
    tracer = subprocess.Popen(["xtrace", "-n", "-k", "-d", os.environ["DISPLAY"], "-D", f":{fake}", "-o", log],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started.append(tracer)
    time.sleep(0.5)
    traced_env = dict(env_for("xtrace"), DISPLAY=f":{fake}")
    p, _, _ = start([program], "Quorvelle", traced_env)
    _, win2 = target("Game2", 150, 150, 400, 300)
    activate(win2)
    subprocess.run(["xdotool", "key", "ctrl+l"])
    time.sleep(2.0)

    def requests():
        with open(log, errors="replace") as f:
            return sum(1 for line in f if ":<:" in line and "Request(" in line)

    span = min(duration, 20.0)
    r0, t0 = requests(), time.monotonic()
    time.sleep(span)
    r1, t1 = requests(), time.monotonic()
    ticks = (t1 - t0) / tick
    print(f"X requests while locked and settled: {r1 - r0} over {ticks:.0f} ticks = {(r1 - r0) / ticks:.3f} per tick")
    stop(p)
finally:
    for proc in reversed(started):
        stop(proc)
EOF
