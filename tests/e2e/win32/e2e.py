#!/usr/bin/env python3
"""End-to-end tests of quorvelle.exe under Wine.

Everything runs on an Xvfb of this run's own (started with -displayfd), with
openbox as window manager and a Wine prefix inside the build folder. The
program is driven from outside: keys through xdotool, questions through the
probe (qv_probe.exe) from inside the same prefix. Only the processes started
here are ended, by their id; the prefix's wineserver is ours alone.

    e2e.py BUILD_DIR [NAME...]       run the suite (or the named classes/tests)
    e2e.py BUILD_DIR --shots DIR     only save the window at both heights
    e2e.py BUILD_DIR --measure       start-up time and memory beside a bare program
    e2e.py BUILD_DIR --lock-figures  the delay from a foreground change to the clip following
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xserver import start_xvfb, wait_for  # noqa: E402

SCREEN = (1024, 768)
# Wine has no SimSun; the prefix names a face that has both Chinese and Latin.
FACE = "WenQuanYi Zen Hei Sharp"
TOOL_TIMEOUT = 20  # seconds for any X tool: a hung one fails its step, not the run
TITLE = "Quorvelle"
FORM = "TfrmMain"
APPWIN = "QuorvelleApp"


def poll(fn, timeout=10.0, interval=0.2):
    """fn's first truthy result within timeout, else the last result."""
    return wait_for(fn, timeout, interval)


class Session:
    """The display, window manager and Wine prefix of one run."""

    def __init__(self, build_dir):
        self.build = os.path.abspath(build_dir)
        self.exe = os.path.join(self.build, "quorvelle.exe")
        self.helpers = os.path.join(self.build, "e2e-win32")
        self.root = os.path.join(self.helpers, "run")
        self.procs = []
        self.shots = os.path.join(self.root, "shots")

    # --- processes -------------------------------------------------------
    def spawn(self, args, **kw):
        p = subprocess.Popen(args, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)
        self.procs.append(p)
        return p

    def end(self, p, timeout=5):
        if p.poll() is None:
            p.send_signal(signal.SIGTERM)
            try:
                p.wait(timeout)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        if p in self.procs:
            self.procs.remove(p)

    def start(self):
        if os.path.exists(self.root):
            shutil.rmtree(self.root)
        os.makedirs(self.shots)
        self.xvfb, display = start_xvfb(*SCREEN)
        self.env = dict(os.environ)
        for var in ("WAYLAND_DISPLAY", "XAUTHORITY"):
            self.env.pop(var, None)
        self.env.update({
            "DISPLAY": display,
            "WINEPREFIX": os.path.join(self.root, "prefix"),
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            # A code page other than the Chinese one: the window must still
            # show its texts right.
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
        })
        self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.run(["wineboot", "-i"], timeout=180)
        self.replace_simsun(FACE)
        self.run(["wineserver", "-w"], timeout=60)

    def replace_simsun(self, face):
        """The face that programs started from now on get for SimSun."""
        for name in ("SimSun", "宋体"):
            self.run(["wine", "reg", "add", r"HKCU\Software\Wine\Fonts\Replacements", "/v", name, "/t", "REG_SZ",
                      "/d", face, "/f"])

    def stop(self):
        for p in list(self.procs):
            self.end(p)
        if hasattr(self, "env"):
            subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            subprocess.run(["wineserver", "-w"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=30)
        for p in (getattr(self, "wm", None), getattr(self, "xvfb", None)):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()

    def run(self, args, timeout=60):
        # Into a file, not a pipe: a program the probe starts inherits the
        # output and would keep a pipe open.
        with tempfile.TemporaryFile() as out:
            subprocess.run(args, env=self.env, stdout=out, stderr=subprocess.DEVNULL, timeout=timeout)
            out.seek(0)
            return out.read().decode("utf-8", "replace")

    # --- looking from inside ---------------------------------------------
    def probe(self, *args):
        return self.run(["wine", os.path.join(self.helpers, "qv_probe.exe")] + list(args)).strip()

    def windows(self, cls):
        out = []
        for line in self.probe("windows", cls).splitlines():
            hwnd, visible, iconic, enabled, rect, client, title = line.split("|", 6)
            out.append({"hwnd": hwnd, "visible": visible == "1", "iconic": iconic == "1", "enabled": enabled == "1",
                        "rect": tuple(int(v) for v in rect.split()),
                        "client": tuple(int(v) for v in client.split()), "title": title})
        return out

    def window(self, cls):
        found = self.windows(cls)
        return found[0] if found else None

    def children(self, cls):
        out = []
        for line in self.probe("children", cls).splitlines():
            kind, rect, text = line.split("|", 2)
            out.append((kind, tuple(int(v) for v in rect.split()), text))
        return out

    def screen_rect(self, cls, text):
        """Where the child TEXT of the window of class cls is on the screen."""
        return tuple(int(v) for v in self.probe("rect", cls, text).split())

    def clip(self):
        return tuple(int(v) for v in self.probe("clip").split())

    def screen(self):
        return tuple(int(v) for v in self.probe("screen").split())

    def box(self, caption=TITLE, timeout_ms=8000, press=True):
        """The description of a message box, answered with OK, or None."""
        out = self.probe("press-box" if press else "box", caption, str(timeout_ms))
        if not out.startswith("text="):
            return None
        return dict(field.split("=", 1) for field in out.split("|"))

    def foreground(self):
        return self.probe("foreground").split("|")[0]

    def winpath(self, path):
        return self.run(["winepath", "-w", path]).strip()

    # --- the X side -------------------------------------------------------
    def tool(self, args):
        """An X tool's output; empty when it fails or does not end in time."""
        try:
            return subprocess.run(args, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  timeout=TOOL_TIMEOUT).stdout.decode()
        except subprocess.TimeoutExpired:
            return ""

    def xdo(self, *args):
        return self.tool(["xdotool"] + list(args)).strip()

    def pointer(self):
        fields = dict(line.split("=", 1) for line in self.xdo("getmouselocation", "--shell").splitlines() if "=" in line)
        return int(fields.get("X", -1)), int(fields.get("Y", -1))

    def geometry(self, xid):
        """(x, y, width, height, viewable) of an X window, on the screen."""
        info = self.tool(["xwininfo", "-id", xid])
        field = lambda name: int(info.split(name + ":")[1].split()[0]) if name + ":" in info else 0
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"),
                "IsViewable" in info)

    def xid(self, cls, title=None, timeout=0):
        """The X window Wine made for a window of that class (and title),
        waited for up to `timeout` seconds: Wine makes it after the window."""
        def find():
            out = self.probe("xid", cls, *([title] if title else []))
            return out if out.isdigit() else None
        return poll(find, timeout) if timeout else find()

    def click_at(self, x, y, button=1):
        self.xdo("mousemove", str(x), str(y))
        # The click lands where the pointer is.
        poll(lambda: self.pointer() == (x, y), 3, 0.05)
        self.xdo("click", str(button))

    def shoot(self, xid, path, frame=False):
        subprocess.run(["import"] + (["-frame"] if frame else []) + ["-window", xid, path], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=TOOL_TIMEOUT)

    def ink_columns(self, rect):
        """The first and last column (from 0) of the screen rectangle that
        hold a dark pixel, or None when it is blank."""
        left, top, right, bottom = rect
        shot = os.path.join(self.root, "ink.png")
        self.shoot("root", shot)
        out = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top),
                              "+repage", "-colorspace", "Gray", "-threshold", "50%", "-negate", "-scale",
                              "%dx1!" % (right - left), "-depth", "8", "txt:-"],
                             capture_output=True, text=True, timeout=TOOL_TIMEOUT).stdout
        inked = [int(line.split(",")[0]) for line in out.splitlines()[1:] if "gray(0)" not in line]
        return (min(inked), max(inked)) if inked else None


S = None  # the session, for all tests


