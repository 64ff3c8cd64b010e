#!/usr/bin/env bash
# Figures of the Linux program, measured on an X server of its own (Xvfb with
# openbox and trayer):
#   - start-up to the window being mapped, the CPU it took and resident
#     memory, each beside a bare Qt window that shows the same controls and
#     texts and a tray icon, measured in the same run, as ratios;
#   - while a lock is in force, its window in front and the pointer still for
#     DURATION seconds (default 60): CPU as a share of one core and wake-ups
#     a second, beside the bare window with a 100 ms timer in the same run;
#     the X server's wake-ups a second with the program locked against the
#     same span without it; X requests a second of both (each behind xtrace
#     for this one);
#   - the delay from a change of the active window to the barriers being
#     applied or removed, over 500 changes each way, beside the window
#     manager's own delay from the request to _NET_ACTIVE_WINDOW;
#   - the delay from a warp out of the locked window by another client to the
#     pointer being back inside, over 500 warps, and from a warp into the
#     inset strip (which only the once-a-second look finds), over 30;
#   - while a relative pointer moves at 1000 Hz inside the locked window for
#     20 s: CPU of the program and of the X server, beside the same run with
#     no lock.
# CPU is summed over all threads; a p99 is given only over 500 samples or more.
# A benchmark, not a test: it prints figures and judges nothing.
# Usage: scripts/bench-linux.sh [--startup] [--program FILE] [BUILD_DIR] [DURATION]
#   --startup       the start-up and memory figures alone
#   --program FILE  the program to measure (say the release build,
#                   build/linux-release/quorvelle); the bare window and the
#                   helpers still come from BUILD_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
only_startup=0
program=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --startup) only_startup=1; shift ;;
    --program) program="$(realpath "$2")"; shift 2 ;;
    *) break ;;
  esac
done
build="$(cd "${1:-$root/build/linux}" && pwd)"
duration="${2:-60}"
program="${program:-$build/quorvelle}"
# shellcheck source=scripts/xsession.sh
source "$root/scripts/xsession.sh"
start_x_session 1024 768
xvfb_pid="${pids[0]}"
trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 24 >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

python3 - "$build" "$duration" "$work" "$xvfb_pid" "$program" "$only_startup" <<'EOF'
import os, signal, statistics, subprocess, sys, time

build, duration, work, xvfb_pid = sys.argv[1], float(sys.argv[2]), sys.argv[3], int(sys.argv[4])
program, only_startup = sys.argv[5], sys.argv[6] == "1"
helper = os.path.join(build, "tests", "e2e", "linux", "qv_xhelper")
bare = os.path.join(build, "tests", "e2e", "linux", "qv_bare_qt")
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


def tasks(pid):
    return [os.path.join(f"/proc/{pid}/task", t) for t in os.listdir(f"/proc/{pid}/task")]


def cpu_seconds(pid):
    """CPU of all threads: nanoseconds from each thread's schedstat, far finer
    than the clock ticks of /proc/PID/stat, which alone still counts threads
    that have ended; the larger of the two."""
    fine = 0
    for t in tasks(pid):
        try:
            with open(os.path.join(t, "schedstat")) as f:
                fine += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    coarse = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    return max(fine / 1e9, coarse)


def wakeups(pid):
    """Context switches of all threads, each one a wake-up from a sleep or a
    preemption."""
    n = 0
    for t in tasks(pid):
        try:
            with open(os.path.join(t, "status")) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                        n += int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return n


def target(title, x, y, w, h):
    p = subprocess.Popen([helper, "window", title, str(x), str(y), str(w), str(h)], stdout=subprocess.PIPE, text=True)
    started.append(p)
    win = int(p.stdout.readline())
    time.sleep(0.5)
    return p, win


def activate(win):
    subprocess.run(["xdotool", "windowactivate", "--sync", str(win)], timeout=10)


def outer_rect(win):
    info = out("xwininfo", "-id", str(win))
    get = lambda key: int(info.split(key + ":")[1].split()[0])
    ext = [int(e) for e in out("xprop", "-id", str(win), "_NET_FRAME_EXTENTS").split("=")[1].split(",")]
    x, y = get("Absolute upper-left X"), get("Absolute upper-left Y")
    return x - ext[0], y - ext[2], x + get("Width") + ext[1], y + get("Height") + ext[3]


