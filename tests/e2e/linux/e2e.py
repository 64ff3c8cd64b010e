#!/usr/bin/env python3
"""End-to-end tests of build/linux/quorvelle, driven from outside on an X
server of their own: Xvfb (-displayfd), openbox, trayer as the tray host.
Every program a test starts is ended by its process id.

Usage: e2e.py BUILD_DIR [unittest names...]
"""
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xserver import start_xvfb, wait_for, wait_until  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/linux")
PROGRAM = os.path.join(BUILD, "quorvelle")
XHELPER = os.path.join(BUILD, "tests", "e2e", "linux", "qv_xhelper")
TRAYHOST = os.path.join(BUILD, "tests", "e2e", "linux", "qv_trayhost")
SCREEN_W, SCREEN_H = 1024, 768

# The X session every test shares; each test has its own HOME and program.
SESSION = {}


def run(*args, check=True, env=None, timeout=10):
    r = subprocess.run(args, capture_output=True, text=True, env=env or SESSION["env"], timeout=timeout)
    if check and r.returncode != 0:
        raise RuntimeError(f"{args!r} failed: {r.stderr.strip()}")
    return r.stdout


def xdo(*args, check=True):
    return run("xdotool", *args, check=check)


def root_has(prop):
    return prop in run("xprop", "-root", check=False)


def selection_owner(name):
    return int(run(XHELPER, "owner", name))


def start_session():
    tmp = tempfile.mkdtemp(prefix="qv-e2e-")
    SESSION["tmp"] = tmp
    SESSION["procs"] = []
    xvfb, display = start_xvfb(SCREEN_W, SCREEN_H)
    SESSION["procs"].append(xvfb)
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
    env["DISPLAY"] = display
    env["HOME"] = os.path.join(tmp, "session-home")
    os.makedirs(env["HOME"])
    SESSION["env"] = env
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    SESSION["procs"].append(wm)
    wait_until(lambda: selection_owner("WM_S0") and root_has("_NET_SUPPORTING_WM_CHECK(WINDOW)"), 10,
               "openbox to manage the screen")
    tray = subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                             "--heighttype", "pixel", "--height", "24", "--SetDockType", "true"],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    SESSION["procs"].append(tray)
    wait_until(lambda: selection_owner("_NET_SYSTEM_TRAY_S0"), 10, "trayer to own the tray selection")
    wm_sync()  # trayer's dock is placed before the first program asks for room


def stop_session():
    for p in reversed(SESSION.get("procs", [])):
        end_process(p)
    shutil.rmtree(SESSION.get("tmp", "/nonexistent"), ignore_errors=True)


def end_process(p, sig=signal.SIGTERM):
    if p.poll() is None:
        p.send_signal(sig)
        try:
            p.wait(5)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait(5)
    for pipe in (p.stdin, p.stdout, p.stderr):
        if pipe:
            pipe.close()


def program_output(home):
    """A file of its own for what a program prints, read back on a failure."""
    fd, _ = tempfile.mkstemp(prefix="output-", dir=home)
    return os.fdopen(fd, "w+b")


def program_state(proc, output):
    output.flush()
    output.seek(0)
    printed = output.read().decode(errors="replace").strip()
    status = proc.poll()
    return f"{'running' if status is None else f'exited with {status}'}, printed: {printed!r}"


def wm_sync(env=None):
    """Returns once the window manager has handled every request made before."""
    run(XHELPER, "wmsync", env=env)


def pointer(env=None):
    x, y = run(XHELPER, "pointer", env=env).split()
    return int(x), int(y)


def push(x, y, dx=0, dy=0, env=None):
    """Warps the pointer to (x, y), moves it by (dx, dy) as a mouse does, and
    returns where it ended: the server has done both by then."""
    out = run(XHELPER, "push", str(x), str(y), str(dx), str(dy), env=env).split()
    return int(out[0]), int(out[1])


def active_window():
    out = run("xprop", "-root", "_NET_ACTIVE_WINDOW", check=False)
    try:
        return int(out.split("#")[1].split(",")[0].strip(), 16)
    except (IndexError, ValueError):
        return 0


def input_focus():
    try:
        return int(xdo("getwindowfocus", "-f", check=False).strip() or 0)
    except ValueError:
        return 0


def geometry(win):
    """Client position in root coordinates, size, whether it is viewable and
    whether it is override-redirect (a popup the window manager leaves alone)."""
    out = run("xwininfo", "-id", str(win), check=False)
    info = {}
    for line in out.splitlines():
        line = line.strip()
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height", "Map State",
                    "Override Redirect State"):
            if line.startswith(key + ":"):
                info[key] = line.split(":", 1)[1].strip()
    if not info:
        return None
    return dict(x=int(info["Absolute upper-left X"]), y=int(info["Absolute upper-left Y"]), w=int(info["Width"]),
                h=int(info["Height"]), viewable=info.get("Map State") == "IsViewable",
                popup=info.get("Override Redirect State") == "yes")


def viewable(win):
    return bool((geometry(win) or {}).get("viewable"))


def withdrawn(win):
    """Not managed any more: out of the client list, and its frame gone."""
    tree = run("xwininfo", "-tree", "-id", str(win), check=False)
    return (f"{win:#x}" not in run("xprop", "-root", "_NET_CLIENT_LIST", check=False) and
            "(the root window)" in next((l for l in tree.splitlines() if "Parent window id" in l), ""))


def outer_rect(win):
    """The window's outer rectangle, frame included (EWMH frame extents)."""
    g = geometry(win)
    out = run("xprop", "-id", str(win), "_NET_FRAME_EXTENTS", check=False)
    left = right = top = bottom = 0
    if "=" in out:
        left, right, top, bottom = (int(v) for v in out.split("=")[1].split(","))
    return (g["x"] - left, g["y"] - top, g["x"] + g["w"] + right, g["y"] + g["h"] + bottom)


def shrink(rect, th=20, bw=3):
    l, t, r, b = rect
    return (l + bw, t + bw + th, r - bw, b - bw)


def confined_to(rect, env=None):
    """Pushes the pointer against all four edges by relative motion and
    returns the extreme positions reached: (left, top, right, bottom)."""
    l, t, r, b = rect
    cx, cy = (l + r) // 2, (t + b) // 2
    return (push(cx, cy, -2000, 0, env)[0], push(cx, cy, 0, -2000, env)[1], push(cx, cy, 2000, 0, env)[0],
            push(cx, cy, 0, 2000, env)[1])