class App:
    """One copy of quorvelle.exe in a folder of its own, with its settings."""

    def __init__(self, name, ini=None):
        self.dir = os.path.join(S.root, "apps", name)
        os.makedirs(self.dir, exist_ok=True)
        self.exe = os.path.join(self.dir, "quorvelle.exe")
        shutil.copy(S.exe, self.exe)
        self.ini_path = os.path.join(self.dir, "Quorvelle.ini")
        if ini is not None:
            with open(self.ini_path, "wb") as f:
                f.write(ini)
        self.proc = None
        self.winpid = None

    def start(self, minimized=False, wait=True):
        # Started from another folder: the settings must still be found
        # beside the exe.
        if minimized:
            # The probe starts it with SW_SHOWMINNOACTIVE, as a shortcut set
            # to "minimized" would.
            self.winpid = S.probe("launch-min", S.winpath(self.exe))
            self.proc = None
            if wait:
                poll(lambda: S.window(FORM), 10)
        else:
            self.proc = S.spawn(["wine", self.exe], cwd=S.root)
            if wait:
                assert poll(lambda: (S.window(FORM) or {}).get("visible"), 15), "no main window"
        return self

    def running(self):
        return bool(S.windows(FORM))

    def wait_gone(self, timeout=10):
        ok = poll(lambda: not self.running(), timeout)
        if self.proc:
            try:
                self.proc.wait(timeout)
            except subprocess.TimeoutExpired:
                return False
            S.procs.remove(self.proc)
            self.proc = None
        return ok

    def press(self, caption):
        """A real click on the form's button of that caption."""
        x, y = S.probe("where", FORM, caption).split()
        S.click_at(int(x), int(y))

    def exit(self):
        self.press("退出")
        return self.wait_gone()

    def kill(self):
        """Ends this copy if it still runs (by id), whatever a test left;
        every test's cleanup."""
        if self.proc:
            S.end(self.proc)
            self.proc = None
        if self.winpid:
            S.probe("kill", self.winpid)
            self.winpid = None
        poll(lambda: not self.running(), 5)

    def ini(self):
        with open(self.ini_path, "rb") as f:
            return f.read()

    def label(self, x, y):
        """The text of the form's child at (x, y) in 96-dpi client pixels."""
        for kind, rect, text in S.children(FORM):
            if rect[0] == x and rect[1] == y:
                return text
        return None


class TestWindow:
    """A small Wine window of the tests, to lock onto and to send keys to."""

    def __init__(self, title, x=200, y=150, w=400, h=300, cleanup=None, exe=None):
        """cleanup, when given, takes the window's end at once, before the
        wait for it to show. exe: the test window's program under another
        name (a copy), for the programs the auto-lock lists."""
        self.title = title
        self.proc = S.spawn(["wine", exe or os.path.join(S.helpers, "qv_testwin.exe"), title, str(x), str(y), str(w),
                             str(h)])
        if cleanup:
            cleanup(self.close)
        self.xid = poll(lambda: S.xid("QvTestWin", title), 10)
        assert self.xid, "test window did not appear"

    def activate(self):
        def front():
            S.xdo("windowactivate", "--sync", self.xid)
            return S.foreground() == "QvTestWin"
        assert poll(front, 10, 0.5), "test window not in front"

    def rect(self):
        for w in S.windows("QvTestWin"):
            if w["title"] == self.title:
                return w["rect"]
        return None

    def key(self, combo, until, timeout=8):
        """Sends combo to this window until `until()` holds: Wine may drop
        the first key after a change of focus."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            S.xdo("key", "--window", self.xid, combo)
            if poll(until, 2.5, 0.2):
                return True
        return False

    def close(self):
        S.end(self.proc)

    def client(self):
        """Its client area in screen pixels."""
        return tuple(int(v) for v in S.probe("client-rect", "QvTestWin", self.title).split())


def program_named(name):
    """The test window's program copied under `name`, as a game's .exe."""
    folder = os.path.join(S.root, "programs")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name)
    shutil.copy(os.path.join(S.helpers, "qv_testwin.exe"), path)
    return path


def clip_changes(ms, during):
    """The clips a watcher sees for `ms` milliseconds while `during()` runs:
    [(time in ms, rect)], each change once."""
    watcher = subprocess.Popen(["wine", os.path.join(S.helpers, "qv_probe.exe"), "clip-watch", str(ms)], env=S.env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    S.procs.append(watcher)
    try:
        lines = [watcher.stdout.readline()]  # it is looking
        during()
        lines += watcher.communicate(timeout=60)[0].splitlines()
    finally:
        S.end(watcher)
    changes = []
    for line in lines:
        fields = line.split()
        if len(fields) == 5:
            changes.append((float(fields[0]), tuple(int(v) for v in fields[1:])))
    return changes


def heal_time(want, free):
    """Takes the clip away from another process; milliseconds until `want`
    was back, None if it never came back. The watcher may miss a heal faster
    than its look; then it is tried again."""
    for _ in range(3):
        seen = clip_changes(1500, lambda: S.probe("unclip"))
        freed = [t for t, rect in seen if rect == free]
        if freed:
            back = [t for t, rect in seen if rect == want and t > freed[0]]
            return back[0] - freed[0] if back else None
    return None


def shrunk(rect, border=3, title=20):
    left, top, right, bottom = rect
    return (left + border, top + border + title, right - border, bottom - border)


class Case(unittest.TestCase):
    """A test of the suite. What it starts through app() and wine_window()
    is ended when it ends, passed or failed, the last started first; other
    undoing goes to addCleanup the same way."""

    def app(self, name, ini=None):
        """A copy of quorvelle.exe of this test's own, not yet started."""
        app = App(name, ini)
        self.addCleanup(app.kill)
        return app

    def wine_window(self, title, x=200, y=150, w=400, h=300, exe=None):
        """A Wine window of the tests, shown."""
        return TestWindow(title, x, y, w, h, cleanup=self.addCleanup, exe=exe)


# --------------------------------------------------------------------------
class T01StartAndWindow(Case):
    def test_window_layout_texts_and_heights(self):
        app = self.app("layout").start()
        form = S.window(FORM)
        self.assertEqual(form["title"], TITLE)
        self.assertEqual(form["client"], (289, 215))
        # Centred on the screen.
        left, top, right, bottom = form["rect"]
        self.assertLessEqual(abs((left + right) - SCREEN[0]), 2, form["rect"])
        self.assertLessEqual(abs((top + bottom) - SCREEN[1]), 2, form["rect"])
        kids = S.children(FORM)
        got = {(rect, text) for _, rect, text in kids}
        expected = [
            ((192, 176, 273, 201), "退出"), ((8, 8, 273, 137), ""), ((8, 16, 257, 41), "Quorvelle v0.2"),
            ((8, 40, 257, 97), "pnlShow"), ((168, 96, 257, 108), "Author: Ombrelin"),
            ((168, 112, 257, 124), "qv@example.org"), ((16, 176, 97, 201), "设置"),
            ((16, 152, 94, 164), "当前锁定窗口:"), ((16, 227, 118, 239), "呼出本窗口快捷键:"),
            ((128, 224, 273, 243), ""), ((16, 251, 112, 263), "锁定/解锁快键键:"), ((128, 248, 273, 267), ""),
            ((16, 276, 82, 288), "标题栏高度:"), ((88, 272, 137, 292), "20"), ((160, 276, 214, 288), "边框宽度:"),
            ((224, 272, 273, 292), "3"),
        ]
        for item in expected:
            self.assertIn(item, got)
        classes = [kind for kind, _, _ in kids]
        self.assertEqual(classes.count("msctls_hotkey32"), 2)
        self.assertEqual(app.label(96, 152), "无")
        self.assertEqual([int(c) for c in S.probe("hotkeys", FORM).split()], [0x251, 0x24C])  # Ctrl+Q, Ctrl+L
        # No taskbar button of its own: the form is owned; the zero-size
        # application window carries the button.
        appwin = S.window(APPWIN)
        self.assertEqual(appwin["title"], TITLE)
        self.assertEqual(appwin["rect"][2] - appwin["rect"][0], 0)
        xid = S.xid(FORM, timeout=10)
        S.shoot(xid, os.path.join(S.shots, "win32-215.png"), frame=True)
        app.press("设置")
        self.assertTrue(poll(lambda: S.window(FORM)["client"] == (289, 305), 5))
        S.shoot(xid, os.path.join(S.shots, "win32-305.png"), frame=True)
        app.press("设置")
        self.assertTrue(poll(lambda: S.window(FORM)["client"] == (289, 215), 5))

    def test_second_start_shows_box_and_leaves_one_window(self):
        app = self.app("single").start()
        before = S.window(FORM)
        second = S.spawn(["wine", app.exe])
        box = S.box()
        self.assertIsNotNone(box, "no already-running box")
        self.assertEqual(box["text"], "Quorvelle已经在运行！")
        second.wait(10)
        S.procs.remove(second)
        # Hidden, the first stays hidden: it is neither shown nor brought
        # to the front by a second start.
        S.probe("minimize", FORM)
        self.assertTrue(poll(lambda: not S.window(FORM)["visible"], 5))
        second = S.spawn(["wine", app.exe])
        box = S.box()
        self.assertIsNotNone(box, "no already-running box")
        self.assertEqual(box["text"], "Quorvelle已经在运行！")
        self.assertEqual(box["icon"], "no")
        self.assertEqual(box["buttons"], "OK")
        second.wait(10)
        S.procs.remove(second)
        forms = S.windows(FORM)
        self.assertEqual(len(forms), 1)
        self.assertEqual(forms[0]["rect"], before["rect"])
        self.assertFalse(forms[0]["visible"])
        self.assertFalse(S.window(APPWIN)["visible"])

    def test_started_minimized_shows_only_the_tray_icon(self):
        app = self.app("minimized")
        # Ended through its menu, as a user would; killed if that fails.
        self.addCleanup(close_by_tray_menu, app)
        app.start(minimized=True)
        # Minimized and hidden is where the start ends; the form never shows.
        appwin = lambda: S.window(APPWIN) or {}
        self.assertTrue(poll(lambda: appwin().get("iconic") and not appwin()["visible"], 10), appwin())
        self.assertFalse(S.window(FORM)["visible"])
        self.assertTrue(poll(tray_has_icon, 5), "no tray icon shown")
        click_tray_icon(1)
        self.assertTrue(poll(lambda: S.window(FORM)["visible"], 8), "tray click did not show the window")
        self.assertEqual(S.window(FORM)["client"], (289, 215))