def outer_right_and_middle(win):
    info = out("xwininfo", "-id", str(win))
    get = lambda key: int(info.split(key + ":")[1].split()[0])
    ext = out("xprop", "-id", str(win), "_NET_FRAME_EXTENTS").split("=")[1].split(",")
    right = get("Absolute upper-left X") + get("Width") + int(ext[1])
    return right, get("Absolute upper-left Y") + get("Height") // 2


def lock_on(env):
    p, main, _ = start([program], "Quorvelle", env)
    _, win = target("Game", 100, 100, 400, 300)
    activate(win)
    subprocess.run(["xdotool", "key", "ctrl+l"])
    time.sleep(0.5)
    return p, win


def cpu_over(pids, seconds, during=None):
    """CPU seconds of each process over `seconds` (while `during` runs, when given)."""
    c0, t0 = [cpu_seconds(p) for p in pids], time.monotonic()
    if during:
        during()
    else:
        time.sleep(seconds)
    c1, t1 = [cpu_seconds(p) for p in pids], time.monotonic()
    return [b - a for a, b in zip(c0, c1)], t1 - t0


def dist(values):
    v = sorted(values)
    q = lambda f: v[min(len(v) - 1, int(f * len(v)))]
    # Fewer samples than 500 say too little of their last per cent.
    p99 = f"p99={q(0.99) * 1000:.2f} ms " if len(v) >= 500 else "p99 n/a (under 500) "
    return f"n={len(v)} min={v[0] * 1000:.2f} ms median={statistics.median(v) * 1000:.2f} ms {p99}max={v[-1] * 1000:.2f} ms"