def moves_freely(rect):
    """True when relative motion from inside crosses the rectangle's right edge."""
    l, t, r, b = rect
    return push(r - 5, (t + b) // 2, 60, 0)[0] > r


def wait_clipped(rect, timeout=5):
    """Waits for the lock's clip at `rect`: relative motion stops at its edge."""
    return wait_until(lambda: not moves_freely(rect), timeout, f"a clip at {rect}")


def wait_free(rect, timeout=5):
    return wait_until(lambda: moves_freely(rect), timeout, f"the pointer free across {rect}")


def red_pixels(win):
    """How many strongly red pixels a window shows (the stop icon is red)."""
    out = subprocess.run(["import", "-window", str(win), "-depth", "8", "txt:-"], capture_output=True, text=True,
                         env=SESSION["env"], timeout=20).stdout
    count = 0
    for line in out.splitlines()[1:]:
        try:
            r, g, b = (int(v) for v in line.split("(", 1)[1].split(")", 1)[0].split(",")[:3])
        except (IndexError, ValueError):
            continue
        if r > 160 and g < 90 and b < 90:
            count += 1
    return count


class TargetWindow:
    """A plain X window of the tests' own helper, framed by openbox."""

    def __init__(self, title, x, y, w, h, instance=None):
        """instance: the WM_CLASS instance name, the program name Wine gives."""
        self.proc = subprocess.Popen([XHELPER, "window", title, str(x), str(y), str(w), str(h)] +
                                     ([instance] if instance else []), env=SESSION["env"], stdout=subprocess.PIPE,
                                     text=True)
        self.id = int(self.proc.stdout.readline())
        wait_until(lambda: "_NET_FRAME_EXTENTS(CARDINAL)" in run("xprop", "-id", str(self.id), check=False), 5,
                   f"openbox to frame {title!r}")
        wait_until(lambda: viewable(self.id), 5, f"{title!r} on the screen")

    def activate(self):
        xdo("windowactivate", "--sync", str(self.id))
        wait_until(lambda: active_window() == self.id, 5, f"window {self.id} in front")

    def move(self, x, y):
        xdo("windowmove", "--sync", str(self.id), str(x), str(y))

    def close(self):
        end_process(self.proc)


class TrayHost:
    """A session bus of the test's own with the tests' tray host on it: the
    program's icon becomes a StatusNotifierItem whose tip and picture are
    read over the bus, and its balloons arrive as notifications."""

    def __init__(self):
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=SESSION["env"],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.bus.stdout.readline().strip()
        self.env = dict(SESSION["env"], DBUS_SESSION_BUS_ADDRESS=self.address)
        self.host = subprocess.Popen([TRAYHOST], env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True)
        self.lines = []
        first = self.host.stdout.readline().strip()
        if first != "ready":
            self.close()
            raise RuntimeError(f"tray host: {first!r}")
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.host.stdout:
            self.lines.append(line.rstrip("\n"))

    def item(self, timeout=10):
        """The bus name of the first icon registered."""
        found = wait_for(lambda: [l.split(" ", 1)[1] for l in self.lines if l.startswith("item ")], timeout)
        return found[0] if found else None

    def notices(self):
        return [l.split(" ", 1)[1] for l in self.lines if l.startswith("notice ")]

    def item_property(self, name):
        service = self.item()
        return subprocess.run(["gdbus", "call", "--session", "--dest", service, "--object-path", "/StatusNotifierItem",
                               "--method", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", name],
                              env=self.env, capture_output=True, text=True, timeout=10).stdout

    def tip(self):
        """The tip's title: the third string of (icon name, pixmaps, title, text)."""
        strings = re.findall(r"'((?:[^'\\]|\\.)*)'", self.item_property("ToolTip"))
        return strings[1] if len(strings) > 1 else None

    def picture(self):
        return self.item_property("IconPixmap")

    def close(self):
        end_process(self.host)
        end_process(self.bus)


class Rival:
    """Another client that holds a key grab on the root window."""

    def __init__(self, key, mods):
        self.proc = subprocess.Popen([XHELPER, "grab", key, mods], env=SESSION["env"], stdout=subprocess.PIPE,
                                     text=True)
        self.answer = self.proc.stdout.readline().strip()

    def wait_pressed(self, timeout=5):
        """Waits for the rival to be given a press of its key."""
        ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
        line = self.proc.stdout.readline().strip() if ready else ""
        if line != "pressed":
            raise AssertionError(f"the rival was not given the key (it said {line!r})")

    def close(self):
        end_process(self.proc)


class Quorvelle:
    """One run of the real program with a home of its own."""

    def __init__(self, home, settings=None, expect_window=True, extra_env=None, args=(), program=PROGRAM):
        self.home = home
        self.config = os.path.join(home, "config")
        self.ini = os.path.join(self.config, "Quorvelle", "Quorvelle.ini")
        if settings is not None:
            os.makedirs(os.path.dirname(self.ini), exist_ok=True)
            with open(self.ini, "wb") as f:
                f.write(settings if isinstance(settings, bytes) else settings.encode())
        self.env = dict(SESSION["env"], HOME=home, XDG_CONFIG_HOME=self.config,
                        XDG_RUNTIME_DIR=os.path.join(home, "run"))
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        if extra_env:
            self.env.update(extra_env)
        self.output = program_output(home)
        self.proc = subprocess.Popen([program, *args], env=self.env, stdout=self.output, stderr=subprocess.STDOUT)
        self.main = None
        if expect_window:
            # Its hot keys are grabbed before the window is shown.
            self.main = wait_until(self.find_main, 10, "the main window", detail=self.state)
            wait_until(lambda: active_window() == self.main, 5, "the main window in front")

    def state(self):
        """For a failure's message: whether it runs, and what it printed."""
        return program_state(self.proc, self.output)

    def command(self, *args, **env):
        """Runs `quorvelle ARGS` as this user would beside the running one:
        (status, stdout, stderr)."""
        r = subprocess.run([PROGRAM, *args], env=dict(self.env, **env), capture_output=True, text=True, timeout=15)
        return r.returncode, r.stdout, r.stderr

    def windows(self):
        """Top-level windows of this process titled Quorvelle."""
        out = xdo("search", "--all", "--pid", str(self.proc.pid), "--name", "^Quorvelle$", check=False)
        return [int(w) for w in out.split()]

    def find_main(self):
        for w in self.windows():
            g = geometry(w)
            if g and g["w"] == 289 and g["viewable"]:
                return w
        return None

    def main_visible(self):
        return viewable(self.main)

    def processed(self):
        """Returns once the program has acted on every input sent before (it
        answers two pings after it), and the window manager on what the
        program asked of it then. What has not happened by now did not come
        of that input."""
        run(XHELPER, "ping", str(self.main), "2")
        wm_sync()

    def boxes(self):
        """The message boxes of this process that are up (the tray menu,
        titled Quorvelle too, is a popup)."""
        found = []
        for w in self.windows():
            g = geometry(w)
            if w != self.main and g and g["viewable"] and not g["popup"] and g["w"] > 64:
                found.append(w)
        return found

    def box(self):
        return next(iter(self.boxes()), None)

    def menu(self):
        """The tray icon's menu, when it is open: a popup of this process
        wider than the icon."""
        out = xdo("search", "--all", "--onlyvisible", "--pid", str(self.proc.pid), check=False)
        for w in (int(v) for v in out.split()):
            g = geometry(w)
            if g and g["viewable"] and g["popup"] and g["w"] > 64:
                return w
        return None

    def focus(self, win):
        """Gives `win` the keyboard: true once the server says it has it."""
        xdo("windowactivate", str(win), check=False)
        try:
            wait_until(lambda: active_window() == win, 2, f"window {win} in front")
        except AssertionError:
            xdo("windowfocus", str(win), check=False)
        try:
            return wait_until(lambda: input_focus() == win, 2, f"the keyboard at window {win}")
        except AssertionError:
            return False

    def box_text(self, box):
        """What the box says (caption, text), through its Ctrl+C copy; tried
        again while the box is still taking the focus."""
        def box_copy():
            text = run("xclip", "-o", "-selection", "clipboard", check=False, timeout=5)
            return text if text.startswith("---") else None

        def copied():
            if not self.focus(box):
                return None
            xdo("key", "--clearmodifiers", "ctrl+c")
            try:
                return wait_until(box_copy, 2, "the box's text on the clipboard")
            except AssertionError:
                return None
        lines = wait_until(copied, 20, "the box's Ctrl+C copy").split("\n")
        return (lines[1], lines[3]) if len(lines) > 4 else ("", "\n".join(lines))

    def dismiss(self, box):
        def gone_after_return():
            if not viewable(box):
                return True
            self.focus(box)
            xdo("key", "Return")
            try:
                return wait_until(lambda: not viewable(box), 5, f"box {box} gone")
            except AssertionError:
                return False
        wait_until(gone_after_return, 20, f"box {box} dismissed by Return")

    def click(self, x, y, button="1"):
        """A click in the main window's client area, acted on when this returns."""
        xdo("mousemove", "--window", str(self.main), str(x), str(y), "click", button)
        self.processed()

    def tray_icon(self):
        out = xdo("search", "--pid", str(self.proc.pid), check=False)
        for w in (int(v) for v in out.split()):
            g = geometry(w)
            if w != self.main and g and g["viewable"] and g["w"] <= 64 and g["h"] <= 64 and g["y"] < 40:
                return w
        return None

    def click_tray_icon(self, button):
        icon = wait_until(self.tray_icon, 5, "the tray icon")
        xdo("mousemove", "--window", str(icon), "5", "5", "click", button)

    def open_tray_menu(self):
        """Right-clicks the tray icon; the menu is open and has the keyboard
        when this returns."""
        self.click_tray_icon("3")
        menu = wait_until(self.menu, 5, "the tray menu", detail=self.windows_state)
        self.processed()
        return menu

    def windows_state(self):
        """For a failure's message: this process's windows and the pointer."""
        out = xdo("search", "--all", "--pid", str(self.proc.pid), check=False)
        return f"windows {[(w, geometry(int(w))) for w in out.split()]}, pointer at {pointer()}"

    def client_height(self):
        return geometry(self.main)["h"]

    def open_settings(self):
        self.click(16 + 40, 176 + 12)  # btnSetKey
        wait_until(lambda: self.client_height() == 305, 5, "the settings area open")

    def press(self, *keys):
        """Keys the program has acted on when this returns."""
        xdo("key", *keys)
        self.processed()

    def minimize(self):
        """Minimizes the main window; the program hides it on that, and the
        window manager has let it go, frame and all, when this returns."""
        xdo("windowminimize", "--sync", str(self.main))
        wait_until(lambda: not self.main_visible() and withdrawn(self.main), 5, "the main window withdrawn")
        self.processed()

    def click_exit(self):
        """btnExit; the program is on its way out, so nothing waits for it."""
        xdo("mousemove", "--window", str(self.main), str(192 + 40), str(176 + 12), "click", "1")

    def exit_by_button(self):
        self.ShowMainWindow()
        self.click_exit()

    def ShowMainWindow(self):
        xdo("key", "ctrl+q")
        wait_until(self.main_visible, 5, "the main window shown")

    def wait_exit(self, timeout=5):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def end(self):
        end_process(self.proc, signal.SIGKILL)
        self.output.close()

    def settings(self):
        with open(self.ini, "rb") as f:
            return f.read()


def ini_values(content):
    """Sections and keys without regard to case, the first of each winning."""
    values, section = {}, None
    for line in content.decode().splitlines():
        s = line.strip()
        if s.startswith("[") and "]" in s:
            section = s[1:s.index("]")].strip().lower()
        elif "=" in s and section is not None:
            k, v = s.split("=", 1)
            values.setdefault((section, k.strip().lower()), v.strip())
    return values


class ProgramTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="home-", dir=SESSION["tmp"])
        # Registered first, so it runs last, after every program has ended:
        # no barrier may outlive its program.
        self.addCleanup(wait_free, (0, 0, SCREEN_W - 100, SCREEN_H))
        push(SCREEN_W // 2, SCREEN_H // 2)

    def program(self, home=None, **kw):
        q = Quorvelle(home or self.home, **kw)
        self.addCleanup(q.end)
        return q

    def new_home(self):
        return tempfile.mkdtemp(prefix="home-", dir=SESSION["tmp"])

    def target(self, title="Target", x=100, y=100, w=400, h=300, instance=None):
        t = TargetWindow(title, x, y, w, h, instance)
        self.addCleanup(t.close)
        return t

    def lock_on(self, target, th=20, bw=3):
        """Ctrl+L with `target` in front; returns the clip the insets give,
        once it holds."""
        target.activate()
        clip = shrink(outer_rect(target.id), th, bw)
        xdo("key", "ctrl+l")
        wait_clipped(clip)
        return clip

    def assertConfined(self, clip, env=None):
        l, top, r, b = clip
        self.assertEqual(confined_to(clip, env), (l, top, r - 1, b - 1))


class StartUp(ProgramTest):
    def test_window_layout_and_settings_toggle(self):
        q = self.program()
        g = geometry(q.main)
        self.assertEqual((g["w"], g["h"]), (289, 215))
        hints = run("xprop", "-id", str(q.main), "WM_NORMAL_HINTS", "_NET_WM_ALLOWED_ACTIONS", "WM_NAME")
        self.assertIn("minimum size: 289 by 215", hints)
        self.assertIn("maximum size: 289 by 215", hints)
        self.assertNotIn("MAXIMIZE", hints)
        self.assertIn('"Quorvelle"', hints)
        # Centred on the screen.
        self.assertLessEqual(abs(g["x"] + g["w"] // 2 - SCREEN_W // 2), 20)
        self.assertLessEqual(abs(g["y"] + g["h"] // 2 - SCREEN_H // 2), 30)
        q.open_settings()
        q.click(16 + 40, 176 + 12)  # btnSetKey again
        wait_until(lambda: q.client_height() == 215, 5, "the settings area closed")

    def test_second_start_shows_the_box_and_leaves_one_window(self):
        q = self.program()
        other = self.target("Other")
        other.activate()
        second = self.program(expect_window=False)
        box = wait_until(second.box, 10, "the already-running box")
        self.assertEqual(second.box_text(box), ("Quorvelle", "Quorvelle已经在运行！"))
        self.assertEqual(red_pixels(box), 0, "the already-running box has no icon")
        second.dismiss(box)
        self.assertEqual(second.wait_exit(10), 0, run("xwininfo", "-root", "-tree"))
        # The second start has ended; whatever it caused the first to do is done.
        q.processed()
        self.assertEqual(len([w for w in q.windows() if viewable(w)]), 1)
        # The first instance was not brought to the front.
        self.assertNotEqual(active_window(), q.main)

    def test_without_display_it_says_x11_is_needed(self):
        env = {k: v for k, v in SESSION["env"].items() if k != "DISPLAY"}
        env["WAYLAND_DISPLAY"] = "wayland-0"
        r = subprocess.run([PROGRAM], env=env, capture_output=True, text=True, timeout=10)
        self.assertEqual(r.returncode, 1)
        self.assertIn("X11", r.stderr)


class Lock(ProgramTest):
    def test_relative_motion_stops_at_the_inset_rectangle(self):
        self.program()
        t = self.target("Game & Co")
        clip = self.lock_on(t)
        l, top, r, b = clip
        self.assertConfined(clip)
        # An absolute device's move outside is brought back at once. (A warp
        # by another client gives no motion events to watch: only the ticks
        # before the settle bring that back.)
        run(XHELPER, "absolute", str(SCREEN_W - 10), str(SCREEN_H - 10))
        wait_until(lambda: pointer() == (r - 1, b - 1), 2, "the pointer brought back to the corner")
        run(XHELPER, "absolute", "5", "5")
        wait_until(lambda: pointer() == (l, top), 2, "the pointer brought back to the other corner")
        # Ctrl+L again releases.
        xdo("key", "ctrl+l")
        wait_free(clip)

    def test_lock_with_its_own_window_in_front(self):
        q = self.program()
        self.assertEqual(active_window(), q.main)
        xdo("key", "ctrl+l")
        clip = shrink(outer_rect(q.main))
        wait_clipped(clip)
        self.assertConfined(clip)
        xdo("key", "ctrl+l")
        wait_free(clip)

    def test_invalid_inset_gives_the_error_box_and_no_clip(self):
        q = self.program(settings="[Option]\nTitleHeight=abc\n")
        t = self.target()
        t.activate()
        xdo("key", "ctrl+l")
        box = wait_until(q.box, 5, "the error box")
        self.assertEqual(q.box_text(box), ("Quorvelle", "'abc' is not a valid integer value."))
        self.assertGreater(red_pixels(box), 50, "no stop icon")
        # Hot keys go on under the box: Ctrl+L again fails again, in a second box.
        xdo("key", "ctrl+l")
        wait_until(lambda: len(q.boxes()) == 2, 5, "a second error box")
        # No clip was taken: had the first Ctrl+L locked, the second would
        # have released instead of failing again.
        q.processed()
        self.assertTrue(moves_freely(shrink(outer_rect(t.id))))
        while q.box():
            q.dismiss(q.box())
        self.assertIsNone(q.proc.poll())

    def test_away_in_the_first_second_frees_at_once_and_back_clips_at_once(self):
        self.program()
        t = self.target("Game", 100, 100, 400, 300)
        other = self.target("Other", 600, 400, 300, 200)
        clip = self.lock_on(t)
        # Within the first second, where counting ticks left the pointer held
        # with another window in front.
        other.activate()
        wait_free(clip, 1)
        t.activate()
        wait_clipped(clip, 1)
        self.assertConfined(clip)
        # Away and straight back after the first second, where counting ticks
        # lost the lock.
        time.sleep(1.2)  # the scenario's time, not a wait for an effect
        other.activate()
        t.activate()
        wait_clipped(clip, 1)
        self.assertConfined(clip)

    def test_moves_and_resizes_are_followed_long_after_locking(self):
        self.program()
        t = self.target("Game", 100, 100, 400, 300)
        old = self.lock_on(t)
        time.sleep(2)  # the scenario's time: counting ticks followed the first 1.1 s only
        t.move(300, 200)
        moved = shrink(outer_rect(t.id))
        self.assertNotEqual(moved, old)
        wait_clipped(moved, 1)
        self.assertConfined(moved)
        xdo("windowsize", "--sync", str(t.id), "360", "250")
        resized = shrink(outer_rect(t.id))
        self.assertNotEqual(resized, moved)
        wait_until(lambda: confined_to(resized)[2:] == (resized[2] - 1, resized[3] - 1), 1, f"the clip at {resized}")
        self.assertConfined(resized)

    def test_a_warp_outside_by_another_client_comes_back_within_a_tick(self):
        self.program()
        t = self.target()
        l, top, r, b = self.lock_on(t)
        run(XHELPER, "warp", str(SCREEN_W - 10), str(SCREEN_H - 10))
        # A deadline, not a measure: a warp passes barriers, only the tick
        # brings the pointer back.
        wait_until(lambda: pointer() == (r - 1, b - 1), 1, "the pointer brought back", step=0.01)

    def test_minimized_frees_and_restored_clips(self):
        self.program()
        t = self.target()
        clip = self.lock_on(t)
        xdo("windowminimize", "--sync", str(t.id))
        wait_free(clip, 1)
        t.activate()  # restores it
        wait_clipped(clip, 1)
        self.assertConfined(clip)

    def test_closing_the_locked_window_ends_the_lock(self):
        self.program()
        t = self.target("Game")
        other = self.target("Other", 600, 400, 300, 200)
        clip = self.lock_on(t)
        t.close()
        wait_free(clip, 1)
        # The lock is over: Ctrl+L takes a new one instead of releasing.
        other_clip = self.lock_on(other)
        self.assertConfined(other_clip)
        xdo("key", "ctrl+l")
        wait_free(other_clip)

    def test_exit_while_locked_leaves_the_pointer_free(self):
        q = self.program()
        t = self.target()
        clip = self.lock_on(t)
        q.exit_by_button()
        self.assertEqual(q.wait_exit(), 0)
        wait_free(clip)

    def test_kill_while_locked_leaves_the_pointer_free(self):
        q = self.program()
        t = self.target()
        clip = self.lock_on(t)
        q.proc.send_signal(signal.SIGKILL)
        q.proc.wait(5)
        wait_free(clip)


class ShowAndHide(ProgramTest):
    def test_minimize_hot_key_and_tray_bring_it_back(self):
        q = self.program()
        q.minimize()
        clients = run("xprop", "-root", "_NET_CLIENT_LIST")
        self.assertNotIn(hex(q.main), clients, "a hidden window still has a taskbar entry")
        xdo("key", "ctrl+q")
        wait_until(q.main_visible, 5, "the window back after Ctrl+Q")
        wait_until(lambda: active_window() == q.main, 5, "the window in front after Ctrl+Q")
        # From behind another window too.
        t = self.target("Cover", 300, 200, 500, 400)
        t.activate()
        xdo("key", "ctrl+q")
        wait_until(lambda: active_window() == q.main, 5, "the window in front of the cover")
        # The tray icon's left click.
        q.minimize()
        q.click_tray_icon("1")
        wait_until(q.main_visible, 5, "the window back after the tray click")
        wait_until(lambda: active_window() == q.main, 5, "the window in front after the tray click")

    def test_tray_menu_show(self):
        q = self.program()
        q.minimize()
        q.open_tray_menu()
        self.assertFalse(q.main_visible(), "the right click alone shows nothing")
        xdo("key", "Down", "Return")  # 呼出
        wait_until(q.main_visible, 5, "the window shown by the menu")
        wait_until(lambda: active_window() == q.main, 5, "the window in front after the menu")

    def test_tray_menu_exit_writes_the_settings(self):
        q = self.program()
        self.assertFalse(os.path.exists(q.ini))
        q.open_tray_menu()
        xdo("key", "Down", "Down", "Down", "Down", "Return")  # 呼出, 锁定范围, 开机启动, 退出: separators are skipped
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(q.settings(),
                         b"[HotKey]\nShowKey=Ctrl+Q\nLockKey=Ctrl+L\n[Option]\nTitleHeight=20\nBorderWidth=3\n")

    def test_edited_hot_key_takes_effect_and_is_kept(self):
        q = self.program()
        q.open_settings()
        q.click(128 + 70, 224 + 9)  # hkShow
        q.press("k")  # no modifier: the rule makes it Ctrl+K
        q.minimize()
        q.press("ctrl+q")  # no longer the show key
        self.assertFalse(q.main_visible())
        xdo("key", "ctrl+k")
        wait_until(q.main_visible, 5, "the window back after Ctrl+K")
        q.click_exit()
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(ini_values(q.settings())[("hotkey", "showkey")], "Ctrl+K")

    def test_typed_alt_combination_kept_and_a_cleared_edit_releases_the_key(self):
        q = self.program()
        q.open_settings()
        q.click(128 + 70, 248 + 9)  # hkLock
        q.press("alt+l")  # a modifier the rule allows: kept as typed
        q.click(128 + 70, 224 + 9)  # hkShow
        q.press("BackSpace")  # no key: the show key is released
        t = self.target()
        t.activate()
        clip = shrink(outer_rect(t.id))
        q.press("ctrl+l")  # no longer the lock key
        self.assertTrue(moves_freely(clip))
        # Had Ctrl+L still locked, Alt+L would release now and no clip come.
        xdo("key", "alt+l")
        wait_clipped(clip)
        xdo("key", "alt+l")
        wait_free(clip)
        q.press("ctrl+q")  # released
        self.assertNotEqual(active_window(), q.main)
        q.focus(q.main)
        q.click_exit()
        self.assertEqual(q.wait_exit(), 0)
        values = ini_values(q.settings())
        self.assertEqual((values[("hotkey", "showkey")], values[("hotkey", "lockkey")]), ("", "Alt+L"))


def other_user(*args, **kw):
    """Runs a program as the unprivileged user nobody."""
    return subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", *args],
                          capture_output=True, text=True, timeout=15, **kw)


def instance_sockets(*displays):
    """The abstract socket names Quorvelle instances hold for these displays
    (the session's by default), as /proc lists them. Other test runs on this
    machine hold sockets for their own displays; those are not ours to see."""
    displays = displays or (SESSION["env"]["DISPLAY"],)
    with open("/proc/net/unix") as f:
        names = [line.split()[-1] for line in f if "@quorvelle-" in line]
    return [n for n in names if any(n.endswith("-" + d) for d in displays)]


PEER = """
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect("\\0" + sys.argv[1][1:])
s.settimeout(5)
try:
    # A refusing server may close before the line is sent, or after.
    s.sendall(sys.argv[2].encode() + b"\\n")
    print(repr(s.recv(16)))
except OSError as e:
    print(type(e).__name__)
"""


class Control(ProgramTest):
    """quorvelle --toggle and the like, and one instance per user and display."""

    def test_commands_and_options_with_no_instance_running(self):
        home = self.home
        env = dict(SESSION["env"], HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"))
        def call(*args):
            r = subprocess.run([PROGRAM, *args], env=env, capture_output=True, text=True, timeout=15)
            return r.returncode, r.stdout, r.stderr
        for option in ("--lock", "--unlock", "--toggle", "--exit"):
            with self.subTest(option=option):
                self.assertEqual(call(option), (1, "", "Quorvelle is not running\n"))
        status, out, err = call("--help")
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("Usage: quorvelle [OPTION]\n"), out)
        self.assertIn("  --toggle ", out)
        self.assertEqual(call("--version"), (0, "Quorvelle 0.2\n", ""))
        for wrong in (["--bogus"], ["--lock", "--unlock"], ["-display", ":0"]):
            with self.subTest(wrong=wrong):
                status, out, err = call(*wrong)
                self.assertEqual((status, out), (2, ""))
                self.assertTrue(err.startswith("quorvelle: ") and "\nUsage: quorvelle [OPTION]\n" in err, err)
        # None of these started anything.
        self.assertEqual(instance_sockets(), [])

    def test_toggle_lock_unlock_and_exit_drive_the_running_instance(self):
        q = self.program()
        t = self.target()
        t.activate()
        clip = shrink(outer_rect(t.id))
        l, top, r, b = clip
        self.assertEqual(q.command("--toggle"), (0, "", ""))
        wait_clipped(clip)  # --toggle took the lock
        self.assertEqual(confined_to(clip), (l, top, r - 1, b - 1))
        self.assertEqual(q.command("--lock")[0], 0)  # a lock in force stays
        self.assertFalse(moves_freely(clip))
        self.assertEqual(q.command("--unlock")[0], 0)
        wait_free(clip)  # --unlock released it
        self.assertEqual(q.command("--unlock")[0], 0)  # none in force: nothing to do
        self.assertEqual(q.command("--lock")[0], 0)
        wait_clipped(clip)  # --lock took it
        # --exit ends it as the Exit button does: the pointer freed, the settings written.
        self.assertFalse(os.path.exists(q.ini))
        self.assertEqual(q.command("--exit"), (0, "", ""))
        self.assertEqual(q.wait_exit(), 0)
        wait_free(clip)
        self.assertEqual(q.settings(),
                         b"[HotKey]\nShowKey=Ctrl+Q\nLockKey=Ctrl+L\n[Option]\nTitleHeight=20\nBorderWidth=3\n")

    def test_show_starts_one_or_brings_the_running_one_back(self):
        q = self.program(expect_window=False, args=("--show",))
        q.main = wait_until(q.find_main, 10, "--show to start an instance", detail=q.state)
        q.minimize()
        t = self.target()
        t.activate()
        self.assertEqual(q.command("--show")[0], 0)
        wait_until(q.main_visible, 5, "--show to bring the window back")
        wait_until(lambda: active_window() == q.main, 5, "the window in front after --show")

    def test_minimized_start_shows_only_the_tray_icon(self):
        q = self.program(expect_window=False, args=("--minimized",))
        wait_until(q.tray_icon, 10, "the tray icon", detail=q.state)
        self.assertIsNone(q.find_main())
        self.assertNotIn(active_window(), q.windows())
        # The session starting us a second time changes nothing and says nothing.
        status, _, _ = q.command("--minimized")
        self.assertEqual(status, 0)
        self.assertIsNone(q.box())
        xdo("mousemove", "--window", str(q.tray_icon()), "5", "5")
        xdo("click", "1")
        q.main = wait_until(q.find_main, 5, "the window brought by the tray icon")
        g = geometry(q.main)
        self.assertLessEqual(abs(g["x"] * 2 + g["w"] - SCREEN_W), 40, g)  # centred, frame aside

    def test_one_instance_per_user_and_display_whatever_the_environment(self):
        q = self.program()
        number = SESSION["env"]["DISPLAY"].lstrip(":")
        sockets = instance_sockets()
        self.assertEqual(sockets, [f"@quorvelle-{os.getuid()}-:{number}"])
        # The same display spelled otherwise, without XDG_RUNTIME_DIR: the box.
        env = dict(q.env, DISPLAY=f":{number}.0")
        del env["XDG_RUNTIME_DIR"]
        second = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(end_process, second, signal.SIGKILL)
        box = wait_until(lambda: [w for w in xdo("search", "--all", "--pid", str(second.pid), "--name", "^Quorvelle$",
                                                  check=False).split() if viewable(int(w))], 10,
                         "the already-running box")
        probe = Quorvelle.__new__(Quorvelle)
        probe.proc, probe.main = second, None
        self.assertEqual(probe.box_text(int(box[0])), ("Quorvelle", "Quorvelle已经在运行！"))
        probe.dismiss(int(box[0]))
        self.assertEqual(second.wait(5), 0)
        # unix:N is the same display: the command reaches the running one.
        self.assertEqual(q.command("--show", DISPLAY=f"unix:{number}")[0], 0)

        # Another display of the same user: an instance of its own.
        xvfb, other = start_xvfb(640, 480)
        self.addCleanup(end_process, xvfb)
        env2 = dict(q.env, DISPLAY=other)
        self.assertEqual(subprocess.run([PROGRAM, "--exit"], env=env2, capture_output=True, text=True,
                                        timeout=15).returncode, 1)
        there = subprocess.Popen([PROGRAM], env=env2, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(end_process, there, signal.SIGKILL)
        wait_until(lambda: run("xdotool", "search", "--onlyvisible", "--pid", str(there.pid), "--name", "^Quorvelle$",
                               env=env2, check=False).strip(), 10, "a window on the second display")
        self.assertEqual(sorted(instance_sockets(f":{number}", other)),
                         sorted(sockets + [f"@quorvelle-{os.getuid()}-{other}"]))
        # Each display's command goes to its own instance.
        self.assertEqual(subprocess.run([PROGRAM, "--exit"], env=env2, timeout=15).returncode, 0)
        self.assertEqual(there.wait(5), 0)
        self.assertIsNone(q.proc.poll())

    def test_a_peer_of_another_user_is_refused(self):
        q = self.program()
        name = instance_sockets()[0]
        # The other user's own command looks for its own instance, and finds none.
        r = other_user(PROGRAM, "--exit", env=q.env)
        self.assertEqual((r.returncode, r.stderr), (1, "Quorvelle is not running\n"))
        # Straight at our socket: closed unanswered, the command not run.
        r = other_user("/usr/bin/python3", "-c", PEER, name, "exit")
        self.assertIn(r.stdout.strip(), ("b''", "ConnectionResetError", "BrokenPipeError"), r.stderr)
        # Our own user is heard, and the refused exit never ran before it.
        q.minimize()
        r = subprocess.run(["/usr/bin/python3", "-c", PEER, name, "show"], capture_output=True, text=True, timeout=15)
        self.assertEqual(r.stdout.strip(), "b'ok\\n'")
        wait_until(q.main_visible, 5, "the window shown for our own user")
        self.assertIsNone(q.proc.poll())
        # Nor does a line that names no command do anything.
        r = subprocess.run(["/usr/bin/python3", "-c", PEER, name, "reboot"], capture_output=True, text=True,
                           timeout=15)
        self.assertEqual(r.stdout.strip(), "b''")
        self.assertIsNone(q.proc.poll())


class Autostart(ProgramTest):
    def choose_autostart(self, q):
        q.open_tray_menu()
        xdo("key", "Down", "Down", "Down", "Return")  # 呼出, 锁定范围, 开机启动: separators are skipped

    def test_tray_item_writes_and_removes_the_entry(self):
        q = self.program()
        entry = os.path.join(q.config, "autostart", "quorvelle.desktop")
        self.assertFalse(os.path.exists(entry))
        self.choose_autostart(q)
        wait_until(lambda: os.path.exists(entry), 5, "the autostart entry written")
        with open(entry) as f:
            text = f.read()
        self.assertIn(f"\nExec={PROGRAM} --minimized\n", text)
        self.assertTrue(text.startswith("[Desktop Entry]\nType=Application\n"), text)
        self.choose_autostart(q)
        wait_until(lambda: not os.path.exists(entry), 5, "the entry removed")
        # One written by someone else counts as there: the item removes it.
        os.makedirs(os.path.dirname(entry), exist_ok=True)
        with open(entry, "w") as f:
            f.write("[Desktop Entry]\nType=Application\nExec=/somewhere/quorvelle\n")
        self.choose_autostart(q)
        wait_until(lambda: not os.path.exists(entry), 5, "the hand-written entry removed")
        # One that turns itself off does not: the item writes ours over it.
        with open(entry, "w") as f:
            f.write("[Desktop Entry]\nExec=/somewhere/quorvelle\nHidden=true\n")
        self.choose_autostart(q)
        wait_until(lambda: "--minimized" in open(entry).read(), 5, "ours written over it")
        self.assertIsNone(q.proc.poll())

    def test_entry_for_a_path_that_needs_quoting(self):
        folder = os.path.join(self.home, "my games $1")
        os.makedirs(folder)
        binary = os.path.join(folder, "quorvelle")
        shutil.copy(PROGRAM, binary)
        q = self.program(program=binary)
        entry = os.path.join(q.config, "autostart", "quorvelle.desktop")
        self.choose_autostart(q)
        wait_until(lambda: os.path.exists(entry), 5, "the entry written")
        with open(entry) as f:
            exec_line = [line for line in f.read().splitlines() if line.startswith("Exec=")]
        self.assertEqual(exec_line, ['Exec="' + binary.replace("$", "\\\\$") + '" --minimized'])


class Settings(ProgramTest):
    def exit(self, q):
        q.click_exit()
        return q.wait_exit()

    def test_mixed_case_keys_and_extra_content_kept(self):
        original = (b"; written by hand\n[other]\nname=\xe4\xbd\xa0\xe5\xa5\xbd  \n\n[HOTKEY]\nshowKEY=ctrl+w\n"
                    b"Extra=1\n[option]\nTITLEHEIGHT=10\nbORDERwIDTH=1\n[Tail]\nx = y\n")
        q = self.program(settings=original)
        q.minimize()
        xdo("key", "ctrl+w")  # the show key read from the file
        wait_until(q.main_visible, 5, "the window back after Ctrl+W")
        t = self.target()
        clip = self.lock_on(t, th=10, bw=1)
        self.assertConfined(clip)
        xdo("key", "ctrl+l")
        wait_free(clip)
        q.ShowMainWindow()
        self.assertEqual(self.exit(q), 0)
        content = q.settings()
        values = ini_values(content)
        self.assertEqual(values[("hotkey", "showkey")], "Ctrl+W")
        self.assertEqual(values[("hotkey", "lockkey")], "Ctrl+L")
        self.assertEqual(values[("option", "titleheight")], "10")
        self.assertEqual(values[("option", "borderwidth")], "1")
        # Every other byte stays where it was: without the four values'
        # lines the file is the one written by hand.
        ours = ("showkey=", "lockkey=", "titleheight=", "borderwidth=")
        def others(data):
            return [line for line in data.split(b"\n") if not line.decode().lower().startswith(ours)]
        self.assertEqual(others(content), others(original))

    def test_hot_key_texts(self):
        cases = [
            # (ShowKey, LockKey, written back ShowKey, LockKey, working hot key)
            ("alt+ctrl+shift+del", "^q", "Shift+Ctrl+Alt+Del", "Ctrl+Q", "ctrl+q"),
            ("Ctrl+Foo", "^L", "", "Ctrl+L", "ctrl+l"),
        ]
        def lock_and_release(key):
            # The key locks onto a window in front of it, and releases again.
            t = self.target()
            t.activate()
            xdo("key", key)
            clip = shrink(outer_rect(t.id))
            wait_clipped(clip)
            xdo("key", key)
            wait_free(clip)
            t.close()

        for show, lock, show_out, lock_out, working in cases:
            with self.subTest(show=show, lock=lock):
                q = self.program(home=self.new_home(), settings=f"[HotKey]\nShowKey={show}\nLockKey={lock}\n")
                if lock == "^q":
                    # Ctrl+Q is now the lock key: it locks onto the window in front.
                    lock_and_release(working)
                else:
                    # No show key; the lock key still works.
                    q.minimize()
                    q.press("ctrl+q")
                    self.assertFalse(q.main_visible())
                    lock_and_release(working)
                    q.click_tray_icon("1")
                    wait_until(q.main_visible, 5, "the window back after the tray click")
                self.assertEqual(self.exit(q), 0)
                values = ini_values(q.settings())
                self.assertEqual((values[("hotkey", "showkey")], values[("hotkey", "lockkey")]), (show_out, lock_out))

    def test_key_names_of_the_us_layout(self):
        cases = [
            # (ShowKey as written by hand, the key pressed, as written back)
            ("ctrl+;", "ctrl+semicolon", "Ctrl+;"),
            ("Alt+Num *", "alt+KP_Multiply", "Alt+Num *"),
            # "/" names the numeric pad's key first, as on Windows.
            ("Ctrl+/", "ctrl+KP_Divide", "Ctrl+/"),
            ("Shift+Ctrl+F12", "shift+ctrl+F12", "Shift+Ctrl+F12"),
        ]
        for text, pressed, written in cases:
            with self.subTest(text=text):
                q = self.program(home=self.new_home(), settings=f"[HotKey]\nShowKey={text}\n")
                q.minimize()
                xdo("key", pressed)
                wait_until(q.main_visible, 5, f"{pressed} to bring the window back")
                q.focus(q.main)
                self.assertEqual(self.exit(q), 0)
                self.assertEqual(ini_values(q.settings())[("hotkey", "showkey")], written)

    def test_read_only_file_gives_the_write_error_and_stays_untouched(self):
        original = b"[HotKey]\nShowKey=Ctrl+Q\n"
        q = self.program(settings=original)
        os.chmod(q.ini, 0o444)
        edit = (224 + 20, 272 + 10)  # edtBW: a changed value would be written
        q.open_settings()
        q.click(*edit)
        q.press("End", "5")
        q.click_exit()
        box = wait_until(q.box, 5, "the write-error box")
        self.assertEqual(q.box_text(box), ("Quorvelle", f"Unable to write to {q.ini}."))
        q.dismiss(box)
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(q.settings(), original)


    def test_bytes_of_another_code_page_go_back_as_they_came(self):
        # Latin-1 and GB2312 bytes are no UTF-8: the edits show U+FFFD, and
        # the values, untouched, keep their bytes.
        original = (b"[HotKey]\nShowKey=Ctrl+Q\nLockKey=Ctrl+L\n[Option]\nTitleHeight=2\xb0\n"
                    b"BorderWidth=\xb6\xfe\xca\xae\n")
        q = self.program(settings=original)
        self.assertEqual(self.exit(q), 0)
        self.assertEqual(q.settings(), original)


def utf16(text):
    """The bytes of a file Notepad saves as "Unicode": UTF-16 LE with its mark."""
    return b"\xff\xfe" + text.encode("utf-16-le")


class SessionEnd(unittest.TestCase):
    """The X server goes away under the program, as at the end of the session:
    the settings file (which needs no X) is written all the same."""

    def test_x_server_killed_under_the_program_writes_the_settings(self):
        xvfb, display = start_xvfb(800, 600)
        self.addCleanup(end_process, xvfb, signal.SIGKILL)
        env = dict(SESSION["env"], DISPLAY=display)
        home = tempfile.mkdtemp(prefix="home-", dir=SESSION["tmp"])
        os.makedirs(os.path.join(home, "run"), mode=0o700)
        ini = os.path.join(home, "config", "Quorvelle", "Quorvelle.ini")
        os.makedirs(os.path.dirname(ini))
        with open(ini, "wb") as f:
            f.write(utf16("; \u8bbe\u7f6e\r\n[HotKey]\r\nShowKey=\"Ctrl+W\"\r\n[Option]\r\nTitleHeight=25\r\n"
                          "[Tail]\r\nx=1\r\n"))
        qenv = dict(env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                    XDG_RUNTIME_DIR=os.path.join(home, "run"))
        output = program_output(home)
        self.addCleanup(output.close)
        q = subprocess.Popen([PROGRAM], env=qenv, stdout=output, stderr=subprocess.STDOUT)
        self.addCleanup(end_process, q, signal.SIGKILL)
        here = lambda *a: run(*a, env=env, check=False)

        def main_window():
            for w in here("xdotool", "search", "--all", "--pid", str(q.pid), "--name", "^Quorvelle$").split():
                if "IsViewable" in here("xwininfo", "-id", w):
                    return w
            return None
        main = wait_until(main_window, 10, "the program's window mapped", detail=lambda: program_state(q, output))
        run(XHELPER, "ping", main, "2", env=env)
        # The settings area, then edtBW: its "3" (the default) becomes "35".
        here("xdotool", "mousemove", "--window", main, str(16 + 40), str(176 + 12), "click", "1")
        wait_until(lambda: "Height: 305" in here("xwininfo", "-id", main), 5, "the settings area open")
        here("xdotool", "mousemove", "--window", main, str(224 + 20), str(272 + 10), "click", "1")
        here("xdotool", "windowfocus", main)
        here("xdotool", "key", "--window", main, "End", "5")
        run(XHELPER, "ping", main, "2", env=env)  # the keys are handled before the answers
        end_process(xvfb, signal.SIGKILL)
        wait_until(lambda: q.poll() is not None, 10, "the program gone with its X server",
                   detail=lambda: program_state(q, output))
        self.assertIn("The X11 connection broke", program_state(q, output))
        with open(ini, "rb") as f:
            written = f.read()
        self.assertEqual(written, utf16("; \u8bbe\u7f6e\r\n[HotKey]\r\nShowKey=\"Ctrl+W\"\r\nLockKey=Ctrl+L\r\n"
                                        "[Option]\r\nTitleHeight=25\r\nBorderWidth=35\r\n[Tail]\r\nx=1\r\n"))
        self.assertEqual([n for n in os.listdir(os.path.dirname(ini)) if n != "Quorvelle.ini"], [])


class WithoutWindowManager(unittest.TestCase):
    """A bare X server of its own, no window manager: the foreground window is
    the input focus's top-level window, and windows have no frame."""

    def start(self, args, env, **kw):
        p = subprocess.Popen(args, env=env, **kw)
        self.addCleanup(end_process, p, signal.SIGKILL)
        return p

    def test_lock_follows_the_input_focus(self):
        xvfb, display = start_xvfb(800, 600)
        self.addCleanup(end_process, xvfb, signal.SIGKILL)
        env = dict(SESSION["env"], DISPLAY=display)
        home = tempfile.mkdtemp(prefix="home-", dir=SESSION["tmp"])
        os.makedirs(os.path.join(home, "run"), mode=0o700)
        qenv = dict(env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                    XDG_RUNTIME_DIR=os.path.join(home, "run"))
        output = program_output(home)
        self.addCleanup(output.close)
        q = self.start([PROGRAM], qenv, stdout=output, stderr=subprocess.STDOUT)
        helper = self.start([XHELPER, "window", "Plain", "50", "60", "300", "200"], env, stdout=subprocess.PIPE,
                            text=True)
        win = int(helper.stdout.readline())
        here = lambda *a: run(*a, env=env, check=False)
        wait_until(lambda: "IsViewable" in here("xwininfo", "-id", str(win)), 5, "the plain window mapped")

        def main_window():
            for w in here("xdotool", "search", "--all", "--pid", str(q.pid), "--name", "^Quorvelle$").split():
                if "IsViewable" in here("xwininfo", "-id", w):
                    return w
            return None
        # Mapped once its hot keys are grabbed; what it does on showing
        # itself (taking the focus) is done once it answers.
        main = wait_until(main_window, 10, "the program's window mapped", detail=lambda: program_state(q, output))
        run(XHELPER, "ping", main, "2", env=env)
        here("xdotool", "windowfocus", str(win))
        wait_until(lambda: here("xdotool", "getwindowfocus", "-f").strip() == str(win), 5, "the focus at the window")
        here("xdotool", "key", "ctrl+l")
        # No frame: the clip is the window itself shrunk by 3/23/3/3.
        wait_until(lambda: push(200, 150, 2000, 0, env)[0] == 346, 5, "the clip at the plain window",
                   detail=lambda: f"pushed to {push(200, 150, 2000, 0, env)}, focus at "
                                  f"{here('xdotool', 'getwindowfocus', '-f').strip()}, window {win}, program {main}")
        self.assertEqual(confined_to((53, 83, 347, 257), env), (53, 83, 346, 256))
        self.assertIsNone(q.poll())


class OwnServer:
    """An X server of a test's own, with the program and plain windows on it;
    everything started on it ends with the test."""

    def __init__(self, test, width, height):
        self.test = test
        xvfb, display = start_xvfb(width, height)
        test.addCleanup(end_process, xvfb, signal.SIGKILL)
        self.env = dict(SESSION["env"], DISPLAY=display)

    def run(self, *args):
        return run(*args, env=self.env, check=False)

    def start(self, args, **kw):
        p = subprocess.Popen(args, env=self.env, **kw)
        self.test.addCleanup(end_process, p, signal.SIGKILL)
        return p

    def program(self):
        home = tempfile.mkdtemp(prefix="home-", dir=SESSION["tmp"])
        os.makedirs(os.path.join(home, "run"), mode=0o700)
        env = dict(self.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_RUNTIME_DIR=os.path.join(home, "run"))
        output = program_output(home)
        self.test.addCleanup(output.close)
        q = subprocess.Popen([PROGRAM], env=env, stdout=output, stderr=subprocess.STDOUT)
        self.test.addCleanup(end_process, q, signal.SIGKILL)
        main = wait_until(lambda: self.run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(q.pid),
                                           "--name", "^Quorvelle$").split(), 10, "the program's window mapped",
                          detail=lambda: program_state(q, output))
        # Its hot keys are grabbed once it answers.
        run(XHELPER, "ping", main[0], "2", env=self.env)
        return q

    def window(self, title, x, y, w, h):
        helper = self.start([XHELPER, "window", title, str(x), str(y), str(w), str(h)], stdout=subprocess.PIPE,
                            text=True)
        win = int(helper.stdout.readline())
        wait_until(lambda: "IsViewable" in self.run("xwininfo", "-id", str(win)), 5, f"the window {title} mapped")
        return win

    def push(self, x, y, dx, dy):
        return push(x, y, dx, dy, self.env)

    def focus(self, win):
        self.run("xdotool", "windowfocus", str(win))
        wait_until(lambda: self.run("xdotool", "getwindowfocus", "-f").strip() == str(win), 5, f"the focus at {win}")

    def root_size(self):
        info = self.run("xwininfo", "-root")
        get = lambda key: int(info.split(key + ":")[1].split()[0])
        return get("Width"), get("Height")


class ScreenResize(unittest.TestCase):
    """The root resized by RandR while a lock is in force; no window manager,
    so a window may lie partly beyond the screen's edge."""

    def test_clip_and_release_follow_the_new_screen_size(self):
        # Xvfb resizes within the framebuffer it started with, to modes it
        # is given; it forgets them when its last client leaves.
        x = OwnServer(self, 1600, 1200)
        wide = x.window("Wide", 700, 100, 500, 300)  # right edge at 1200, past the smaller screen's
        x.run("xrandr", "--newmode", "1024x768", "63.50", "1024", "1072", "1176", "1328", "768", "771", "775", "798",
              "-hsync", "+vsync")
        x.run("xrandr", "--addmode", "screen", "1024x768")
        x.run("xrandr", "--output", "screen", "--mode", "1024x768", "--fb", "1024x768")
        wait_until(lambda: x.root_size() == (1024, 768), 5, "the screen at 1024x768")
        q = x.program()
        x.focus(wide)
        x.run("xdotool", "key", "ctrl+l")
        # Its clip is its part on the screen: the screen's edge holds on the right.
        wait_until(lambda: x.push(800, 200, 0, -2000)[1] == 123, 5, "the clip at the wide window")
        self.assertEqual(x.push(800, 200, 2000, 0)[0], 1023)
        x.run("xrandr", "--output", "screen", "--mode", "1600x1200", "--fb", "1600x1200")
        wait_until(lambda: x.root_size() == (1600, 1200), 5, "the screen at 1600x1200")
        # Computed again on the larger screen: held at the window's own inset.
        wait_until(lambda: x.push(800, 200, 2000, 0)[0] == 1196, 2, "the clip at the window's right inset",
                   detail=lambda: f"pushed to {x.push(800, 200, 2000, 0)}")
        x.run("xdotool", "key", "ctrl+l")
        # Released: the whole new screen.
        wait_until(lambda: x.push(800, 200, 2000, 2000) == (1599, 1199), 2, "the whole new screen free")
        self.assertIsNone(q.poll())


class WindowManagerGone(unittest.TestCase):
    """The window manager dies while a lock is in force: its _NET_ACTIVE_WINDOW
    stays behind, stale; the lock follows the input focus from then on."""

    def test_a_dead_window_manager_never_holds_the_lock(self):
        x = OwnServer(self, 1024, 768)
        wm = x.start(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in x.run("xprop", "-root"), 10, "openbox running")
        q = x.program()
        game = x.window("Game", 100, 100, 400, 300)
        other = x.window("Other", 600, 400, 300, 200)
        x.run("xdotool", "windowactivate", "--sync", str(game))
        x.run("xdotool", "key", "ctrl+l")
        held = lambda: x.push(300, 250, 2000, 0)[0] < 600
        wait_until(held, 5, "the lock on the game")
        end_process(wm, signal.SIGKILL)
        self.assertIn(hex(game), x.run("xprop", "-root", "_NET_ACTIVE_WINDOW"))  # stale, still naming the game
        x.focus(other)
        wait_until(lambda: not held(), 2, "the pointer free with the focus elsewhere")
        x.focus(game)
        wait_until(held, 2, "the pointer held again with the focus at the game")
        self.assertIsNone(q.poll())


class HotKeys(ProgramTest):
    def test_key_held_by_another_client_is_named_in_a_notice_and_the_program_carries_on(self):
        rival = Rival("l", "ctrl")
        self.addCleanup(rival.close)
        self.assertEqual(rival.answer, "grabbed")
        host = TrayHost()
        self.addCleanup(host.close)
        q = self.program(extra_env={"DBUS_SESSION_BUS_ADDRESS": host.address})
        wait_until(host.notices, 5, "a notice")
        self.assertEqual(host.notices(), ["Quorvelle|快捷键 Ctrl+L 无法注册，可能已被其他程序占用。"])
        t = self.target()
        t.activate()
        xdo("key", "ctrl+l")
        # The rival was given the key, so the program was not; and nothing
        # else it was given before made it lock or complain.
        rival.wait_pressed()
        q.processed()
        self.assertTrue(moves_freely(shrink(outer_rect(t.id))))
        self.assertIsNone(q.box())
        self.assertIsNone(q.proc.poll())
        xdo("key", "ctrl+q")  # the other key works
        wait_until(lambda: active_window() == q.main, 5, "the window in front after Ctrl+Q")

    def test_keys_grabbed_again_after_a_keymap_change(self):
        q = self.program()
        t = self.target()
        t.activate()
        # xdotool types a key symbol the keymap lacks by mapping it onto a
        # spare key code for the moment: two keymap changes.
        q.press("ssharp")
        clip = self.lock_on(t)
        xdo("key", "ctrl+l")
        wait_free(clip)
        self.assertIsNone(q.proc.poll())

    def test_lock_modifiers_do_not_matter(self):
        self.program()
        t = self.target()
        t.activate()
        xdo("key", "Num_Lock")
        self.addCleanup(xdo, "key", "Num_Lock")
        clip = self.lock_on(t)
        xdo("key", "ctrl+l")
        wait_free(clip)


# Key codes of the evdev keymap an X server on Linux uses, by XKB key name.
KEYCODES = {"AD01": 24, "AD06": 29, "AC01": 38, "AC08": 45, "AC09": 46, "AC10": 47, "AB01": 52, "LCTL": 37}
CONTROL = 4


def tap(keys, times=1):
    """Presses keys by their place on the keyboard (LCTL+AC09), whatever the layout."""
    run(XHELPER, "tap", keys, str(times))


def set_layout(*args):
    """A new keymap with its first layout active (the server keeps the group
    locked across keymaps)."""
    run("setxkbmap", *args)
    lock_group(0)


def lock_group(n):
    run(XHELPER, "group", str(n))


class KeyLog(TargetWindow):
    """A target window that tells which key presses reach it."""

    def __init__(self, title="Typing", x=100, y=100, w=400, h=300):
        self.proc = subprocess.Popen([XHELPER, "keylog", title, str(x), str(y), str(w), str(h)], env=SESSION["env"],
                                     stdout=subprocess.PIPE)
        self.id = int(self.proc.stdout.readline())
        os.set_blocking(self.proc.stdout.fileno(), False)
        self.text = b""
        wait_until(lambda: "_NET_FRAME_EXTENTS(CARDINAL)" in run("xprop", "-id", str(self.id), check=False), 5,
                   f"openbox to frame {title!r}")
        wait_until(lambda: viewable(self.id), 5, f"{title!r} on the screen")

    def presses(self):
        """(key code, state) of every key press so far."""
        try:
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            self.text += chunk or b""
        except BlockingIOError:
            pass
        return [tuple(int(v) for v in line.split()[1:3]) for line in self.text.decode().splitlines()
                if line.startswith("key ")]

    def got(self, key, mods=CONTROL, timeout=5):
        """Waits for the key with at least `mods` to reach the window."""
        return wait_until(lambda: any(k == KEYCODES[key] and s & mods == mods for k, s in self.presses()), timeout,
                          f"{key} with modifiers {mods} at the window")


class KeyboardLayouts(ProgramTest):
    """Hot keys mean one key of the active layout, as on Windows; layouts
    without Latin letters keep the Latin keys at their places."""

    def tearDown(self):
        set_layout("-layout", "us", "-option", "")
        super().tearDown()

    def keylog(self):
        log = KeyLog()
        self.addCleanup(log.close)
        return log

    def shows(self, q, log, key):
        q.minimize()
        log.activate()
        tap("LCTL+" + key)
        return wait_until(q.main_visible, 5, f"Ctrl and {key} to show the window")

    def reaches_the_window(self, q, log, key):
        """The combination is not grabbed: it reaches the window in front."""
        log.activate()
        tap("LCTL+" + key)
        return log.got(key)

    def test_two_layouts_grab_the_key_of_the_active_group(self):
        set_layout("-layout", "us,fr")
        q = self.program()
        log = self.keylog()
        # US active: Ctrl+Q is the Q key; the key that is Q in French is A here.
        self.assertTrue(self.shows(q, log, "AD01"))
        self.assertTrue(self.reaches_the_window(q, log, "AC01"))
        # French active: the grab follows the group.
        lock_group(1)
        self.assertTrue(self.shows(q, log, "AC01"), "no grab on the French Q")
        self.assertTrue(self.reaches_the_window(q, log, "AD01"))
        # The edit records the key the active layout has there: Ctrl+A.
        q.focus(q.main)
        q.open_settings()
        q.click(128 + 70, 224 + 9)  # hkShow
        tap("LCTL+AD01")
        q.processed()
        self.assertTrue(self.shows(q, log, "AD01"), "Ctrl+A typed in French is not the show key")
        q.focus(q.main)
        q.click_exit()
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(ini_values(q.settings())[("hotkey", "showkey")], "Ctrl+A")

    def test_us_german_lock_key_is_not_the_y_key(self):
        set_layout("-layout", "us,de")
        q = self.program(settings="[HotKey]\nLockKey=Ctrl+Z\n")
        log = self.keylog()
        clip = shrink(outer_rect(log.id))
        self.assertTrue(self.reaches_the_window(q, log, "AD06"), "Ctrl+Y was taken")
        self.assertTrue(moves_freely(clip))
        log.activate()
        tap("LCTL+AB01")
        wait_clipped(clip)  # Ctrl+Z locks
        tap("LCTL+AB01")
        wait_free(clip)

    def test_grabs_move_when_the_keymap_changes(self):
        q = self.program()
        log = self.keylog()
        set_layout("-layout", "fr")
        # Q moves to where A was; the grab follows, and the old place is free.
        self.assertTrue(self.shows(q, log, "AC01"), "no grab on the French Q after the change")
        self.assertTrue(self.reaches_the_window(q, log, "AD01"))

    def test_non_latin_layouts_keep_the_latin_keys(self):
        for layout in ("ru", "ru,us", "gr", "il"):
            with self.subTest(layout=layout):
                set_layout("-layout", layout)
                q = self.program(home=self.new_home())
                log = self.keylog()
                clip = shrink(outer_rect(log.id))
                log.activate()
                tap("LCTL+AC09")  # Ctrl+L
                wait_clipped(clip)  # Ctrl+L locks
                tap("LCTL+AC09")
                wait_free(clip)
                self.assertTrue(self.shows(q, log, "AD01"), "Ctrl+Q did not show the window")
                if layout == "ru,us":
                    # Ctrl+K typed in the lock edit is recorded as Ctrl+K.
                    q.focus(q.main)
                    q.open_settings()
                    q.click(128 + 70, 248 + 9)  # hkLock
                    tap("LCTL+AC08")
                    q.processed()
                    log.activate()
                    tap("LCTL+AC08")
                    wait_clipped(clip)  # Ctrl+K locks
                    tap("LCTL+AC08")
                    wait_free(clip)
                    q.focus(q.main)
                    q.click_exit()
                    self.assertEqual(q.wait_exit(), 0)
                    self.assertEqual(ini_values(q.settings())[("hotkey", "lockkey")], "Ctrl+K")
                q.end()
                log.close()

    def test_alt_hot_key_with_meta_on_the_windows_keys(self):
        set_layout("-layout", "us", "-option", "altwin:meta_win")
        self.program(settings="[HotKey]\nLockKey=Alt+L\n")
        log = self.keylog()
        clip = shrink(outer_rect(log.id))
        log.activate()
        tap("LALT+AC09")
        wait_clipped(clip)  # Alt+L locks
        tap("LALT+AC09")
        wait_free(clip)

    def test_keymap_changes_never_let_a_hot_key_through(self):
        # A new keyboard of the same layout changes no grab: none is ever
        # missing, so no Ctrl+L reaches the window in front.
        self.program()
        log = self.keylog()
        clip = shrink(outer_rect(log.id))
        log.activate()
        for _ in range(30):
            change = subprocess.Popen(["setxkbmap", "-layout", "us"], env=SESSION["env"])
            tap("LCTL+AC09", 2)  # locks and releases
            change.wait(10)
        tap("LCTL+AC10")  # Ctrl+; is no hot key: once it is there, so is everything before it
        self.assertTrue(log.got("AC10"))
        self.assertEqual([p for p in log.presses() if p[0] == KEYCODES["AC09"]], [])
        # Delivered is not yet handled: the last release may still be on its
        # way through the program's loop. An odd count stays clipped and fails.
        wait_free(clip)
        tap("LCTL+AC09")
        wait_clipped(clip)
        tap("LCTL+AC09")
        wait_free(clip)


class Editing(ProgramTest):
    def test_a_modifier_alone_leaves_the_key_held(self):
        q = self.program()
        q.open_settings()
        q.click(128 + 70, 224 + 9)  # hkShow
        tap("LCTL")
        tap("LFSH+LCTL")
        q.minimize()
        tap("LCTL+AD01")  # still Ctrl+Q
        wait_until(q.main_visible, 5, "Ctrl+Q still the show key")
        q.focus(q.main)
        q.click_exit()
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(ini_values(q.settings())[("hotkey", "showkey")], "Ctrl+Q")


def desktop_of(win):
    out = run("xprop", "-id", str(win), "_NET_WM_DESKTOP", check=False)
    return int(out.split("=")[1]) if "=" in out else None


def current_desktop():
    return int(run("xprop", "-root", "_NET_CURRENT_DESKTOP").split("=")[1])


class Desktops(ProgramTest):
    def setUp(self):
        super().setUp()
        self.desktops = xdo("get_num_desktops").strip()

    def tearDown(self):
        xdo("set_desktop", "0", check=False)
        xdo("set_num_desktops", self.desktops, check=False)
        super().tearDown()

    def test_show_key_brings_the_window_to_the_desktop_in_view(self):
        xdo("set_num_desktops", "2")
        wait_until(lambda: "= 2" in run("xprop", "-root", "_NET_NUMBER_OF_DESKTOPS"), 5, "two desktops")
        q = self.program()
        self.assertEqual(desktop_of(q.main), 0)
        xdo("set_desktop", "1")
        wait_until(lambda: current_desktop() == 1 and not q.main_visible(), 5, "the second desktop in view")
        tap("LCTL+AD01")
        wait_until(lambda: active_window() == q.main, 5, "the window brought to this desktop")
        self.assertEqual((current_desktop(), desktop_of(q.main)), (1, 1))
        self.assertTrue(q.main_visible())


class TrayRelease(ProgramTest):
    def test_icon_acts_when_the_button_is_released_over_it(self):
        q = self.program()
        q.minimize()
        icon = wait_until(q.tray_icon, 5, "the tray icon")
        xdo("mousemove", "--window", str(icon), "5", "5")
        xdo("mousedown", "1")
        q.processed()
        self.assertFalse(q.main_visible(), "the press alone showed the window")
        xdo("mouseup", "1")
        wait_until(q.main_visible, 5, "the window shown on the release")
        # Pressed on the icon and released elsewhere: given up.
        q.minimize()
        xdo("mousemove", "--window", str(icon), "5", "5")
        xdo("mousedown", "1")
        xdo("mousemove", str(SCREEN_W // 2), str(SCREEN_H // 2))
        xdo("mouseup", "1")
        q.processed()
        self.assertFalse(q.main_visible(), "a click given up showed the window")
        # The right button opens the menu on release too.
        xdo("mousemove", "--window", str(icon), "5", "5")
        xdo("mousedown", "3")
        q.processed()
        self.assertIsNone(q.menu(), "the press alone opened the menu")
        xdo("mouseup", "3")
        wait_until(q.menu, 5, "the menu open on the release")
        xdo("key", "Escape")
        wait_until(lambda: not q.menu(), 5, "the menu closed by Escape")


class TrayState(ProgramTest):
    def test_the_tip_and_the_picture_follow_the_lock(self):
        host = TrayHost()
        self.addCleanup(host.close)
        q = self.program(extra_env={"DBUS_SESSION_BUS_ADDRESS": host.address})
        self.assertTrue(host.item(), "no icon registered")
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle", 5), host.tip())
        plain = host.picture()
        t = self.target("Game 游戏")
        self.lock_on(t)
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle - 已锁定: Game 游戏", 3), host.tip())
        locked = host.picture()
        self.assertNotEqual(locked, plain, "the picture shows no lock")
        xdo("key", "ctrl+l")
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle", 3), host.tip())
        self.assertEqual(host.picture(), plain)
        # A lock that ends by itself, its window closed, says so too.
        self.lock_on(t)
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle - 已锁定: Game 游戏", 3), host.tip())
        t.close()
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle", 3), host.tip())
        self.assertEqual(host.picture(), plain)
        self.assertEqual(host.notices(), [])  # both keys were free
        self.assertIsNone(q.proc.poll())


def client_rect(win):
    g = geometry(win)
    return (g["x"], g["y"], g["x"] + g["w"], g["y"] + g["h"])


def held_to(rect):
    """Relative motion stops at the rectangle's edges (right and bottom
    outside, as both systems count)."""
    l, t, r, b = rect
    return confined_to(rect) == (l, t, r - 1, b - 1)


class ClipModes(ProgramTest):
    def test_client_mode_holds_the_client_area_and_takes_no_inset(self):
        # A bad inset text would stop a Window lock; the client area takes none.
        q = self.program(settings="[Option]\nClipTo=client\nTitleHeight=abc\n")
        t = self.target("Game", 120, 110, 400, 300)
        t.activate()
        xdo("key", "ctrl+l")
        client = client_rect(t.id)
        self.assertNotEqual(client, outer_rect(t.id))  # openbox frames it
        self.assertTrue(wait_for(lambda: held_to(client), 2), confined_to(client))
        self.assertIsNone(q.box())
        # Followed as the window moves.
        t.move(300, 250)
        moved = wait_for(lambda: client_rect(t.id) != client and client_rect(t.id), 2)
        self.assertTrue(wait_for(lambda: held_to(moved), 2), confined_to(moved))

    def test_an_unknown_mode_reads_as_window(self):
        self.program(settings="[Option]\nClipTo=Everything\n")
        t = self.target()
        clip = self.lock_on(t)
        self.assertTrue(wait_for(lambda: held_to(clip), 2), confined_to(clip))


class TwoMonitors(ProgramTest):
    """One wide screen made two monitors with RandR 1.5, on an X server of its own."""

    @classmethod
    def setUpClass(cls):
        cls.saved_env = SESSION["env"]
        cls.xvfb, display = start_xvfb(2048, 768)
        env = dict(cls.saved_env, DISPLAY=display)
        cls.wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        SESSION["env"] = env
        wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in run("xprop", "-root", check=False), 10)
        run("xrandr", "--setmonitor", "Left", "1024/270x768/203+0+0", "screen")
        run("xrandr", "--setmonitor", "Right", "1024/270x768/203+1024+0", "none")

    @classmethod
    def tearDownClass(cls):
        SESSION["env"] = cls.saved_env
        end_process(cls.wm)
        end_process(cls.xvfb)

    def test_monitor_mode_holds_the_monitor_with_most_of_the_window(self):
        self.assertIn("Monitors: 2", run("xrandr", "--listmonitors"))
        q = self.program(settings="[Option]\nClipTo=Monitor\n")
        left, right = (0, 0, 1024, 768), (1024, 0, 2048, 768)
        # openbox places a new window on one monitor; a move then lays it
        # across both.
        for name, x, spans in (("on the right", 1300, False), ("mostly on the left", 800, True),
                               ("mostly on the right", 900, True)):
            with self.subTest(name):
                t = self.target("Game", 1300, 200, 400, 300)
                t.move(x, 200)
                wait_until(lambda: outer_rect(t.id)[0] == x, 5, f"the window moved to {x}")
                l, _, r, _ = outer_rect(t.id)
                on_left, on_right = max(0, min(r, 1024) - l), max(0, r - max(l, 1024))
                self.assertEqual(on_left > 0 and on_right > 0, spans)
                monitor = left if on_left > on_right else right
                t.activate()
                xdo("key", "ctrl+l")
                self.assertTrue(wait_for(lambda: confined_to(monitor)[0::2] == (monitor[0], monitor[2] - 1), 2),
                                (confined_to(monitor), outer_rect(t.id)))
                xdo("key", "ctrl+l")
                t.close()
        self.assertIsNone(q.proc.poll())


class TrayChoices(ProgramTest):
    def test_the_menu_chooses_the_mode_and_lists_the_program_and_both_are_written_at_exit(self):
        q = self.program()
        q.open_tray_menu()
        xdo("key", "Down", "Down", "Right", "Down", "Return")  # 呼出, 锁定范围 ▸ 窗口, 客户区
        game = self.target("Game", 120, 110, 400, 300, instance="Game.exe")
        other = self.target("Other", 600, 450, 300, 200)
        game.activate()
        xdo("key", "ctrl+l")
        client = client_rect(game.id)
        wait_until(lambda: held_to(client), 5, "the client area held")
        other.activate()  # the pointer free to reach the tray, the lock in force
        wait_free(client)
        q.open_tray_menu()
        xdo("key", "Down", "Down", "Down", "Return")  # 呼出, 锁定范围, 自动锁定此程序
        q.processed()
        q.open_tray_menu()
        xdo("key", "Down", "Down", "Down", "Down", "Down", "Return")  # ..., 开机启动, 退出
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(q.settings(), b"[HotKey]\nShowKey=Ctrl+Q\nLockKey=Ctrl+L\n[Option]\nTitleHeight=20\n"
                                       b"BorderWidth=3\nClipTo=Client\n[AutoLock]\nGame.exe=Client\n")


class AutoLocking(ProgramTest):
    SETTINGS = "[AutoLock]\ngame.exe=Client\n"

    def test_a_listed_program_is_locked_as_it_comes_in_front(self):
        host = TrayHost()
        self.addCleanup(host.close)
        q = self.program(settings=self.SETTINGS, extra_env={"DBUS_SESSION_BUS_ADDRESS": host.address})
        other = self.target("Other", 600, 400, 300, 200)
        game = self.target("Game", 100, 100, 400, 300, instance="Game.exe")
        game.activate()  # no key
        client = client_rect(game.id)
        self.assertTrue(wait_for(lambda: held_to(client), 2), confined_to(client))
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle - 已锁定: Game", 3), host.tip())
        # Freed while away, held while in front.
        other.activate()
        self.assertTrue(wait_for(lambda: moves_freely(client), 2))
        game.activate()
        self.assertTrue(wait_for(lambda: held_to(client), 2), confined_to(client))
        # Its end ends the lock; a new window of the program is locked again.
        game.close()
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle", 3), host.tip())
        other.activate()
        self.assertTrue(moves_freely(client))
        again = self.target("Game again", 150, 150, 300, 250, instance="GAME.EXE")
        again.activate()
        second = client_rect(again.id)
        self.assertTrue(wait_for(lambda: held_to(second), 2), confined_to(second))
        self.assertIsNone(q.proc.poll())

    def test_ctrl_l_frees_an_auto_locked_window_for_good(self):
        self.program(settings=self.SETTINGS)
        other = self.target("Other", 600, 400, 300, 200)
        game = self.target("Game", 100, 100, 400, 300, instance="game.exe")
        game.activate()
        client = client_rect(game.id)
        self.assertTrue(wait_for(lambda: held_to(client), 2), confined_to(client))
        xdo("key", "ctrl+l")
        self.assertTrue(wait_for(lambda: moves_freely(client), 2))
        for _ in range(2):
            other.activate()
            game.activate()
            # Within the time a lock takes, none comes.
            self.assertFalse(wait_for(lambda: not moves_freely(client), 0.5), "locked again")
        # Ctrl+L still takes an ordinary lock on it, in the chosen mode (Window).
        clip = self.lock_on(game)
        self.assertTrue(wait_for(lambda: held_to(clip), 2), confined_to(clip))

    def test_an_unlisted_program_is_left_alone(self):
        self.program(settings=self.SETTINGS)
        t = self.target("Notes", 100, 100, 400, 300, instance="notes.exe")
        t.activate()
        self.assertFalse(wait_for(lambda: not moves_freely(client_rect(t.id)), 0.5), "locked")


def main():
    names = sys.argv[2:]
    start_session()
    try:
        loader = unittest.TestLoader()
        if names:
            suite = loader.loadTestsFromNames(names, sys.modules[__name__])
        else:
            suite = loader.loadTestsFromModule(sys.modules[__name__])
        result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    finally:
        stop_session()
    failed = len(result.failures) + len(result.errors)
    passed = result.testsRun - failed - len(result.skipped)
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and result.testsRun > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