def tray_icon_point():
    xid = S.xid("", "Wine System Tray")
    if not xid:
        return None
    x, y, _, _, _ = S.geometry(xid)
    # The first icon sits at the left of the tray window's client area.
    return x + 10, y + 10


def tray_has_icon():
    """Whether Wine's own tray window shows an icon in its first place."""
    xid = S.xid("", "Wine System Tray")
    if not xid or not S.geometry(xid)[4]:
        return False
    shot = os.path.join(S.root, "tray.png")
    S.shoot(xid, shot)
    mean = subprocess.run(["convert", shot, "-crop", "16x16+2+2", "-colorspace", "Gray", "-format", "%[fx:mean]",
                           "info:"], capture_output=True, text=True).stdout
    return float(mean or 1) < 0.95  # an empty place is white


def click_tray_icon(button):
    x, y = tray_icon_point()
    S.click_at(x, y, button)


def open_tray_menu():
    def menu():
        click_tray_icon(3)
        return poll(lambda: [w for w in S.windows("#32768") if w["visible"]], 2)
    found = poll(menu, 8, 0.5)
    return found[0] if found else None


def close_by_tray_menu(app):
    menu = open_tray_menu()
    if menu:
        left, top, right, bottom = menu["rect"]
        # "退出" is the last item, under the separator.
        S.click_at(left + 20, bottom - 10)
    ok = app.wait_gone()
    if not ok:
        app.kill()
    return ok


class T02Lock(Case):
    def test_lock_release_and_exit_while_locked(self):
        app = self.app("lock").start()
        target = self.wine_window("QvLockTarget", 200, 150, 400, 300)
        screen = S.screen()
        self.assertEqual(S.clip(), screen)
        target.activate()
        rect = target.rect()
        want = shrunk(rect)
        self.assertTrue(target.key("ctrl+l", lambda: S.clip() == want), "clip %s, want %s" % (S.clip(), want))
        self.assertEqual(app.label(96, 152), "QvLockTarget")
        # Ctrl+L again: released to the whole screen.
        self.assertTrue(target.key("ctrl+l", lambda: S.clip() == screen), "clip %s" % (S.clip(),))
        self.assertEqual(app.label(96, 152), "无")
        # Locked again, then the program ends (through the system
        # menu's Close: the cursor cannot reach the button): the cursor is free.
        self.assertTrue(target.key("ctrl+l", lambda: S.clip() == want))
        S.probe("close", FORM)
        self.assertTrue(app.wait_gone(), "did not exit")
        self.assertEqual(S.clip(), screen)

    def lock_on(self, target):
        """Ctrl+L with `target` in front; the clip the insets give."""
        target.activate()
        want = shrunk(target.rect())
        self.assertTrue(target.key("ctrl+l", lambda: S.clip() == want), "clip %s, want %s" % (S.clip(), want))
        return want

    def test_switching_away_frees_at_once_and_back_clips_at_once(self):
        app = App("switch").start()
        target = TestWindow("QvSwitchTarget", 200, 150, 400, 300)
        other = TestWindow("QvSwitchOther", 650, 420, 300, 200)
        try:
            screen = S.screen()
            want = self.lock_on(target)
            # Within the first second of the lock, where counting ticks left
            # the cursor trapped in the window behind.
            S.xdo("windowactivate", "--sync", other.xid)
            self.assertTrue(poll(lambda: S.clip() == screen, 3, 0.05), "still clipped: %s" % (S.clip(),))
            S.xdo("windowactivate", "--sync", target.xid)
            self.assertTrue(poll(lambda: S.clip() == want, 3, 0.05), "not clipped again: %s" % (S.clip(),))
            # Away and quickly back after the first second, where counting
            # ticks lost the lock.
            time.sleep(1.2)  # the scenario's time, not a wait for an effect
            S.xdo("windowactivate", "--sync", other.xid)
            self.assertTrue(poll(lambda: S.clip() == screen, 3, 0.05), "still clipped: %s" % (S.clip(),))
            S.xdo("windowactivate", "--sync", target.xid)
            self.assertTrue(poll(lambda: S.clip() == want, 3, 0.05), "not clipped again: %s" % (S.clip(),))
        finally:
            app.kill()
            other.close()
            target.close()

    def test_clip_follows_the_window_moved_and_resized_late(self):
        app = App("follow").start()
        target = TestWindow("QvFollowTarget", 200, 150, 400, 300)
        try:
            before = self.lock_on(target)
            placed = target.rect()
            time.sleep(2)  # long after the lock, where counting ticks no longer followed
            self.assertEqual(S.probe("move", "QvTestWin", "QvFollowTarget", "300", "200", "460", "340"), "")
            self.assertTrue(poll(lambda: target.rect() != placed, 3), "the window did not move")
            self.assertTrue(poll(lambda: S.clip() == shrunk(target.rect()), 3, 0.05),
                            "clip %s, window %s" % (S.clip(), target.rect()))
            self.assertNotEqual(S.clip(), before)
        finally:
            app.kill()
            target.close()

    def test_clip_taken_away_by_another_program_comes_back_within_a_tick(self):
        app = App("heal").start()
        target = TestWindow("QvHealTarget", 200, 150, 400, 300)
        try:
            want = self.lock_on(target)
            ms = heal_time(want, S.screen())
            self.assertIsNotNone(ms, "the clip did not come back")
            # A deadline, not a measure: without the heal it never comes back.
            self.assertLess(ms, 1000)
            self.assertEqual(S.clip(), want)
        finally:
            app.kill()
            target.close()

    def test_a_stricter_clip_of_the_window_itself_stays(self):
        app = App("stricter").start()
        target = TestWindow("QvStricterTarget", 200, 150, 400, 300)
        try:
            self.lock_on(target)
            left, top, right, bottom = target.rect()
            own = (left + 40, top + 40, right - 40, bottom - 40)
            self.assertEqual(S.probe("own-clip", "QvStricterTarget", "40"), "")
            self.assertTrue(poll(lambda: S.clip() == own, 3, 0.05), "clip %s" % (S.clip(),))
            # Six ticks and more: nothing but the window's own clip is seen.
            self.assertEqual([rect for _, rect in clip_changes(700, lambda: None)], [own])
        finally:
            app.kill()
            target.close()

    def test_closing_the_locked_window_ends_the_lock(self):
        app = App("closed").start()
        target = TestWindow("QvClosedTarget", 200, 150, 400, 300)
        try:
            screen = S.screen()
            self.lock_on(target)
            self.assertEqual(app.label(96, 152), "QvClosedTarget")
            S.probe("close", "QvTestWin")
            self.assertTrue(poll(lambda: app.label(96, 152) == "无", 5), "label %s" % app.label(96, 152))
            self.assertEqual(S.clip(), screen)
        finally:
            app.kill()
            target.close()

    def test_titles_show_in_unicode_with_ampersand_prefix(self):
        app = self.app("titles").start()
        target = self.wine_window("测试&窗口&&标题", 250, 200, 300, 200)
        target.activate()
        want = shrunk(target.rect())
        self.assertTrue(target.key("ctrl+l", lambda: S.clip() == want))
        # Read wide: the Chinese title survives a Western code page.
        self.assertEqual(app.label(96, 152), "测试&窗口&&标题")
        xid = S.xid(FORM, timeout=10)
        S.shoot(xid, os.path.join(S.shots, "ampersand.png"))
        self.assertTrue(target.key("ctrl+l", lambda: S.clip() == S.screen()))

    def test_bad_inset_shows_conversion_box_and_takes_no_lock(self):
        app = self.app("badinset", b"[Option]\r\nTitleHeight=abc\r\n").start()
        target = self.wine_window("QvBadInset", 220, 170, 400, 300)
        screen = S.screen()
        target.activate()

        def boxed():
            return S.probe("box", TITLE, "300").startswith("text=")
        self.assertTrue(target.key("ctrl+l", boxed), "no exception box")
        # While the box is up the form takes no input.
        self.assertFalse(S.window(FORM)["enabled"])
        box = S.box()
        self.assertEqual(box["text"], "'abc' is not a valid integer value.")
        self.assertEqual(box["icon"], "yes")
        self.assertEqual(box["owner"], APPWIN)
        # The form takes input again once the handler has ended: no lock,
        # whose caption would show at once.
        self.assertTrue(poll(lambda: S.window(FORM)["enabled"], 3))
        self.assertEqual(app.label(96, 152), "无")
        self.assertEqual(S.clip(), screen)
        # The program carries on.
        self.assertTrue(app.exit())


