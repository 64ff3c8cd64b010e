#!/usr/bin/env python3
"""End-to-end tests of build/linux/quorvelle, driven from outside on an X
server of their own: Xvfb (-displayfd), openbox, trayer as the tray host.
Every program a test starts is ended by its process id.

Usage: e2e.py BUILD_DIR [unittest names...]
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xserver import start_xvfb, wait_for  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/linux")
PROGRAM = os.path.join(BUILD, "quorvelle")
XHELPER = os.path.join(BUILD, "tests", "e2e", "linux", "qv_xhelper")
SCREEN_W, SCREEN_H = 1024, 768
TICK = 0.1

# The X session every test shares; each test has its own HOME and program.
SESSION = {}


def run(*args, check=True, env=None, timeout=10):
    r = subprocess.run(args, capture_output=True, text=True, env=env or SESSION["env"], timeout=timeout)
    if check and r.returncode != 0:
        raise RuntimeError(f"{args!r} failed: {r.stderr.strip()}")
    return r.stdout


def xdo(*args, check=True):
    return run("xdotool", *args, check=check)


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
    wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in run("xprop", "-root", check=False), 10)
    tray = subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                             "--heighttype", "pixel", "--height", "24", "--SetDockType", "true"],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    SESSION["procs"].append(tray)
    wait_for(lambda: "_NET_SYSTEM_TRAY_S0" in run("xprop", "-root", check=False) or
             xdo("search", "--class", "trayer", check=False).strip(), 5)
    time.sleep(0.5)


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


def pointer():
    x, y = run(XHELPER, "pointer").split()
    return int(x), int(y)


def warp(x, y):
    xdo("mousemove", str(x), str(y))
    time.sleep(0.05)


def relative(dx, dy):
    xdo("mousemove_relative", "--", str(dx), str(dy))
    time.sleep(0.05)
    return pointer()


def active_window():
    out = run("xprop", "-root", "_NET_ACTIVE_WINDOW", check=False)
    try:
        return int(out.split("#")[1].split(",")[0].strip(), 16)
    except (IndexError, ValueError):
        return 0


def geometry(win):
    """Client position in root coordinates, size, and whether it is viewable."""
    out = run("xwininfo", "-id", str(win), check=False)
    info = {}
    for line in out.splitlines():
        line = line.strip()
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height", "Map State"):
            if line.startswith(key + ":"):
                info[key] = line.split(":", 1)[1].strip()
    if not info:
        return None
    return dict(x=int(info["Absolute upper-left X"]), y=int(info["Absolute upper-left Y"]), w=int(info["Width"]),
                h=int(info["Height"]), viewable=info.get("Map State") == "IsViewable")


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


def confined_to(rect):
    """Pushes the pointer against all four edges by relative motion and
    returns the extreme positions reached: (left, top, right, bottom)."""
    l, t, r, b = rect
    cx, cy = (l + r) // 2, (t + b) // 2
    warp(cx, cy)
    x_min = relative(-2000, 0)[0]
    warp(cx, cy)
    x_max = relative(2000, 0)[0]
    warp(cx, cy)
    y_min = relative(0, -2000)[1]
    warp(cx, cy)
    y_max = relative(0, 2000)[1]
    return (x_min, y_min, x_max, y_max)


def moves_freely(rect):
    """True when relative motion from inside crosses the rectangle's right edge."""
    l, t, r, b = rect
    warp(r - 5, (t + b) // 2)
    return relative(60, 0)[0] > r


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

    def __init__(self, title, x, y, w, h):
        self.proc = subprocess.Popen([XHELPER, "window", title, str(x), str(y), str(w), str(h)], env=SESSION["env"],
                                     stdout=subprocess.PIPE, text=True)
        self.id = int(self.proc.stdout.readline())
        wait_for(lambda: "_NET_FRAME_EXTENTS(CARDINAL)" in run("xprop", "-id", str(self.id), check=False))
        wait_for(lambda: (geometry(self.id) or {}).get("viewable"))

    def activate(self):
        xdo("windowactivate", "--sync", str(self.id))
        wait_for(lambda: active_window() == self.id, 2)

    def move(self, x, y):
        xdo("windowmove", "--sync", str(self.id), str(x), str(y))

    def close(self):
        end_process(self.proc)


class Quorvelle:
    """One run of the real program with a home of its own."""

    def __init__(self, home, settings=None, expect_window=True, extra_env=None):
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
        self.proc = subprocess.Popen([PROGRAM], env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.main = None
        if expect_window:
            self.main = wait_for(self.find_main, 10)
            if not self.main:
                raise RuntimeError("the main window did not appear")
            wait_for(lambda: active_window() == self.main, 3)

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
        g = geometry(self.main)
        return bool(g and g["viewable"])

    def box(self):
        """The message box of this process, when one is up."""
        for w in self.windows():
            g = geometry(w)
            if w != self.main and g and g["viewable"] and g["w"] > 64:
                return w
        return None

    def focus(self, win):
        xdo("windowactivate", str(win), check=False)
        if not wait_for(lambda: active_window() == win, 2):
            xdo("windowfocus", str(win), check=False)
        time.sleep(0.1)

    def box_text(self, box):
        """What the box says (caption, text), through its Ctrl+C copy; tried
        again while the box is still taking the focus."""
        out = ""
        for _ in range(10):
            self.focus(box)
            xdo("key", "--clearmodifiers", "ctrl+c")
            time.sleep(0.2)
            out = run("xclip", "-o", "-selection", "clipboard", check=False, timeout=5)
            if out.startswith("---"):
                break
        lines = out.split("\n")
        return (lines[1], lines[3]) if len(lines) > 4 else ("", out)

    def dismiss(self, box):
        for _ in range(10):
            if not (geometry(box) or {}).get("viewable"):
                return
            self.focus(box)
            xdo("key", "Return")
            if wait_for(lambda: (geometry(box) or {}).get("viewable") is not True, 1):
                return

    def click(self, x, y):
        """A click in the main window's client area."""
        xdo("mousemove", "--window", str(self.main), str(x), str(y))
        time.sleep(0.05)
        xdo("click", "1")
        time.sleep(0.2)

    def tray_icon(self):
        out = xdo("search", "--pid", str(self.proc.pid), check=False)
        for w in (int(v) for v in out.split()):
            g = geometry(w)
            if w != self.main and g and g["viewable"] and g["w"] <= 64 and g["h"] <= 64 and g["y"] < 40:
                return w
        return None

    def client_height(self):
        return geometry(self.main)["h"]

    def exit_by_button(self):
        self.ShowMainWindow()
        self.click(192 + 40, 176 + 12)

    def ShowMainWindow(self):
        xdo("key", "ctrl+q")
        wait_for(self.main_visible, 3)

    def wait_exit(self, timeout=5):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def end(self):
        end_process(self.proc, signal.SIGKILL)
        self.proc.stdout.close()
        self.proc.stderr.close()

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
        self.started = []
        warp(SCREEN_W // 2, SCREEN_H // 2)

    def tearDown(self):
        for thing in reversed(self.started):
            if isinstance(thing, Quorvelle):
                thing.end()
            else:
                thing.close()
        # No barrier may outlive its program.
        self.assertTrue(moves_freely((0, 0, SCREEN_W - 100, SCREEN_H)), "pointer left trapped")

    def program(self, **kw):
        q = Quorvelle(self.home, **kw)
        self.started.append(q)
        return q

    def target(self, title="Target", x=100, y=100, w=400, h=300):
        t = TargetWindow(title, x, y, w, h)
        self.started.append(t)
        return t

    def lock_on(self, target, th=20, bw=3):
        """Ctrl+L with `target` in front; the clip the insets should give."""
        target.activate()
        xdo("key", "ctrl+l")
        time.sleep(0.35)
        return shrink(outer_rect(target.id), th, bw)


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
        q.click(16 + 40, 176 + 12)  # btnSetKey
        self.assertTrue(wait_for(lambda: q.client_height() == 305, 2))
        q.click(16 + 40, 176 + 12)
        self.assertTrue(wait_for(lambda: q.client_height() == 215, 2))

    def test_second_start_shows_the_box_and_leaves_one_window(self):
        q = self.program()
        other = self.target("Other")
        other.activate()
        second = Quorvelle(self.home, expect_window=False)
        self.started.append(second)
        box = wait_for(second.box, 10)
        self.assertTrue(box, "no already-running box")
        self.assertEqual(second.box_text(box), ("Quorvelle", "Quorvelle已经在运行！"))
        self.assertEqual(red_pixels(box), 0, "the already-running box has no icon")
        second.dismiss(box)
        self.assertEqual(second.wait_exit(10), 0, run("xwininfo", "-root", "-tree"))
        self.assertEqual(len([w for w in q.windows() if geometry(w)["viewable"]]), 1)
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
        q = self.program()
        t = self.target("Game & Co")
        clip = self.lock_on(t)
        l, top, r, b = clip
        self.assertEqual(confined_to(clip), (l, top, r - 1, b - 1))
        # An absolute move outside is brought back at once.
        xdo("mousemove", str(SCREEN_W - 10), str(SCREEN_H - 10))
        self.assertTrue(wait_for(lambda: pointer() == (r - 1, b - 1), 1), pointer())
        xdo("mousemove", "5", "5")
        self.assertTrue(wait_for(lambda: pointer() == (l, top), 1), pointer())
        # Ctrl+L again releases.
        xdo("key", "ctrl+l")
        time.sleep(0.2)
        self.assertTrue(moves_freely(clip))

    def test_lock_with_its_own_window_in_front(self):
        q = self.program()
        self.assertEqual(active_window(), q.main)
        xdo("key", "ctrl+l")
        time.sleep(0.35)
        clip = shrink(outer_rect(q.main))
        l, top, r, b = clip
        self.assertEqual(confined_to(clip), (l, top, r - 1, b - 1))
        xdo("key", "ctrl+l")
        time.sleep(0.2)
        self.assertTrue(moves_freely(clip))

    def test_invalid_inset_gives_the_error_box_and_no_clip(self):
        q = self.program(settings="[Option]\nTitleHeight=abc\n")
        t = self.target()
        t.activate()
        xdo("key", "ctrl+l")
        box = wait_for(q.box, 5)
        self.assertTrue(box, "no error box")
        self.assertEqual(q.box_text(box), ("Quorvelle", "'abc' is not a valid integer value."))
        self.assertGreater(red_pixels(box), 50, "no stop icon")
        # Hot keys go on under the box: Ctrl+L again fails again, in a second box.
        xdo("key", "ctrl+l")
        self.assertTrue(wait_for(lambda: len([w for w in q.windows() if w != q.main and
                                              (geometry(w) or {}).get("viewable")]) == 2, 3))
        # No clip was taken.
        self.assertTrue(moves_freely(shrink(outer_rect(t.id))))
        while q.box():
            q.dismiss(q.box())
        self.assertIsNone(q.proc.poll())

    def test_release_when_another_window_comes_in_front_and_back(self):
        q = self.program()
        t = self.target("Game", 100, 100, 400, 300)
        other = self.target("Other", 600, 400, 300, 200)
        clip = self.lock_on(t)
        time.sleep(1.4)  # settled
        other.activate()
        # Released within the release ticks (the first one, in fact).
        self.assertTrue(wait_for(lambda: moves_freely(clip), 11 * TICK + 0.3))
        time.sleep(1.4)  # the release count has run out
        t.activate()
        time.sleep(2 * TICK)
        l, top, r, b = clip
        self.assertEqual(confined_to(clip), (l, top, r - 1, b - 1))

    def test_settle_follows_early_moves_only(self):
        q = self.program()
        t = self.target("Game", 100, 100, 400, 300)
        old = self.lock_on(t)
        time.sleep(1.4)
        t.move(300, 200)  # after the settle: not followed
        time.sleep(0.5)
        l, top, r, b = old
        self.assertEqual(confined_to(old), (l, top, r - 1, b - 1))
        xdo("key", "ctrl+l")  # release
        time.sleep(0.2)
        t.move(100, 100)
        t.activate()
        xdo("key", "ctrl+l")
        time.sleep(0.25)
        t.move(250, 150)  # during the first ticks: followed
        time.sleep(1.0)
        new = shrink(outer_rect(t.id))
        self.assertNotEqual(new, old)
        l, top, r, b = new
        self.assertEqual(confined_to(new), (l, top, r - 1, b - 1))

    def test_exit_while_locked_leaves_the_pointer_free(self):
        q = self.program()
        t = self.target()
        clip = self.lock_on(t)
        self.assertFalse(moves_freely(clip))
        q.exit_by_button()
        self.assertEqual(q.wait_exit(), 0)
        self.assertTrue(moves_freely(clip))

    def test_kill_while_locked_leaves_the_pointer_free(self):
        q = self.program()
        t = self.target()
        clip = self.lock_on(t)
        self.assertFalse(moves_freely(clip))
        q.proc.send_signal(signal.SIGKILL)
        q.proc.wait(5)
        time.sleep(0.2)
        self.assertTrue(moves_freely(clip))


class ShowAndHide(ProgramTest):
    def test_minimize_hot_key_and_tray_bring_it_back(self):
        q = self.program()
        xdo("windowminimize", "--sync", str(q.main))
        self.assertTrue(wait_for(lambda: not q.main_visible(), 3), "minimize did not hide the window")
        clients = run("xprop", "-root", "_NET_CLIENT_LIST")
        self.assertNotIn(hex(q.main), clients, "a hidden window still has a taskbar entry")
        xdo("key", "ctrl+q")
        self.assertTrue(wait_for(q.main_visible, 3))
        self.assertTrue(wait_for(lambda: active_window() == q.main, 2))
        # From behind another window too.
        t = self.target("Cover", 300, 200, 500, 400)
        t.activate()
        xdo("key", "ctrl+q")
        self.assertTrue(wait_for(lambda: active_window() == q.main, 2))
        # The tray icon's left click.
        xdo("windowminimize", "--sync", str(q.main))
        self.assertTrue(wait_for(lambda: not q.main_visible(), 3))
        icon = wait_for(q.tray_icon, 5)
        self.assertTrue(icon, "no tray icon")
        xdo("mousemove", "--window", str(icon), "5", "5")
        xdo("click", "1")
        self.assertTrue(wait_for(q.main_visible, 3))
        self.assertTrue(wait_for(lambda: active_window() == q.main, 2))

    def test_tray_menu_show(self):
        q = self.program()
        xdo("windowminimize", "--sync", str(q.main))
        self.assertTrue(wait_for(lambda: not q.main_visible(), 3))
        icon = wait_for(q.tray_icon, 5)
        xdo("mousemove", "--window", str(icon), "5", "5")
        xdo("click", "3")
        time.sleep(0.5)
        self.assertFalse(q.main_visible(), "the right click alone shows nothing")
        xdo("key", "Down", "Return")  # 呼出
        self.assertTrue(wait_for(q.main_visible, 3))
        self.assertTrue(wait_for(lambda: active_window() == q.main, 2))

    def test_tray_menu_exit_writes_the_settings(self):
        q = self.program()
        self.assertFalse(os.path.exists(q.ini))
        icon = wait_for(q.tray_icon, 5)
        self.assertTrue(icon, "no tray icon")
        xdo("mousemove", "--window", str(icon), "5", "5")
        xdo("click", "3")
        time.sleep(0.5)
        xdo("key", "Down", "Down", "Return")  # 呼出, separator, 退出
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(q.settings(),
                         b"[HotKey]\nShowKey=Ctrl+Q\nLockKey=Ctrl+L\n[Option]\nTitleHeight=20\nBorderWidth=3\n")

    def test_edited_hot_key_takes_effect_and_is_kept(self):
        q = self.program()
        q.click(16 + 40, 176 + 12)  # open the settings
        wait_for(lambda: q.client_height() == 305, 2)
        q.click(128 + 70, 224 + 9)  # hkShow
        xdo("key", "k")  # no modifier: the rule makes it Ctrl+K
        time.sleep(0.2)
        xdo("windowminimize", "--sync", str(q.main))
        wait_for(lambda: not q.main_visible(), 3)
        xdo("key", "ctrl+q")  # no longer the show key
        time.sleep(0.4)
        self.assertFalse(q.main_visible())
        xdo("key", "ctrl+k")
        self.assertTrue(wait_for(q.main_visible, 3))
        q.click(192 + 40, 176 + 12)  # btnExit
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(ini_values(q.settings())[("hotkey", "showkey")], "Ctrl+K")


    def test_typed_alt_combination_kept_and_a_cleared_edit_releases_the_key(self):
        q = self.program()
        q.click(16 + 40, 176 + 12)
        wait_for(lambda: q.client_height() == 305, 2)
        q.click(128 + 70, 248 + 9)  # hkLock
        xdo("key", "alt+l")  # a modifier the rule allows: kept as typed
        time.sleep(0.2)
        q.click(128 + 70, 224 + 9)  # hkShow
        xdo("key", "BackSpace")  # no key: the show key is released
        time.sleep(0.2)
        t = self.target()
        t.activate()
        xdo("key", "ctrl+l")  # no longer the lock key
        time.sleep(0.35)
        self.assertTrue(moves_freely(shrink(outer_rect(t.id))))
        xdo("key", "alt+l")
        time.sleep(0.35)
        self.assertFalse(moves_freely(shrink(outer_rect(t.id))))
        xdo("key", "alt+l")
        time.sleep(0.2)
        xdo("key", "ctrl+q")  # released
        time.sleep(0.3)
        self.assertNotEqual(active_window(), q.main)
        q.focus(q.main)
        q.click(192 + 40, 176 + 12)  # btnExit
        self.assertEqual(q.wait_exit(), 0)
        values = ini_values(q.settings())
        self.assertEqual((values[("hotkey", "showkey")], values[("hotkey", "lockkey")]), ("", "Alt+L"))


class Settings(ProgramTest):
    def exit(self, q):
        q.click(192 + 40, 176 + 12)  # btnExit
        return q.wait_exit()

    def test_mixed_case_keys_and_extra_content_kept(self):
        original = (b"; written by hand\n[other]\nname=\xe4\xbd\xa0\xe5\xa5\xbd  \n\n[HOTKEY]\nshowKEY=ctrl+w\n"
                    b"Extra=1\n[option]\nTITLEHEIGHT=10\nbORDERwIDTH=1\n[Tail]\nx = y\n")
        q = self.program(settings=original)
        xdo("windowminimize", "--sync", str(q.main))
        wait_for(lambda: not q.main_visible(), 3)
        xdo("key", "ctrl+w")  # the show key read from the file
        self.assertTrue(wait_for(q.main_visible, 3))
        t = self.target()
        clip = self.lock_on(t, th=10, bw=1)
        l, top, r, b = clip
        self.assertEqual(confined_to(clip), (l, top, r - 1, b - 1))
        xdo("key", "ctrl+l")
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
            time.sleep(0.35)
            self.assertFalse(moves_freely(shrink(outer_rect(t.id))))
            xdo("key", key)
            time.sleep(0.2)
            t.close()
            self.started.remove(t)

        for show, lock, show_out, lock_out, working in cases:
            with self.subTest(show=show, lock=lock):
                home = tempfile.mkdtemp(prefix="home-", dir=SESSION["tmp"])
                q = Quorvelle(home, settings=f"[HotKey]\nShowKey={show}\nLockKey={lock}\n")
                self.started.append(q)
                if lock == "^q":
                    # Ctrl+Q is now the lock key: it locks onto the window in front.
                    lock_and_release(working)
                else:
                    # No show key; the lock key still works.
                    xdo("windowminimize", "--sync", str(q.main))
                    wait_for(lambda: not q.main_visible(), 3)
                    xdo("key", "ctrl+q")
                    time.sleep(0.3)
                    self.assertFalse(q.main_visible())
                    lock_and_release(working)
                    icon = wait_for(q.tray_icon, 5)
                    xdo("mousemove", "--window", str(icon), "5", "5")
                    xdo("click", "1")
                    wait_for(q.main_visible, 3)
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
                home = tempfile.mkdtemp(prefix="home-", dir=SESSION["tmp"])
                q = Quorvelle(home, settings=f"[HotKey]\nShowKey={text}\n")
                self.started.append(q)
                xdo("windowminimize", "--sync", str(q.main))
                self.assertTrue(wait_for(lambda: not q.main_visible(), 3))
                xdo("key", pressed)
                self.assertTrue(wait_for(q.main_visible, 3), f"{pressed} did not bring the window back")
                q.focus(q.main)
                self.assertEqual(self.exit(q), 0)
                self.assertEqual(ini_values(q.settings())[("hotkey", "showkey")], written)

    def test_read_only_file_gives_the_write_error_and_stays_untouched(self):
        original = b"[HotKey]\nShowKey=Ctrl+Q\n"
        q = self.program(settings=original)
        os.chmod(q.ini, 0o444)
        edit = (224 + 20, 272 + 10)  # edtBW: a changed value would be written
        q.click(16 + 40, 176 + 12)
        wait_for(lambda: q.client_height() == 305, 2)
        q.click(*edit)
        xdo("key", "End", "5")
        q.click(192 + 40, 176 + 12)  # btnExit
        box = wait_for(q.box, 5)
        self.assertTrue(box, "no write-error box")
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
        procs = [xvfb]
        try:
            env = dict(SESSION["env"], DISPLAY=display)
            home = tempfile.mkdtemp(prefix="home-", dir=SESSION["tmp"])
            os.makedirs(os.path.join(home, "run"), mode=0o700)
            ini = os.path.join(home, "config", "Quorvelle", "Quorvelle.ini")
            os.makedirs(os.path.dirname(ini))
            original = "; \u8bbe\u7f6e\r\n[HotKey]\r\nShowKey=\"Ctrl+W\"\r\n[Option]\r\nTitleHeight=25\r\n[Tail]\r\nx=1\r\n"
            with open(ini, "wb") as f:
                f.write(utf16(original))
            qenv = dict(env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                        XDG_RUNTIME_DIR=os.path.join(home, "run"))
            q = subprocess.Popen([PROGRAM], env=qenv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            procs.append(q)
            here = lambda *a: run(*a, env=env, check=False)
            main = wait_for(lambda: here("xdotool", "search", "--all", "--pid", str(q.pid), "--name",
                                         "^Quorvelle$").split(), 10)
            self.assertTrue(main, "the main window did not appear")
            win = main[0]
            wait_for(lambda: "IsViewable" in here("xwininfo", "-id", win), 5)
            # The settings area, then edtBW: "3" becomes "35".
            for x, y in ((16 + 40, 176 + 12), (224 + 20, 272 + 10)):
                here("xdotool", "mousemove", "--window", win, str(x), str(y), "click", "1")
                time.sleep(0.3)
            here("xdotool", "windowfocus", win)
            here("xdotool", "key", "--window", win, "End", "5")
            time.sleep(0.3)
            end_process(xvfb, signal.SIGKILL)
            self.assertEqual(wait_for(lambda: q.poll() is not None, 10), True, "still running without its X server")
            self.assertIn(b"The X11 connection broke", q.stderr.read())
            with open(ini, "rb") as f:
                written = f.read()
            self.assertEqual(written, utf16("; \u8bbe\u7f6e\r\n[HotKey]\r\nShowKey=\"Ctrl+W\"\r\nLockKey=Ctrl+L\r\n"
                                            "[Option]\r\nTitleHeight=25\r\nBorderWidth=35\r\n[Tail]\r\nx=1\r\n"))
            self.assertEqual([n for n in os.listdir(os.path.dirname(ini)) if n != "Quorvelle.ini"], [])
        finally:
            for p in reversed(procs):
                end_process(p, signal.SIGKILL)


class WithoutWindowManager(unittest.TestCase):
    """A bare X server of its own, no window manager: the foreground window is
    the input focus's top-level window, and windows have no frame."""

    def test_lock_follows_the_input_focus(self):
        xvfb, display = start_xvfb(800, 600)
        procs = [xvfb]
        try:
            env = dict(SESSION["env"], DISPLAY=display)
            home = tempfile.mkdtemp(prefix="home-", dir=SESSION["tmp"])
            os.makedirs(os.path.join(home, "run"), mode=0o700)
            qenv = dict(env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                        XDG_RUNTIME_DIR=os.path.join(home, "run"))
            q = subprocess.Popen([PROGRAM], env=qenv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            procs.append(q)
            helper = subprocess.Popen([XHELPER, "window", "Plain", "50", "60", "300", "200"], env=env,
                                      stdout=subprocess.PIPE, text=True)
            procs.append(helper)
            win = int(helper.stdout.readline())
            here = lambda *a: run(*a, env=env, check=False)
            wait_for(lambda: "IsViewable" in here("xwininfo", "-id", str(win)), 5)
            wait_for(lambda: here("xdotool", "search", "--all", "--pid", str(q.pid), "--name", "^Quorvelle$").strip(),
                     10)
            time.sleep(0.5)
            here("xdotool", "windowfocus", str(win))
            here("xdotool", "key", "ctrl+l")
            time.sleep(0.4)
            # No frame: the clip is the window itself shrunk by 3/23/3/3.
            for dx, dy, expect in ((-2000, 0, (53, None)), (2000, 0, (346, None)), (0, -2000, (None, 83)),
                                   (0, 2000, (None, 256))):
                here("xdotool", "mousemove", "200", "150")
                here("xdotool", "mousemove_relative", "--", str(dx), str(dy))
                x, y = (int(v) for v in here(XHELPER, "pointer").split())
                self.assertEqual((x if expect[0] is not None else None, y if expect[1] is not None else None), expect)
            self.assertIsNone(q.poll())
        finally:
            for p in reversed(procs):
                end_process(p, signal.SIGKILL)


class HotKeys(ProgramTest):
    def test_key_held_by_another_client_leaves_the_program_silent(self):
        rival = subprocess.Popen([XHELPER, "grab", "l", "ctrl"], env=SESSION["env"], stdout=subprocess.PIPE, text=True)
        self.started.append(type("Rival", (), {"close": lambda self_: end_process(rival)})())
        self.assertEqual(rival.stdout.readline().strip(), "grabbed")
        q = self.program()
        t = self.target()
        t.activate()
        xdo("key", "ctrl+l")  # goes to the rival
        time.sleep(0.4)
        self.assertTrue(moves_freely(shrink(outer_rect(t.id))))
        self.assertIsNone(q.box())
        self.assertIsNone(q.proc.poll())
        xdo("key", "ctrl+q")  # the other key works
        self.assertTrue(wait_for(lambda: active_window() == q.main, 3))

    def test_keys_grabbed_again_after_a_keymap_change(self):
        q = self.program()
        t = self.target()
        t.activate()
        # xdotool types a key symbol the keymap lacks by mapping it onto a
        # spare key code for the moment: two keymap changes.
        xdo("key", "ssharp")
        time.sleep(0.3)
        xdo("key", "ctrl+l")
        time.sleep(0.35)
        self.assertFalse(moves_freely(shrink(outer_rect(t.id))))
        xdo("key", "ctrl+l")
        time.sleep(0.2)
        self.assertIsNone(q.proc.poll())

    def test_lock_modifiers_do_not_matter(self):
        q = self.program()
        t = self.target()
        t.activate()
        xdo("key", "Num_Lock")
        try:
            xdo("key", "ctrl+l")
            time.sleep(0.35)
            self.assertFalse(moves_freely(shrink(outer_rect(t.id))))
            xdo("key", "ctrl+l")
            time.sleep(0.2)
        finally:
            xdo("key", "Num_Lock")
        self.assertTrue(moves_freely(shrink(outer_rect(t.id))))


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


def hide(q):
    xdo("windowminimize", "--sync", str(q.main))
    return wait_for(lambda: not q.main_visible(), 3)


class KeyLog(TargetWindow):
    """A target window that tells which key presses reach it."""

    def __init__(self, title="Typing", x=100, y=100, w=400, h=300):
        self.proc = subprocess.Popen([XHELPER, "keylog", title, str(x), str(y), str(w), str(h)], env=SESSION["env"],
                                     stdout=subprocess.PIPE)
        self.id = int(self.proc.stdout.readline())
        os.set_blocking(self.proc.stdout.fileno(), False)
        self.text = b""
        wait_for(lambda: "_NET_FRAME_EXTENTS(CARDINAL)" in run("xprop", "-id", str(self.id), check=False))
        wait_for(lambda: (geometry(self.id) or {}).get("viewable"))

    def presses(self):
        """(key code, state) of every key press so far."""
        try:
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            self.text += chunk or b""
        except BlockingIOError:
            pass
        return [tuple(int(v) for v in line.split()[1:3]) for line in self.text.decode().splitlines()
                if line.startswith("key ")]

    def got(self, key, mods=CONTROL, timeout=3):
        """Whether the key with at least `mods` reached the window within the time."""
        return wait_for(lambda: any(k == KEYCODES[key] and s & mods == mods for k, s in self.presses()), timeout)

    def close(self):
        end_process(self.proc)
        self.proc.stdout.close()


class KeyboardLayouts(ProgramTest):
    """Hot keys mean one key of the active layout, as on Windows; layouts
    without Latin letters keep the Latin keys at their places."""

    def tearDown(self):
        set_layout("-layout", "us", "-option", "")
        super().tearDown()

    def keylog(self):
        log = KeyLog()
        self.started.append(log)
        return log

    def shows(self, q, log, key):
        hide(q)
        log.activate()
        tap("LCTL+" + key)
        return wait_for(q.main_visible, 3)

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
        q.click(16 + 40, 176 + 12)
        wait_for(lambda: q.client_height() == 305, 2)
        q.click(128 + 70, 224 + 9)  # hkShow
        tap("LCTL+AD01")
        self.assertTrue(self.shows(q, log, "AD01"), "Ctrl+A typed in French is not the show key")
        q.focus(q.main)
        q.click(192 + 40, 176 + 12)  # btnExit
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
        self.assertTrue(wait_for(lambda: not moves_freely(clip), 3), "Ctrl+Z did not lock")
        tap("LCTL+AB01")
        self.assertTrue(wait_for(lambda: moves_freely(clip), 3))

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
                home = tempfile.mkdtemp(prefix="home-", dir=SESSION["tmp"])
                q = Quorvelle(home)
                self.started.append(q)
                log = self.keylog()
                clip = shrink(outer_rect(log.id))
                log.activate()
                tap("LCTL+AC09")  # Ctrl+L
                self.assertTrue(wait_for(lambda: not moves_freely(clip), 3), "Ctrl+L did not lock")
                tap("LCTL+AC09")
                self.assertTrue(wait_for(lambda: moves_freely(clip), 3))
                self.assertTrue(self.shows(q, log, "AD01"), "Ctrl+Q did not show the window")
                if layout == "ru,us":
                    # Ctrl+K typed in the lock edit is recorded as Ctrl+K.
                    q.focus(q.main)
                    q.click(16 + 40, 176 + 12)
                    wait_for(lambda: q.client_height() == 305, 2)
                    q.click(128 + 70, 248 + 9)  # hkLock
                    tap("LCTL+AC08")
                    log.activate()
                    tap("LCTL+AC08")
                    self.assertTrue(wait_for(lambda: not moves_freely(clip), 3), "Ctrl+K did not lock")
                    tap("LCTL+AC08")
                    self.assertTrue(wait_for(lambda: moves_freely(clip), 3))
                    q.focus(q.main)
                    q.click(192 + 40, 176 + 12)  # btnExit
                    self.assertEqual(q.wait_exit(), 0)
                    self.assertEqual(ini_values(q.settings())[("hotkey", "lockkey")], "Ctrl+K")
                q.end()
                self.started.remove(q)
                log.close()
                self.started.remove(log)

    def test_alt_hot_key_with_meta_on_the_windows_keys(self):
        set_layout("-layout", "us", "-option", "altwin:meta_win")
        self.program(settings="[HotKey]\nLockKey=Alt+L\n")
        log = self.keylog()
        clip = shrink(outer_rect(log.id))
        log.activate()
        tap("LALT+AC09")
        self.assertTrue(wait_for(lambda: not moves_freely(clip), 3), "Alt+L did not lock")
        tap("LALT+AC09")
        self.assertTrue(wait_for(lambda: moves_freely(clip), 3))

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
        self.assertTrue(moves_freely(clip))
        tap("LCTL+AC09")
        self.assertTrue(wait_for(lambda: not moves_freely(clip), 3))
        tap("LCTL+AC09")
        self.assertTrue(wait_for(lambda: moves_freely(clip), 3))


class Editing(ProgramTest):
    def test_a_modifier_alone_leaves_the_key_held(self):
        q = self.program()
        q.click(16 + 40, 176 + 12)
        wait_for(lambda: q.client_height() == 305, 2)
        q.click(128 + 70, 224 + 9)  # hkShow
        tap("LCTL")
        tap("LFSH+LCTL")
        self.assertTrue(hide(q))
        tap("LCTL+AD01")  # still Ctrl+Q
        self.assertTrue(wait_for(q.main_visible, 3), "the show key was cleared")
        q.focus(q.main)
        q.click(192 + 40, 176 + 12)  # btnExit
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
        wait_for(lambda: "= 2" in run("xprop", "-root", "_NET_NUMBER_OF_DESKTOPS"), 3)
        q = self.program()
        self.assertEqual(desktop_of(q.main), 0)
        xdo("set_desktop", "1")
        self.assertTrue(wait_for(lambda: current_desktop() == 1 and not q.main_visible(), 3))
        tap("LCTL+AD01")
        self.assertTrue(wait_for(lambda: active_window() == q.main, 3), "not brought to this desktop")
        self.assertEqual((current_desktop(), desktop_of(q.main)), (1, 1))
        self.assertTrue(q.main_visible())


class TrayRelease(ProgramTest):
    def menu_open(self, q, icon):
        out = xdo("search", "--pid", str(q.proc.pid), check=False)
        for w in (int(v) for v in out.split()):
            g = geometry(w)
            if w not in (q.main, icon) and g and g["viewable"] and g["w"] > 30:
                return True
        return False

    def test_icon_acts_when_the_button_is_released_over_it(self):
        q = self.program()
        self.assertTrue(hide(q))
        icon = wait_for(q.tray_icon, 5)
        self.assertTrue(icon, "no tray icon")
        xdo("mousemove", "--window", str(icon), "5", "5")
        xdo("mousedown", "1")
        self.assertFalse(wait_for(q.main_visible, 0.7), "the press alone showed the window")
        xdo("mouseup", "1")
        self.assertTrue(wait_for(q.main_visible, 3))
        # Pressed on the icon and released elsewhere: given up.
        self.assertTrue(hide(q))
        xdo("mousemove", "--window", str(icon), "5", "5")
        xdo("mousedown", "1")
        xdo("mousemove", str(SCREEN_W // 2), str(SCREEN_H // 2))
        xdo("mouseup", "1")
        self.assertFalse(wait_for(q.main_visible, 0.7), "a click given up showed the window")
        # The right button opens the menu on release too.
        xdo("mousemove", "--window", str(icon), "5", "5")
        xdo("mousedown", "3")
        self.assertFalse(wait_for(lambda: self.menu_open(q, icon), 0.7), "the press alone opened the menu")
        xdo("mouseup", "3")
        self.assertTrue(wait_for(lambda: self.menu_open(q, icon), 3))
        xdo("key", "Escape")
        self.assertTrue(wait_for(lambda: not self.menu_open(q, icon), 3))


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