try:
    # Start-up and memory: pairs of one start of each, the one that goes
    # first changing from pair to pair. Start-up CPU varies by a third from
    # one start to the next on a shared machine: enough pairs for a median
    # that holds still.
    pairs = 20
    startup = {"quorvelle": [], "bare": []}
    startup_cpu = {"quorvelle": [], "bare": []}
    memory = {"quorvelle": [], "bare": []}
    both = (("quorvelle", [program], "Quorvelle"), ("bare", [bare], "Bare"))
    for i in range(pairs):
        for name, args, title in both if i % 2 == 0 else both[::-1]:
            p, _, seconds = start(args, title, env_for(f"{name}-{i}"))
            time.sleep(1.0)
            startup[name].append(seconds)
            startup_cpu[name].append(cpu_seconds(p.pid))
            memory[name].append(rss_kib(p.pid))
            stop(p)
    med = lambda d, k: statistics.median(d[k])
    s_q, s_b = med(startup, "quorvelle"), med(startup, "bare")
    c_q, c_b = med(startup_cpu, "quorvelle"), med(startup_cpu, "bare")
    m_q, m_b = med(memory, "quorvelle"), med(memory, "bare")
    # Each pair's own ratio too: the two of a pair ran under much the same load.
    pair_ratios = sorted(q / b for q, b in zip(startup_cpu["quorvelle"], startup_cpu["bare"]) if b > 0)
    quartile = lambda f: pair_ratios[min(len(pair_ratios) - 1, int(f * len(pair_ratios)))]
    like = "bare Qt window with the same texts + tray icon"
    print(f"program measured: {program}")
    print(f"start-up to window mapped (median of {pairs} pairs): quorvelle {s_q * 1000:.0f} ms, "
          f"{like} {s_b * 1000:.0f} ms, ratio {s_q / s_b:.2f}")
    print(f"start-up CPU, all threads, to 1 s after mapping (median of {pairs} pairs): quorvelle {c_q * 1000:.1f} ms, "
          f"{like} {c_b * 1000:.1f} ms, ratio {c_q / c_b:.2f}; the pairs' own ratios: median "
          f"{statistics.median(pair_ratios):.2f}, quartiles {quartile(0.25):.2f}-{quartile(0.75):.2f}")
    print(f"resident memory (median of {pairs} pairs): quorvelle {m_q / 1024:.1f} MiB, "
          f"{like} {m_b / 1024:.1f} MiB, ratio {m_q / m_b:.2f}")
    if only_startup:
        raise SystemExit(0)

    # CPU while locked, window in front, pointer still, beside a bare Qt
    # window with a 100 ms timer over the same time.
    bare_tick, _, _ = start([bare, "--tick"], "Bare", env_for("bare-tick"))
    p, win = lock_on(env_for("cpu"))
    subprocess.run(["xdotool", "mousemove", "300", "250"])
    time.sleep(1.0)
    w0 = [wakeups(q) for q in (p.pid, bare_tick.pid, xvfb_pid)]
    # In five parts, to show how far the ratio moves with the machine's load.
    parts = [cpu_over([p.pid, bare_tick.pid], duration / 5) for _ in range(5)]
    w1 = [wakeups(q) for q in (p.pid, bare_tick.pid, xvfb_pid)]
    q_cpu, b_cpu = sum(c[0][0] for c in parts), sum(c[0][1] for c in parts)
    span = sum(c[1] for c in parts)
    q_still = q_cpu / span
    part_ratios = sorted(c[0][0] / c[0][1] for c in parts if c[0][1] > 0)
    print(f"CPU while locked, window in front, pointer still, {span:.0f} s: quorvelle {100 * q_cpu / span:.3f} %, "
          f"bare Qt window with a 100 ms timer {100 * b_cpu / span:.3f} % of one core, "
          f"ratio {q_cpu / b_cpu if b_cpu else float('nan'):.2f} "
          f"(its fifths {', '.join(f'{r:.2f}' for r in part_ratios)})")
    print(f"wake-ups a second while locked and idle: quorvelle {(w1[0] - w0[0]) / span:.1f}, "
          f"bare Qt window with a 100 ms timer {(w1[1] - w0[1]) / span:.1f}")
    x_locked = (w1[2] - w0[2]) / span

    # Delay from a change of the active window to the barriers following it.
    _, other = target("Other", 600, 450, 300, 200)
    activate(win)
    edge, y = outer_right_and_middle(win)
    edge -= 3  # the clip's right edge, border width 3
    lines = out(helper, "latency", str(win), str(other), "500", str(edge), str(y)).split("\n")
    # Openbox clears the property first and names the new window a step
    # later: each delay is given from the first change and from the naming.
    def seconds(*names):
        return [float(l.split()[1]) for l in lines if l.split(" ", 1)[0] in names]

    for names, what in ((("release",), "active window change -> barriers removed"),
                       (("apply",), "active window change -> barriers applied"),
                       (("release", "apply"), "active window change -> barriers changed, both ways"),
                       (("wm",), "the window manager's own: request -> _NET_ACTIVE_WINDOW changed"),
                       (("releasenamed",), "_NET_ACTIVE_WINDOW naming the window -> barriers removed"),
                       (("applynamed",), "_NET_ACTIVE_WINDOW naming the window -> barriers applied"),
                       (("wmnamed",), "the window manager's own: request -> _NET_ACTIVE_WINDOW naming the window")):
        values = seconds(*names)
        if values:
            print(f"{what}: {dist(values)}")

    # A warp out of the locked window by another client, and back.
    activate(win)
    time.sleep(0.5)
    ol, ot, o_r, ob = outer_rect(win)
    cl, ct, cr, cb = ol + 3, ot + 3 + 20, o_r - 3, ob - 3  # the default insets
    lines = out(helper, "warpback", "1014", "758", str((cl + cr) // 2), str((ct + cb) // 2), "500",
                str(cl), str(ct), str(cr), str(cb)).split("\n")
    back = [float(l.split()[1]) for l in lines if l.startswith("back ")]
    lost = sum(1 for l in lines if l == "lost")
    if back:
        print(f"a warp out of the window by another client -> pointer back inside: {dist(back)}, lost {lost}")
    # A warp into the inset strip above the clip, inside the window: it
    # crosses no edge, and only the once-a-second look brings it back.
    lines = out(helper, "warpback", str(cl + 10), str(ct - 1), str((cl + cr) // 2), str((ct + cb) // 2), "30",
                str(cl), str(ct), str(cr), str(cb)).split("\n")
    back = [float(l.split()[1]) for l in lines if l.startswith("back ")]
    lost = sum(1 for l in lines if l == "lost")
    if back:
        print(f"a warp into the inset strip by another client -> pointer back inside: {dist(back)}, lost {lost}")

    # A relative pointer at 1000 Hz inside the locked window, and the same
    # with no lock in force, in turn, twice each.
    activate(win)
    time.sleep(0.5)
    seen = {"locked": [], "no lock": []}
    for label in ("locked", "no lock", "locked", "no lock"):
        subprocess.run(["xdotool", "mousemove", "300", "250"])
        (q_cpu, x_cpu), span = cpu_over([p.pid, xvfb_pid], 20,
                                        lambda: subprocess.run([helper, "motion", "1000", "20"]))
        seen[label].append((q_cpu / span, x_cpu / span))
        subprocess.run(["xdotool", "key", "ctrl+l"])  # released, or taken again
        time.sleep(0.5)
    for label, runs in seen.items():
        q_share = statistics.mean(r[0] for r in runs)
        x_share = statistics.mean(r[1] for r in runs)
        print(f"relative pointer at 1000 Hz, 20 s, {label} (mean of {len(runs)}): quorvelle {100 * q_share:.3f} %, "
              f"X server {100 * x_share:.2f} % of one core")
    q_locked = statistics.mean(r[0] for r in seen["locked"])
    x_ratio = statistics.mean(r[1] for r in seen["locked"]) / statistics.mean(r[1] for r in seen["no lock"])
    print(f"  X server locked / no lock: {x_ratio:.2f}; quorvelle locked with the pointer moving "
          f"{100 * q_locked:.3f} % against {100 * q_still:.3f} % with it still (its tick)")
    stop(p)

    # The X server's wake-ups over the same span with the program gone and
    # the bare window's timer still running: what is left over was ours.
    subprocess.run(["xdotool", "mousemove", "300", "250"])
    time.sleep(1.0)
    x0, t0 = wakeups(xvfb_pid), time.monotonic()
    time.sleep(duration)
    x_without = (wakeups(xvfb_pid) - x0) / (time.monotonic() - t0)
    print(f"X server wake-ups a second: {x_locked:.1f} with quorvelle locked and idle, {x_without:.1f} without it; "
          f"caused by quorvelle {x_locked - x_without:.1f}")
    stop(bare_tick)

    # X requests a second, each program behind an xtrace of its own: the
    # program locked, its window in front and the pointer still; the bare
    # window with its timer.
    span = min(duration, 20.0)
    for name, args, title in (("quorvelle", [program], "Quorvelle"), ("bare Qt window with a 100 ms timer",
                                                                        [bare, "--tick"], "Bare")):
        fake = next(n for n in range(60, 200) if not os.path.exists(f"/tmp/.X11-unix/X{n}")
                    and not os.path.exists(f"/tmp/.X{n}-lock"))
        log = os.path.join(work, f"xtrace-{title}.log")
        tracer = subprocess.Popen(["xtrace", "-n", "-k", "-d", os.environ["DISPLAY"], "-D", f":{fake}", "-o", log],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        started.append(tracer)
        time.sleep(0.5)

        def requests():
            with open(log, errors="replace") as f:
                return sum(1 for line in f if ":<:" in line and "Request(" in line)

        # xtrace cannot pass on the file descriptors of Qt's shared-memory images.
        traced_env = dict(env_for("xtrace-" + title), DISPLAY=f":{fake}", QT_X11_NO_MITSHM="1", QT_XCB_NO_MITSHM="1")
        try:
            p, _, _ = start(args, title, traced_env)
        except SystemExit as e:
            print(f"X requests, {name}: not measured, no window behind xtrace ({e})")
            stop(tracer)
            continue
        if title == "Quorvelle":
            _, win2 = target("Game2", 150, 150, 400, 300)
            activate(win2)
            subprocess.run(["xdotool", "key", "ctrl+l"])
            subprocess.run(["xdotool", "mousemove", "350", "300"])
        time.sleep(2.0)
        r0, t0 = requests(), time.monotonic()
        time.sleep(span)
        r1, t1 = requests(), time.monotonic()
        print(f"X requests, {name}{' locked, window in front, pointer still' if title == 'Quorvelle' else ''}: "
              f"{r1 - r0} over {t1 - t0:.0f} s = {(r1 - r0) / (t1 - t0):.2f} a second")
        stop(p)
        stop(tracer)
finally:
    for proc in reversed(started):
        stop(proc)
EOF