class T03ShowAndHide(Case):
    def test_minimize_hides_and_ctrl_q_brings_back(self):
        app = self.app("showhide").start()
        target = self.wine_window("QvShowTarget", 600, 100, 300, 200)
        form_xid = S.xid(FORM, timeout=10)
        S.xdo("windowminimize", form_xid)
        self.assertTrue(poll(lambda: not S.window(FORM)["visible"], 5), "minimize did not hide the form")
        self.assertFalse(S.window(APPWIN)["visible"], "application window still shown")
        target.activate()
        self.assertTrue(target.key("ctrl+q", lambda: S.window(FORM)["visible"]), "Ctrl+Q did not show it")
        self.assertTrue(poll(lambda: S.foreground() == FORM, 5), "not in front: %s" % S.foreground())
        self.assertTrue(S.window(APPWIN)["visible"])
        # From behind another window as well.
        target.activate()
        self.assertTrue(target.key("ctrl+q", lambda: S.foreground() == FORM))

    def test_typed_show_key_takes_effect_at_once(self):
        app = self.app("typed").start()
        target = self.wine_window("QvTypedTarget", 600, 100, 300, 200)
        app.press("设置")
        self.assertTrue(poll(lambda: S.window(FORM)["client"] == (289, 305), 5))
        form_xid = S.xid(FORM, timeout=10)
        # Click into hkShow and type W alone: the typing rule adds Ctrl.
        x, y = S.probe("where-control", FORM, "1").split()
        S.click_at(int(x), int(y))
        self.assertTrue(poll(lambda: (S.xdo("key", "--window", form_xid, "w") or True) and
                             S.probe("hotkeys", FORM).split()[0] == str(0x257), 6, 0.5),
                        "hkShow holds %s" % S.probe("hotkeys", FORM))
        S.xdo("windowminimize", form_xid)
        self.assertTrue(poll(lambda: not S.window(FORM)["visible"], 5))
        target.activate()
        # The old key is gone, the new one works.
        self.assertFalse(target.key("ctrl+q", lambda: S.window(FORM)["visible"], timeout=3))
        self.assertTrue(target.key("ctrl+w", lambda: S.window(FORM)["visible"]), "Ctrl+W did not show it")
        self.assertTrue(app.exit())
        self.assertIn(b"ShowKey=Ctrl+W\r\n", app.ini())

    def test_tray_click_shows_and_menu_exit_writes_settings(self):
        app = self.app("tray").start()
        S.probe("minimize", FORM)
        self.assertTrue(poll(lambda: not S.window(FORM)["visible"], 5))
        click_tray_icon(1)
        self.assertTrue(poll(lambda: S.window(FORM)["visible"], 8), "left click did not show the window")
        self.assertTrue(poll(lambda: S.foreground() == FORM, 5))
        # The menu's first item brings it back too.
        S.probe("minimize", FORM)
        self.assertTrue(poll(lambda: not S.window(FORM)["visible"], 5))
        menu = open_tray_menu()
        self.assertIsNotNone(menu, "no tray menu")
        S.click_at(menu["rect"][0] + 20, menu["rect"][1] + 10)
        self.assertTrue(poll(lambda: S.window(FORM)["visible"], 8), "呼出 did not show the window")
        self.assertFalse(os.path.exists(app.ini_path))
        self.assertTrue(close_by_tray_menu(app), "menu exit did not end the program")
        self.assertEqual(app.ini(), b"[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n"
                                    b"[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n")


MIXED_INI = (b"; settings kept by hand\r\n"
             b"[Other]\r\nkeep=this\r\n\r\n"
             b"[hotkey]\r\n; the two keys\r\nshowkey=alt+ctrl+shift+del\r\nLOCKKEY = ^q\r\nExtra=1\r\n"
             b"[OPTION]\r\ntitleheight=25\r\nBorderWidth=\xe9\r\n"
             b"[Tail]\r\nx=y\r\n")


class T04Settings(Case):
    def test_mixed_case_file_reads_and_writes_back(self):
        app = self.app("settings", MIXED_INI).start()
        # Shift+Ctrl+Alt+Del and Ctrl+Q in the edits; the insets verbatim
        # (the ANSI byte shown as its character).
        codes = [int(c) for c in S.probe("hotkeys", FORM).split()]
        self.assertEqual(codes, [0x72E, 0x251])
        self.assertEqual(app.label(88, 272), "25")
        self.assertEqual(app.label(224, 272), "é")
        self.assertTrue(app.exit())
        self.assertEqual(app.ini(), MIXED_INI.replace(b"alt+ctrl+shift+del", b"Shift+Ctrl+Alt+Del")
                         .replace(b"^q", b"Ctrl+Q"))

    def test_unknown_key_name_reads_as_no_key(self):
        app = self.app("foo", b"[HotKey]\r\nShowKey=Ctrl+Foo\r\nLockKey=Ctrl+L\r\n").start()
        self.assertEqual([int(c) for c in S.probe("hotkeys", FORM).split()], [0, 0x24C])
        self.assertTrue(app.exit())
        self.assertEqual(app.ini(), b"[HotKey]\r\nShowKey=\r\nLockKey=Ctrl+L\r\n"
                                    b"[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n")

    def test_read_only_file_gives_write_error_box_and_stays(self):
        original = b"[HotKey]\r\nShowKey=Ctrl+W\r\n"
        app = self.app("readonly", original)
        os.chmod(app.ini_path, 0o444)
        self.addCleanup(os.chmod, app.ini_path, 0o644)
        app.start()
        app.press("退出")
        box = S.box(timeout_ms=10000)
        self.assertIsNotNone(box, "no write-error box")
        self.assertEqual(box["text"], "Unable to write to %s." % S.winpath(app.ini_path))
        self.assertEqual(box["icon"], "yes")
        self.assertTrue(app.wait_gone(), "did not end after the box")
        self.assertEqual(app.ini(), original)


def utf16(text):
    """The bytes of a file Notepad saves as "Unicode": UTF-16 LE with its mark."""
    return b"\xff\xfe" + text.encode("utf-16-le")


class T04SettingsKept(Case):
    def test_session_end_writes_the_settings(self):
        # A first run with a key typed in: log-off ends it without its Exit.
        app = self.app("session").start()
        app.press("设置")
        self.assertTrue(poll(lambda: S.window(FORM)["client"] == (289, 305), 5))
        form_xid = S.xid(FORM)
        x, y = S.probe("where-control", FORM, "1").split()
        S.click_at(int(x), int(y))
        self.assertTrue(poll(lambda: (S.xdo("key", "--window", form_xid, "w") or True) and
                             S.probe("hotkeys", FORM).split()[0] == str(0x257), 6, 0.5))
        self.assertFalse(os.path.exists(app.ini_path))
        S.run(["wineboot", "--end-session", "--shutdown"], timeout=60)
        self.assertTrue(app.wait_gone(), "still running after the session ended")
        self.assertEqual(app.ini(), b"[HotKey]\r\nShowKey=Ctrl+W\r\nLockKey=Ctrl+L\r\n"
                                    b"[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n")

    def test_utf16_file_keeps_its_encoding(self):
        original = utf16("; \u8bbe\u7f6e\r\n[HotKey]\r\nShowKey=\"Ctrl+W\"\r\n[Option]\r\nTitleHeight=25\r\n"
                         "BorderWidth=\u4e8c\r\n")
        app = self.app("utf16", original).start()
        self.assertEqual([int(c) for c in S.probe("hotkeys", FORM).split()], [0x257, 0x24C])
        self.assertEqual(app.label(88, 272), "25")
        self.assertEqual(app.label(224, 272), "\u4e8c")  # not in this code page, shown all the same
        self.assertTrue(app.exit())
        self.assertEqual(app.ini(), utf16("; \u8bbe\u7f6e\r\n[HotKey]\r\nShowKey=\"Ctrl+W\"\r\nLockKey=Ctrl+L\r\n"
                                          "[Option]\r\nTitleHeight=25\r\nBorderWidth=\u4e8c\r\n"))

    def test_quotes_cr_line_ends_and_bytes_after_values_stay(self):
        original = (b"[HotKey]\rShowKey=\"Ctrl+W\"\rLockKey=Ctrl+K\0tail\r[Option]\rTitleHeight='25'\r"
                    b"BorderWidth=4\rjunk\r")
        app = self.app("quotes", original).start()
        self.assertEqual([int(c) for c in S.probe("hotkeys", FORM).split()], [0x257, 0x24B])
        self.assertEqual(app.label(88, 272), "25")
        self.assertEqual(app.label(224, 272), "4")
        self.assertTrue(app.exit())
        self.assertEqual(app.ini(), original)

    def test_stale_temporary_files_are_removed_at_start(self):
        app = self.app("stale", b"[HotKey]\r\nShowKey=Ctrl+W\r\n")
        stale = os.path.join(app.dir, ".Quorvelle.ini.k1LLed")
        other = os.path.join(app.dir, ".Quorvelle.ini.bak")
        for path in (stale, other):
            with open(path, "wb") as f:
                f.write(b"[HotKey]\r\nSho")
        app.start()
        self.assertTrue(poll(lambda: not os.path.exists(stale), 5), "stale file left")
        self.assertTrue(os.path.exists(other))
        self.assertTrue(app.exit())
        self.assertEqual(sorted(n for n in os.listdir(app.dir) if n.startswith(".")), [".Quorvelle.ini.bak"])


class T05Shell(Case):
    def test_icon_comes_back_when_the_shell_restarts(self):
        app = self.app("taskbar").start()
        # A restarted shell has lost the icon and says so to every
        # window; the icon must come back.
        S.probe("tray-forget", FORM)
        self.assertTrue(poll(lambda: not tray_has_icon(), 5), "icon not removed")
        S.probe("taskbar-created")
        self.assertTrue(poll(tray_has_icon, 5), "icon not back")
        S.probe("minimize", FORM)
        self.assertTrue(poll(lambda: not S.window(FORM)["visible"], 5))
        click_tray_icon(1)
        self.assertTrue(poll(lambda: S.window(FORM)["visible"], 8))


def tray_picture():
    """The first tray place's pixels, as a signature."""
    xid = S.xid("", "Wine System Tray")
    shot = os.path.join(S.root, "tray-picture.png")
    S.shoot(xid, shot)
    return subprocess.run(["convert", shot, "-crop", "16x16+2+2", "-format", "%#", "info:"], capture_output=True,
                          text=True).stdout


def tray_tip():
    """What the icon's tip says as the pointer rests on it, or None."""
    x, y = tray_icon_point()

    def shown():
        return [t for t in S.probe("tips").splitlines() if t.startswith(TITLE)]

    found = None
    for _ in range(4):
        # A little motion over the icon, which the tray passes to the tip;
        # then the pointer rests, as the tip waits for it to.
        S.xdo("mousemove", str(x), str(y + 1))
        S.xdo("mousemove", str(x), str(y))
        found = poll(shown, 2.5, 0.2)
        if found:
            break
    S.xdo("mousemove", str(SCREEN[0] // 2), str(SCREEN[1] // 3))  # away, so the tip goes
    return found[0] if found else None


class T08TrayState(Case):
    def test_the_tip_and_the_picture_follow_the_lock(self):
        app = self.app("traystate").start()
        self.assertTrue(poll(tray_has_icon, 5), "no tray icon")
        target = self.wine_window("QvTipTarget 游戏", 200, 150, 400, 300)
        other = self.wine_window("QvTipOther", 650, 420, 300, 200)
        self.assertEqual(tray_tip(), "Quorvelle")
        plain = tray_picture()
        target.activate()
        want = shrunk(target.rect())
        self.assertTrue(target.key("ctrl+l", lambda: S.clip() == want), "clip %s, want %s" % (S.clip(), want))
        other.activate()  # the cursor is free to reach the tray, the lock stays in force
        self.assertTrue(poll(lambda: S.clip() == S.screen(), 3))
        self.assertEqual(tray_tip(), "Quorvelle - 已锁定: QvTipTarget 游戏")
        self.assertNotEqual(tray_picture(), plain, "the picture shows no lock")
        # The lock ends by itself as its window closes.
        target.close()
        self.assertTrue(poll(lambda: app.label(96, 152) == "无", 5), "label %s" % app.label(96, 152))
        self.assertEqual(tray_tip(), "Quorvelle")
        self.assertEqual(tray_picture(), plain)

    def test_the_menu_while_locked_shows_the_new_items(self):
        # Also the README's picture: the menu with the clip modes open.
        self.app("traymenu").start()
        target = self.wine_window("QvMenuGame", 300, 260, 400, 300, exe=program_named("Game.exe"))
        other = self.wine_window("QvMenuOther", 700, 500, 250, 180)
        target.activate()
        self.assertTrue(target.key("ctrl+l", lambda: S.clip() == shrunk(target.rect())))
        other.activate()  # freed: the cursor can reach the tray
        self.assertTrue(poll(lambda: S.clip() == S.screen(), 3))
        menu = open_tray_menu()
        self.assertIsNotNone(menu, "no tray menu")
        # 呼出, 锁定范围, 自动锁定此程序, 开机启动, 退出: five lines of ink.
        self.assertEqual(len(menu_items(menu)), 5, menu_items(menu))
        S.click_at(*item_point(menu, 1))  # 锁定范围 opens its submenu
        menus = poll(lambda: [w for w in S.windows("#32768") if w["visible"] and w["hwnd"] != menu["hwnd"]], 5)
        self.assertTrue(menus, "no submenu")
        submenu = menus[0]
        self.assertEqual(len(menu_items(submenu)), 3, menu_items(submenu))  # 窗口, 客户区, 显示器
        left = min(menu["rect"][0], submenu["rect"][0])
        right = max(menu["rect"][2], submenu["rect"][2])
        bottom = max(menu["rect"][3], submenu["rect"][3])
        shutil.copy(shoot_rect((0, 0, right + 8, bottom + 8), "tray-menu.png"),
                    os.path.join(S.shots, "win32-tray-menu.png"))
        S.xdo("key", "Escape")
        S.xdo("key", "Escape")

    def test_a_hot_key_held_by_another_program_is_named_in_a_balloon(self):
        holder = subprocess.Popen(["wine", os.path.join(S.helpers, "qv_probe.exe"), "hold-key", "2", str(ord("L")),
                                   "60000"], env=S.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        S.procs.append(holder)
        self.addCleanup(S.end, holder)
        self.assertEqual(holder.stdout.readline().strip(), "held")
        self.app("refused").start()
        notice = "快捷键 Ctrl+L 无法注册，可能已被其他程序占用。"
        self.assertTrue(poll(lambda: notice in S.probe("tips").splitlines(), 10), S.probe("tips"))
        # The program carries on: the other key works.
        S.probe("minimize", FORM)
        self.assertTrue(poll(lambda: not S.window(FORM)["visible"], 5))
        target = self.wine_window("QvRefusedTarget", 600, 100, 300, 200)
        target.activate()
        self.assertTrue(target.key("ctrl+q", lambda: S.window(FORM)["visible"]), "Ctrl+Q did not show it")


class T09ClipModes(Case):
    def test_client_mode_holds_the_client_area(self):
        app = self.app("client", b"[Option]\r\nClipTo=Client\r\nTitleHeight=abc\r\n").start()
        target = self.wine_window("QvClientTarget", 200, 150, 400, 300)
        target.activate()
        client = target.client()
        self.assertNotEqual(client, target.rect())
        self.assertTrue(target.key("ctrl+l", lambda: S.clip() == client), "clip %s, want %s" % (S.clip(), client))
        self.assertEqual(app.label(96, 152), "QvClientTarget")
        # Moved and resized: the new client area.
        self.assertEqual(S.probe("move", "QvTestWin", "QvClientTarget", "300", "200", "460", "340"), "")
        self.assertTrue(poll(lambda: S.clip() == target.client() != client, 3, 0.05),
                        "clip %s, client %s" % (S.clip(), target.client()))

    def test_the_mode_chosen_in_the_tray_menu_takes_the_next_lock_and_is_written_at_exit(self):
        app = self.app("choose-mode").start()
        menu = open_tray_menu()
        self.assertIsNotNone(menu, "no tray menu")
        S.click_at(*item_point(menu, 1))  # 锁定范围
        submenu = poll(lambda: [w for w in S.windows("#32768") if w["visible"] and w["hwnd"] != menu["hwnd"]], 5)
        self.assertTrue(submenu, "no submenu")
        S.click_at(*item_point(submenu[0], 1))  # 客户区
        self.assertTrue(poll(lambda: not [w for w in S.windows("#32768") if w["visible"]], 3))
        target = self.wine_window("QvChosenTarget", 200, 150, 400, 300)
        target.activate()
        client = target.client()
        self.assertTrue(target.key("ctrl+l", lambda: S.clip() == client), "clip %s, want %s" % (S.clip(), client))
        S.probe("close", FORM)
        self.assertTrue(app.wait_gone(), "did not exit")
        self.assertEqual(app.ini(), b"[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n[Option]\r\nTitleHeight=20\r\n"
                                    b"BorderWidth=3\r\nClipTo=Client\r\n")

    def test_monitor_mode_holds_the_monitor(self):
        # Wine here has one monitor, the whole screen: the lock is in force
        # (the label names the window) and the cursor reaches every edge of it.
        app = self.app("monitor", b"[Option]\r\nClipTo=Monitor\r\n").start()
        target = self.wine_window("QvMonitorTarget", 200, 150, 400, 300)
        target.activate()
        self.assertTrue(target.key("ctrl+l", lambda: app.label(96, 152) == "QvMonitorTarget"))
        self.assertEqual(S.clip(), S.screen())


class T10AutoLock(Case):
    INI = b"[AutoLock]\r\ngame.exe=Client\r\n"

    def test_a_listed_program_is_locked_as_it_comes_in_front_and_freed_for_good_by_ctrl_l(self):
        app = self.app("autolock", self.INI).start()
        screen = S.screen()
        other = self.wine_window("QvAutoOther", 650, 420, 300, 200)
        game = self.wine_window("QvAutoGame", 200, 150, 400, 300, exe=program_named("Game.exe"))
        game.activate()  # no key
        client = game.client()
        self.assertTrue(poll(lambda: S.clip() == client, 5, 0.05), "clip %s, want %s" % (S.clip(), client))
        self.assertEqual(app.label(96, 152), "QvAutoGame")
        other.activate()
        self.assertTrue(poll(lambda: S.clip() == screen, 3, 0.05), "still clipped: %s" % (S.clip(),))
        game.activate()
        self.assertTrue(poll(lambda: S.clip() == client, 3, 0.05), "not clipped again: %s" % (S.clip(),))
        # Ctrl+L: released, and it stays released while the window lives.
        self.assertTrue(game.key("ctrl+l", lambda: S.clip() == screen))
        other.activate()
        game.activate()
        self.assertFalse(poll(lambda: S.clip() != screen, 1.5, 0.05), "locked again: %s" % (S.clip(),))
        self.assertEqual(app.label(96, 152), "无")
        # Closed and started again: a new window of the program is locked.
        game.close()
        again = self.wine_window("QvAutoGame2", 250, 180, 350, 250, exe=program_named("GAME.EXE"))
        again.activate()
        self.assertTrue(poll(lambda: S.clip() == again.client(), 5, 0.05), "clip %s" % (S.clip(),))
        # The lock ends with its window.
        again.close()
        self.assertTrue(poll(lambda: app.label(96, 152) == "无", 5), "label %s" % app.label(96, 152))
        self.assertEqual(S.clip(), screen)

    def test_an_unlisted_program_is_left_alone(self):
        app = self.app("autolock-other", self.INI).start()
        notes = self.wine_window("QvAutoNotes", 200, 150, 400, 300, exe=program_named("notes.exe"))
        notes.activate()
        self.assertFalse(poll(lambda: S.clip() != S.screen(), 1.5, 0.05), "locked: %s" % (S.clip(),))
        self.assertEqual(app.label(96, 152), "无")


RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"


def quorvelle(*args, exe=None):
    """Runs `quorvelle.exe ARGS` beside the running one: (status, stdout, stderr)."""
    r = subprocess.run(["wine", exe or S.exe, *args], env=S.env, capture_output=True, timeout=60)
    return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")


def run_value():
    """The data of the Run value "Quorvelle", or None when there is none."""
    out = S.run(["wine", "reg", "query", RUN_KEY, "/v", "Quorvelle"])
    for line in out.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[0] == "Quorvelle" and parts[1] == "REG_SZ":
            return parts[2]
    return None


def shoot_rect(rect, name):
    """The screen's pixels in rect, saved under the run's folder."""
    left, top, right, bottom = rect
    shot = os.path.join(S.root, name)
    subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top),
                    "+repage", shot], env=S.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return shot


def menu_items(menu):
    """The screen rows at the middle of an open menu's items, top to bottom:
    the middles of its lines of ink (text, marks, arrows; separators are
    lighter than ink)."""
    shot = shoot_rect(menu["rect"], "menu-items.png")
    out = subprocess.run(["convert", shot, "-colorspace", "Gray", "-depth", "8", "txt:-"], capture_output=True,
                         text=True).stdout
    inked = set()
    for line in out.splitlines()[1:]:
        head, _, rest = line.partition(":")
        value = re.search(r"\((\d+)", rest)
        if value and "," in head and int(value.group(1)) < 100:
            inked.add(int(head.split(",")[1]))
    lines, start, last = [], None, None
    for y in sorted(inked):
        if start is None or y - last > 2:
            if start is not None:
                lines.append((start, last))
            start = y
        last = y
    if start is not None:
        lines.append((start, last))
    top = menu["rect"][1]
    # The menu's own dark border makes lines of a row or two at its edges.
    return [top + (a + b) // 2 for a, b in lines if b - a >= 3]


def item_point(menu, index):
    """The screen point of the index-th item of an open menu."""
    return menu["rect"][0] + 30, menu_items(menu)[index]


def open_menu_and_read_mark():
    """Opens the tray menu and measures the mark place of 开机启动, the item
    above 退出: the mean grey, 1 for white. The menu stays open; only a
    chosen item closes it here (it takes no key while it does not have the
    foreground, as it has always opened)."""
    menu = open_tray_menu()
    assert menu, "no tray menu"
    shot = shoot_rect(menu["rect"], "menu.png")
    mid = menu_items(menu)[-2] - menu["rect"][1]
    mean = subprocess.run(["convert", shot, "-crop", "16x14+1+%d" % (mid - 7), "-colorspace", "Gray", "-format",
                           "%[fx:mean]", "info:"], capture_output=True, text=True).stdout
    return menu, float(mean or 1)


def choose(menu, item):
    """Clicks 呼出 (the first item of the open menu) or 开机启动 (the item above 退出)."""
    S.click_at(*item_point(menu, 0 if item == "first" else -2))
    poll(lambda: not [w for w in S.windows("#32768") if w["visible"]], 3)


class T05Autostart(unittest.TestCase):
    def test_tray_item_writes_and_removes_the_run_value(self):
        app = App("autostart").start()
        try:
            self.assertIsNone(run_value())
            menu, unchecked = open_menu_and_read_mark()
            choose(menu, "middle")
            want = '"%s" --minimized' % S.winpath(app.exe)
            self.assertTrue(poll(lambda: run_value() == want, 5), "Run value %r" % run_value())

            menu, mark = open_menu_and_read_mark()
            self.assertLess(mark, unchecked - 0.03, "no check mark")
            choose(menu, "middle")
            self.assertTrue(poll(lambda: run_value() is None, 5), "the value stayed")

            # Written by someone else: the mark shows it, the item removes it.
            S.run(["wine", "reg", "add", RUN_KEY, "/v", "Quorvelle", "/t", "REG_SZ", "/d", r"C:\elsewhere.exe",
                   "/f"])
            menu, mark = open_menu_and_read_mark()
            self.assertLess(mark, unchecked - 0.03, "a value written by another shows no mark")
            choose(menu, "middle")
            self.assertTrue(poll(lambda: run_value() is None, 5), "the other value stayed")

            menu, mark = open_menu_and_read_mark()
            self.assertGreater(mark, unchecked - 0.03, "a mark with no value")
            choose(menu, "first")  # 呼出
            self.assertTrue(app.running())
        finally:
            app.kill()
            S.run(["wine", "reg", "delete", RUN_KEY, "/v", "Quorvelle", "/f"])


class T05Control(unittest.TestCase):
    def test_commands_with_none_running_fail_and_options_answer(self):
        for option in ("--lock", "--unlock", "--toggle", "--exit"):
            with self.subTest(option=option):
                self.assertEqual(quorvelle(option), (1, "", "Quorvelle is not running\n"))
        status, out, err = quorvelle("--help")
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("Usage: quorvelle.exe [OPTION]\n"), out)
        status, out, err = quorvelle("--bogus")
        self.assertEqual((status, out), (2, ""))
        self.assertTrue(err.startswith("quorvelle.exe: unknown option '--bogus'\nUsage: quorvelle.exe"), err)
        version = S.spawn(["wine", S.exe, "--version"])
        box = S.box()
        self.assertIsNotNone(box, "no version box")
        self.assertEqual((box["text"], box["buttons"]), ("Quorvelle 0.2", "OK"))
        self.assertEqual(version.wait(10), 0)
        S.procs.remove(version)
        self.assertEqual(S.windows(FORM), [])

    def test_toggle_lock_unlock_and_exit_drive_the_running_instance(self):
        app = App("control").start()
        target = TestWindow("QvControlTarget", 200, 150, 400, 300)
        try:
            screen = S.screen()
            target.activate()
            want = shrunk(target.rect())
            self.assertEqual(quorvelle("--toggle"), (0, "", ""))
            self.assertTrue(poll(lambda: S.clip() == want, 5), "clip %s, want %s" % (S.clip(), want))
            self.assertEqual(app.label(96, 152), "QvControlTarget")
            self.assertEqual(quorvelle("--lock")[0], 0)  # a lock in force stays
            self.assertFalse(poll(lambda: S.clip() != want, 1.5), "--lock released the lock")
            self.assertEqual(quorvelle("--unlock")[0], 0)
            self.assertTrue(poll(lambda: S.clip() == screen, 5), "--unlock kept the lock")
            self.assertEqual(app.label(96, 152), "无")
            self.assertEqual(quorvelle("--lock")[0], 0)
            self.assertTrue(poll(lambda: S.clip() == want, 5), "--lock took no lock")
            # --exit ends it as the Exit button does: cursor freed, settings written.
            self.assertFalse(os.path.exists(app.ini_path))
            self.assertEqual(quorvelle("--exit"), (0, "", ""))
            self.assertTrue(app.wait_gone(), "--exit did not end it")
            self.assertEqual(S.clip(), screen)
            self.assertEqual(app.ini(), b"[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n"
                                        b"[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n")
        finally:
            app.kill()
            target.close()

    def test_minimized_start_is_tray_only_and_show_brings_it_or_starts_it(self):
        app = App("control-min")
        app.proc = S.spawn(["wine", app.exe, "--minimized"])
        try:
            self.assertTrue(poll(lambda: S.window(FORM) is not None, 15), "no instance")
            self.assertTrue(poll(tray_has_icon, 5), "no tray icon shown")
            self.assertFalse(S.window(FORM)["visible"])
            self.assertFalse(S.window(APPWIN)["visible"])
            # The session starting it again: quietly nothing.
            self.assertEqual(quorvelle("--minimized", exe=app.exe)[0], 0)
            self.assertIsNone(S.box(timeout_ms=1000, press=False))
            self.assertEqual(quorvelle("--show")[0], 0)
            self.assertTrue(poll(lambda: S.window(FORM)["visible"], 8), "--show did not bring the window")
            self.assertTrue(poll(lambda: S.foreground() == FORM, 5))
            self.assertEqual(S.window(FORM)["client"], (289, 215))
            status, _, err = quorvelle("--exit")
            self.assertEqual(status, 0, err)
            self.assertTrue(app.wait_gone())
            # With none running, --show starts one.
            app.proc = S.spawn(["wine", app.exe, "--show"])
            self.assertTrue(poll(lambda: (S.window(FORM) or {}).get("visible"), 15), "--show started none")
        finally:
            app.kill()

    def test_what_arrives_is_checked(self):
        app = App("control-check").start()
        try:
            S.probe("minimize", FORM)
            self.assertTrue(poll(lambda: not S.window(FORM)["visible"], 5))
            tag = "51564331"
            for data_tag, text in ((tag, "bogus"), (tag, "Exit"), ("1234", "exit"), (tag, "exit" + "x" * 20)):
                with self.subTest(tag=data_tag, text=text):
                    self.assertEqual(S.probe("copydata", "QuorvelleControl", data_tag, text), "0")
            self.assertEqual(S.probe("copydata", "QuorvelleControl", tag, "show"), "1")
            self.assertTrue(poll(lambda: S.window(FORM)["visible"], 8))
            self.assertTrue(app.running())
        finally:
            app.kill()


def muldiv(value, num, den):
    """Windows' MulDiv: rounded half away from zero."""
    q, r = divmod(abs(value) * num, den)
    q += 1 if 2 * r >= den else 0
    return q if value >= 0 else -q


# Controls whose places at 96 dpi (left, top, width, height) show the
# layout's scaling: a button, an edit, a label.
SCALED_SAMPLE = [((192, 176, 81, 25), "退出"), ((224, 272, 49, 20), "3"), ((16, 227, 102, 12), "呼出本窗口快捷键:")]


def misplaced(dpi):
    """The sample controls not at their places for dpi, with where they are."""
    scale = lambda v: muldiv(v, dpi, 96)
    got = {text: rect for _, rect, text in S.children(FORM)}
    want = {text: (scale(left), scale(top), scale(left) + scale(width), scale(top) + scale(height))
            for (left, top, width, height), text in SCALED_SAMPLE}
    return {text: got.get(text) for text in want if got.get(text) != want[text]}


def set_system_dpi(dpi):
    """The prefix's DPI; Wine reads it as its server starts, so the server
    (and every program of the prefix) is ended."""
    S.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d",
           str(dpi), "/f"])
    S.run(["wineserver", "-k"])
    S.run(["wineserver", "-w"])


class T06HighDpi(Case):
    def test_layout_scales_with_dpi(self):
        dpi = 144
        set_system_dpi(dpi)
        self.addCleanup(set_system_dpi, 96)
        app = self.app("dpi").start()
        scale = lambda v: muldiv(v, dpi, 96)
        self.assertEqual(S.window(FORM)["client"], (scale(289), scale(215)))
        self.assertEqual(misplaced(dpi), {})
        app.press("设置")
        self.assertTrue(poll(lambda: S.window(FORM)["client"] == (scale(289), scale(305)), 5))
        # The settings area is whole: edtBW ends inside the client area.
        self.assertLessEqual(scale(272) + scale(20), scale(305))
        S.shoot(S.xid(FORM, timeout=10), os.path.join(S.shots, "win32-305-144dpi.png"), frame=True)


class T07Drawing(Case):
    def test_dpi_change_lays_the_form_out_anew(self):
        # What the system sends when the window moves to a monitor of
        # another DPI, there and back: controls placed and fonts made anew.
        app = self.app("dpichange").start()
        for dpi in (144, 96):
            S.probe("dpi-changed", FORM, str(dpi))
            self.assertTrue(poll(lambda: not misplaced(dpi), 5), "at %d dpi: %s" % (dpi, misplaced(dpi)))
        # Drawn in the fonts of the last change, and still at the user's call.
        self.assertIsNotNone(S.ink_columns(S.screen_rect(FORM, "Author: Ombrelin")), "lblAuthor is blank")
        app.press("设置")
        self.assertTrue(poll(lambda: S.window(FORM)["client"] == (289, 305), 5))

    def test_labels_keep_to_one_line_in_a_wider_face(self):
        # In a monospaced face each Latin letter is half the 12-pixel em, so
        # "Author: Ombrelin" is 96 pixels wide in its 89-pixel label: it stays
        # on one line, cut at both edges, rather than lose "Ombrelin" to a
        # hidden second line.
        S.replace_simsun("WenQuanYi Zen Hei Mono")
        self.addCleanup(S.replace_simsun, FACE)
        self.app("wideface").start()
        rect = S.screen_rect(FORM, "Author: Ombrelin")
        width = rect[2] - rect[0]
        ink = S.ink_columns(rect)
        self.assertIsNotNone(ink, "lblAuthor is blank")
        S.shoot("root", os.path.join(S.shots, "wide-face.png"))
        self.assertLessEqual(ink[0], 2, "ink in columns %s of 0..%d" % (ink, width - 1))
        self.assertGreaterEqual(ink[1], width - 3, "ink in columns %s of 0..%d" % (ink, width - 1))


def main():
    global S
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        return 2
    S = Session(args[0])
    try:
        try:
            S.start()
        except Exception:  # no display, no prefix: nothing can run
            traceback.print_exc()
            print("0 passed, 1 failed")
            return 1
        if "--shots" in args:
            out = args[args.index("--shots") + 1]
            suite = unittest.TestSuite([T01StartAndWindow("test_window_layout_texts_and_heights"),
                                        T08TrayState("test_the_menu_while_locked_shows_the_new_items")])
            result = unittest.TextTestRunner(verbosity=2).run(suite)
            for name in ("win32-215.png", "win32-305.png", "win32-tray-menu.png"):
                shutil.copy(os.path.join(S.shots, name), os.path.join(out, name))
            return 0 if result.wasSuccessful() else 1
        if "--measure" in args:
            return measure()
        if "--lock-figures" in args:
            return lock_figures()
        names = [a for a in args[1:] if not a.startswith("--")]
        loader = unittest.defaultTestLoader
        module = sys.modules[__name__]
        suite = loader.loadTestsFromNames(names, module) if names else loader.loadTestsFromModule(module)
        result = unittest.TextTestRunner(verbosity=2).run(suite)
    finally:
        S.stop()
    failed = len(result.failures) + len(result.errors)
    print("%d passed, %d failed" % (result.testsRun - failed, failed))
    return 0 if failed == 0 and result.testsRun > 0 else 1


def lock_figures(changes=200):
    """The delay from a change of the foreground window to the clip applied
    or removed, over `changes` changes between a locked test window and
    another; median, p99 and max. Figures, not a test."""
    app = App("figures").start()
    target = TestWindow("QvFiguresLocked", 200, 150, 400, 300)
    other = TestWindow("QvFiguresOther", 650, 420, 300, 200)
    try:
        target.activate()
        want = shrunk(target.rect())
        if not target.key("ctrl+l", lambda: S.clip() == want):
            print("no lock")
            return 1
        other.activate()
        lines = S.probe("switch-latency", "QvFiguresLocked", "QvFiguresOther", str(changes // 2)).splitlines()
        names = {"apply": "applied", "release": "released", "": "applied or released"}
        for kind in ("apply", "release", ""):
            values = sorted(float(l.split()[1]) for l in lines if l.startswith(kind) and len(l.split()) == 2)
            if not values:
                continue
            p99 = values[min(len(values) - 1, int(0.99 * len(values)))]
            print("foreground change -> clip %s: n=%d median=%.1f ms p99=%.1f ms max=%.1f ms" %
                  (names[kind], len(values),
                   values[len(values) // 2], p99, values[-1]))
        print("(Wine %s, tick 100 ms)" % S.run(["wine", "--version"]).strip())
        return 0
    finally:
        app.kill()
        other.close()
        target.close()


def measure(runs=9):
    """Time from start to the window shown, and the working set a second
    after, of quorvelle.exe beside a bare window program of ours, started in
    turn in the same session; medians of `runs` starts each."""
    app = App("measure")
    programs = [("quorvelle.exe", app.exe, FORM), ("qv_bare.exe", os.path.join(S.helpers, "qv_bare.exe"), "QvBare")]
    seen = {name: [] for name, _, _ in programs}
    for _ in range(runs):
        for name, exe, cls in programs:
            out = S.probe("launch", S.winpath(exe), cls)
            fields = dict(f.split("=") for f in out.split())
            seen[name].append((float(fields["ms"]), int(fields["ws_kib"])))
            S.probe("close", cls)
            if not poll(lambda: not S.windows(cls), 10):
                S.probe("kill", fields["pid"])

    def median(values):
        values = sorted(values)
        return values[len(values) // 2]

    figures = {name: (median(v[0] for v in seen[name]), median(v[1] for v in seen[name])) for name in seen}
    (q_ms, q_kib), (b_ms, b_kib) = figures["quorvelle.exe"], figures["qv_bare.exe"]
    print("start to window shown: quorvelle.exe %.0f ms, bare %.0f ms, ratio %.2f" % (q_ms, b_ms, q_ms / b_ms))
    print("working set:           quorvelle.exe %d KiB, bare %d KiB, ratio %.2f" % (q_kib, b_kib, q_kib / b_kib))
    print("(medians of %d starts each, Wine %s)" % (runs, S.run(["wine", "--version"]).strip()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
