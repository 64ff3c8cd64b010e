#!/usr/bin/env python3
"""End-to-end tests of quorvelle.exe under Wine.

Everything runs on an Xvfb of this run's own (started with -displayfd), with
openbox as window manager and a Wine prefix inside the build folder. The
program is driven from outside: keys through xdotool, questions through the
probe (qv_probe.exe) from inside the same prefix. Only the processes started
here are ended, by their id; the prefix's wineserver is ours alone.

After sending an event a case waits on processed(): a round trip through the
X client of the window the event went to (_NET_WM_PING, which Wine answers
as it reads its X events), then through the program itself (its control
window answers once every message queued before the question has been
handled). A key is sent once; a retry that stays is counted (runner.retried)
and the suite prints the count before its last line.

    e2e.py BUILD_DIR [NAME...]       run the suite (or the named classes/tests)
    e2e.py BUILD_DIR --shots DIR     only save the window at both heights
    e2e.py BUILD_DIR --measure       start-up time and memory beside a bare program
    e2e.py BUILD_DIR --lock-figures  the delay from a foreground change to the clip following, and
                                     the CPU and wake-ups of the program and the Wine server while idle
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
from xserver import chinese_messages, start_xvfb, wait_for, x_ping  # noqa: E402
import runner  # noqa: E402
from runner import retried  # noqa: E402,F401

SCREEN = (1024, 768)
# Wine has no SimSun; the prefix names a face that has both Chinese and Latin.
FACE = "WenQuanYi Zen Hei Sharp"
TOOL_TIMEOUT = 20  # seconds for any X tool: a hung one fails its step, not the run
TITLE = "Quorvelle"
FORM = "TfrmMain"
APPWIN = "QuorvelleApp"
# Longer than the program's slowest periodic look (the window in front, every
# 250 ms where the foreground hook is never called): processed(looks=True)
# is answered only after a look that came after the event.
LOOKS_MS = 300


def poll(fn, timeout=10.0, interval=0.2):
    """fn's first truthy result within timeout, else the last result."""
    return wait_for(fn, timeout, interval)


class Session:
    """The display, window manager and Wine prefix of one run."""

    def open(self, build_dir):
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
        })
        # A code page other than the Chinese one: the window must still
        # show its texts right. The interface's language is Chinese.
        self.env.pop("LC_ALL", None)
        self.env.update(chinese_messages(self.root))
        self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.run(["wineboot", "-i"], timeout=180)
        self.replace_simsun(FACE)
        self.run(["wineserver", "-w"], timeout=60)

    def replace_simsun(self, face):
        """The face that programs started from now on get for SimSun; None:
        no replacement, as in a fresh prefix."""
        for name in ("SimSun", "宋体"):
            self.replace_face(name, face)

    def replace_face(self, name, face):
        """The face that programs started from now on get for the face
        `name`; None: the face itself."""
        if face is None:
            self.run(["wine", "reg", "delete", r"HKCU\Software\Wine\Fonts\Replacements", "/v", name, "/f"])
        else:
            self.run(["wine", "reg", "add", r"HKCU\Software\Wine\Fonts\Replacements", "/v", name, "/t",
                      "REG_SZ", "/d", face, "/f"])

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
    def probe(self, *args, timeout=60):
        return self.run(["wine", os.path.join(self.helpers, "qv_probe.exe")] + list(args), timeout).strip()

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

    def ink_mask(self, rect):
        """The screen rectangle as rows of booleans, True where a pixel is dark."""
        return self.ink_masks([rect])[0]

    def ink_masks(self, rects):
        """Each screen rectangle of one screenshot as rows of booleans, True
        where a pixel is dark."""
        shot = os.path.join(self.root, "ink.png")
        self.shoot("root", shot)
        return [self.mask_of(shot, rect) for rect in rects]

    def mask_of(self, shot, rect):
        left, top, right, bottom = rect
        out = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top),
                              "+repage", "-colorspace", "Gray", "-threshold", "50%", "-depth", "8", "txt:-"],
                             capture_output=True, text=True, timeout=TOOL_TIMEOUT).stdout
        mask = [[False] * (right - left) for _ in range(bottom - top)]
        for line in out.splitlines()[1:]:
            where, _, value = line.partition(":")
            x, y = (int(v) for v in where.split(","))
            mask[y][x] = "gray(0)" in value
        return mask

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


S = Session()  # the session, for all tests; run_cases() opens it


def form_shown():
    """Whether the form's window is shown; None while no window of it is
    seen (gone, or a probe run that printed nothing), so a wait goes on and
    ends in its own failure rather than an error."""
    window = S.window(FORM)
    return None if window is None else window["visible"]


def processed(*xids, looks=False):
    """Returns once the program has handled every event sent before: each X
    window in xids (the window a key or click went to, and so the Wine
    process that passes it on) is pinged, then the program's own queue is
    drained. With looks, the answer also waits for the program's periodic
    looks (see LOOKS_MS), for events it learns of only by looking. True when
    the program answered or none runs; what has not happened by then did not
    come of those events."""
    for xid in xids:
        if xid and not x_ping(S.env["DISPLAY"], xid):
            print("\nprocessed: no answer from X window %s" % xid, file=sys.stderr)
    ask = ["processed", "10000"] + ([str(LOOKS_MS)] if looks else [])
    out = S.probe(*ask)
    if not out:
        # The probe itself did not run (Wine starting it failed): asked again, counted.
        retried("the probe's round trip printed nothing")
        out = S.probe(*ask)
    if out not in ("processed", "none"):
        print("\nprocessed: the program did not answer (%r); %s" % (out, screen_state()), file=sys.stderr)
        return False
    return True


def send_key(xid, combo, until, timeout=10, what=None, before=None):
    """Sends combo once to X window xid and waits, after processed(), up to
    timeout seconds for until(). When it does not hold, the key is sent once
    more and that retry counted and named (before(), when given, runs before
    each send: bringing the window in front again is no resend)."""
    for attempt in range(2):
        if before:
            before()
        S.xdo("key", "--window", xid, combo)
        processed(xid)
        if poll(until, timeout, 0.05):
            return True
        if attempt == 0:
            retried("%s to %s had no effect after one press; %s" % (combo, what or xid, screen_state()))
    return False


def screen_state():
    """For a failure's message: the form's windows, the window in front and
    any box of ours on the screen."""
    return "form windows %s; in front %s; box %s" % (S.windows(FORM), S.probe("foreground"),
                                                     S.box(timeout_ms=200, press=False))


def end_lingering_copies(timeout=10):
    """Waits for every copy of the program to be gone, ending by its id one
    that lingers, and counts that as a retry: each case ends its own copies,
    and a copy still going when a case starts its own would take that one's
    place (the newcomer finds it running and leaves)."""
    for _ in range(3):
        if poll(lambda: not S.windows(FORM), timeout):
            return
        pid = S.probe("pid", FORM)
        if pid:
            retried("a copy of the program left running (Windows pid %s) ended" % pid)
            S.probe("kill", pid)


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
                assert poll(lambda: S.window(FORM), 10), "no main window: " + self.state()
        else:
            self.proc = S.spawn(["wine", self.exe], cwd=S.root)
            if wait:
                assert poll(lambda: (S.window(FORM) or {}).get("visible"), 15), "no main window"
                self.winpid = S.probe("pid", FORM) or None
        return self

    def running(self):
        return bool(S.windows(FORM))

    def state(self):
        """For a failure's message: what is on screen, the application
        window and the launcher's state."""
        ended = self.proc.poll() if self.proc else None
        return "%s; app windows %s; launcher %s" % (screen_state(), S.windows(APPWIN),
                                                    "running" if ended is None else "ended %s" % ended)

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
        processed(S.xid(FORM))

    def exit(self):
        self.press("退出")
        return self.wait_gone()

    def kill(self):
        """Ends this copy if it still runs, by its Windows id (the launcher
        goes before the program does), whatever a test left; every test's
        cleanup. The next case's start counts any copy still left."""
        if self.winpid is None and self.proc and self.proc.poll() is None:
            self.winpid = S.probe("pid", FORM) or None  # started without waiting for its window
        if self.winpid:
            S.probe("kill", self.winpid)
            self.winpid = None
        if self.proc:
            S.end(self.proc)
            self.proc = None
        poll(lambda: not self.running(), 10)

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
        """Brings this window in front, by its X window (every test window
        has the same class, and the one made last is often in front
        already); a second activation is counted as a retry."""
        for attempt in range(2):
            S.xdo("windowactivate", "--sync", self.xid)
            if poll(self.in_front, 5, 0.1):
                return
            if attempt == 0:
                retried("%s not in front after one activation; in front %s" % (self.title, S.probe("foreground")))
        raise AssertionError("test window not in front")

    def in_front(self):
        return S.probe("foreground") == "QvTestWin|" + self.title

    def rect(self):
        for w in S.windows("QvTestWin"):
            if w["title"] == self.title:
                return w["rect"]
        return None

    def key(self, combo, until, timeout=15):
        """Sends combo to this window once and waits, after processed(), for
        `until()`; a second press is counted as a retry (send_key)."""
        def in_front():
            # A program started just before may come in front after this
            # window did (the window manager gives it the focus late).
            if not self.in_front():
                self.activate()
        if send_key(self.xid, combo, until, timeout / 2, self.title, in_front):
            return True
        # What the failing case cannot say itself: was the program there?
        print("\n%s to %s had no effect; %s" % (combo, self.title, screen_state()), file=sys.stderr)
        return False

    def press(self, combo):
        """Sends combo to this window once, in front; returns once the
        program has handled it (processed()), for a case that checks that
        nothing came of it."""
        if not self.in_front():
            self.activate()
        S.xdo("key", "--window", self.xid, combo)
        return processed(self.xid)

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
    for attempt in range(3):
        seen = clip_changes(1500, lambda: S.probe("unclip"))
        freed = [t for t, rect in seen if rect == free]
        if freed:
            back = [t for t, rect in seen if rect == want and t > freed[0]]
            return back[0] - freed[0] if back else None
        if attempt < 2:
            retried("the clip watcher saw no clip taken away")
    return None


def shrunk(rect, border=3, title=20):
    left, top, right, bottom = rect
    return (left + border, top + border + title, right - border, bottom - border)


class Case(unittest.TestCase):
    """A test of the suite. What it starts through app() and wine_window()
    is ended when it ends, passed or failed, the last started first; other
    undoing goes to addCleanup the same way."""

    def setUp(self):
        end_lingering_copies()

    def app(self, name, ini=None):
        """A copy of quorvelle.exe of this test's own, not yet started."""
        app = App(name, ini)
        self.addCleanup(app.kill)
        return app

    def wine_window(self, title, x=200, y=150, w=400, h=300, exe=None):
        """A Wine window of the tests, shown."""
        return TestWindow(title, x, y, w, h, cleanup=self.addCleanup, exe=exe)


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
    """Right-clicks the tray icon once and waits for the menu; a second click
    is counted as a retry."""
    found = None
    for attempt in range(2):
        click_tray_icon(3)
        # Wine's tray (explorer.exe) has read the click, then the program has
        # handled what the tray passed on.
        processed(S.xid("", "Wine System Tray"))
        found = poll(lambda: [w for w in S.windows("#32768") if w["visible"]], 5)
        if found:
            break
        if attempt == 0:
            retried("no tray menu after one right click; %s" % screen_state())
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


MIXED_INI = (b"; settings kept by hand\r\n"
             b"[Other]\r\nkeep=this\r\n\r\n"
             b"[hotkey]\r\n; the two keys\r\nshowkey=alt+ctrl+shift+del\r\nLOCKKEY = ^q\r\nExtra=1\r\n"
             b"[OPTION]\r\ntitleheight=25\r\nBorderWidth=\xe9\r\n"
             b"[Tail]\r\nx=y\r\n")


def utf16(text):
    """The bytes of a file Notepad saves as "Unicode": UTF-16 LE with its mark."""
    return b"\xff\xfe" + text.encode("utf-16-le")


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
    for attempt in range(3):
        # A little motion over the icon, which the tray passes to the tip;
        # then the pointer rests, as the tip waits for it to.
        S.xdo("mousemove", str(x), str(y + 1))
        S.xdo("mousemove", str(x), str(y))
        found = poll(shown, 5, 0.2)
        if found:
            break
        if attempt < 2:
            retried("no tray tip after the pointer came to rest on the icon")
    S.xdo("mousemove", str(SCREEN[0] // 2), str(SCREEN[1] // 3))  # away, so the tip goes
    return found[0] if found else None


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
    above 语言 Language and 退出: the mean grey, 1 for white. The menu stays open; only a
    chosen item closes it here (it takes no key while it does not have the
    foreground, as it has always opened)."""
    menu = open_tray_menu()
    assert menu, "no tray menu"
    shot = shoot_rect(menu["rect"], "menu.png")
    mid = menu_items(menu)[-3] - menu["rect"][1]
    mean = subprocess.run(["convert", shot, "-crop", "16x14+1+%d" % (mid - 7), "-colorspace", "Gray", "-format",
                           "%[fx:mean]", "info:"], capture_output=True, text=True).stdout
    return menu, float(mean or 1)


def choose(menu, item):
    """Clicks 呼出 (the first item of the open menu) or 开机启动 (the item above 语言 Language and 退出)."""
    S.click_at(*item_point(menu, 0 if item == "first" else -3))
    poll(lambda: not [w for w in S.windows("#32768") if w["visible"]], 3)


def muldiv(value, num, den):
    """Windows' MulDiv: rounded half away from zero."""
    q, r = divmod(abs(value) * num, den)
    q += 1 if 2 * r >= den else 0
    return q if value >= 0 else -q


# Controls whose places at 96 dpi (left, top, width, height) show the
# layout's scaling: a button, an edit, a label.
SCALED_SAMPLE = [((192, 176, 81, 25), "退出"), ((224, 296, 49, 20), "3"), ((16, 227, 102, 12), "呼出本窗口快捷键:")]


def misplaced(dpi):
    """The sample controls not at their places for dpi, with where they are.
    A label may reach lower: it is as tall as its face's line."""
    scale = lambda v: muldiv(v, dpi, 96)
    got = {text: (kind, rect) for kind, rect, text in S.children(FORM)}
    want = {text: (scale(left), scale(top), scale(left) + scale(width), scale(top) + scale(height))
            for (left, top, width, height), text in SCALED_SAMPLE}

    def placed(text):
        kind, rect = got.get(text, (None, None))
        if rect is None or kind != "Static":
            return rect == want[text]
        return rect[:3] == want[text][:3] and rect[3] >= want[text][3]
    return {text: got.get(text, (None, None))[1] for text in want if not placed(text)}


def restart_wineserver():
    """Every process of the prefix, all the suite's own, ends with its
    server: the next one reads the registry and the display afresh."""
    S.run(["wineserver", "-k"])
    S.run(["wineserver", "-w"])


def set_system_dpi(dpi):
    """The prefix's DPI; Wine reads it as its server starts, so the server
    (and every program of the prefix) is ended."""
    S.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d",
           str(dpi), "/f"])
    restart_wineserver()


def case_modules():
    """Every cases_*.py beside this file, in name order."""
    return runner.case_modules(os.path.dirname(os.path.abspath(__file__)))


def run_cases(modules):
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        return 2
    S.open(args[0])
    try:
        try:
            S.start()
        except Exception:  # no display, no prefix: nothing can run
            traceback.print_exc()
            print("0 passed, 1 failed")
            return 1
        if "--shots" in args:
            out = args[args.index("--shots") + 1]
            suite = runner.load_cases(modules, ["T01StartAndWindow.test_window_layout_texts_and_heights",
                                         "T08TrayState.test_the_menu_while_locked_shows_the_new_items",
                                         "T12Language.test_language_en_shows_the_window_and_the_tip_in_english",
                                         "T12Language.test_the_submenu_switches_the_tip_at_once_and_the_choice_is_written_at_exit"])
            result = unittest.TextTestRunner(verbosity=2).run(suite)
            for name in ("win32-215.png", "win32-329.png", "win32-tray-menu.png", "win32-english.png",
                         "win32-tray-menu-english.png"):
                shutil.copy(os.path.join(S.shots, name), os.path.join(out, name))
            return 0 if result.wasSuccessful() else 1
        if "--measure" in args:
            return measure()
        if "--lock-figures" in args:
            return lock_figures()
        names = [a for a in args[1:] if not a.startswith("--")]
        suite = runner.load_cases(modules, names)
        result = unittest.TextTestRunner(verbosity=2, resultclass=runner.Result).run(suite)
    finally:
        S.stop()
    failed = len(result.failures) + len(result.errors)
    print(runner.retry_summary())
    print("%d passed, %d failed" % (result.testsRun - failed, failed))
    return 0 if failed == 0 and result.testsRun > 0 else 1


def lock_figures(changes=1000):
    """The delay from a change of the foreground window to the clip applied
    or removed, over `changes` changes between a locked test window and
    another; median, p99 (over 500 samples or more) and max. Figures, not a
    test."""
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
        # About a tenth of a second a change, and Wine slower at times.
        lines = S.probe("switch-latency", "QvFiguresLocked", "QvFiguresOther", str(changes // 2),
                        timeout=60 + changes * 0.5).splitlines()
        names = {"apply": "applied", "release": "released", "": "applied or released"}
        for kind in ("apply", "release", ""):
            values = sorted(float(l.split()[1]) for l in lines if l.startswith(kind) and len(l.split()) == 2)
            if not values:
                continue
            # Fewer samples than 500 say too little of their last per cent.
            p99 = ("p99=%.1f ms" % values[min(len(values) - 1, int(0.99 * len(values)))]
                   if len(values) >= 500 else "p99 n/a (under 500)")
            print("foreground change -> clip %s: n=%d median=%.1f ms %s max=%.1f ms" %
                  (names[kind], len(values), values[len(values) // 2], p99, values[-1]))
        print("(Wine %s, tick 100 ms)" % S.run(["wine", "--version"]).strip())
        target.activate()
        poll(lambda: S.clip() == want, 3, 0.05)
        idle_figures("locked, its window in front")
        other.activate()
        poll(lambda: S.clip() == S.screen(), 3, 0.05)
        idle_figures("locked, another window in front")
        target.key("ctrl+l", lambda: S.clip() == S.screen())
        idle_figures("unlocked, no program listed")
    finally:
        app.kill()
        other.close()
        target.close()
    listing = App("figures-listed", b"[AutoLock]\r\ngame.exe=Client\r\n").start()
    try:
        idle_figures("unlocked, a program listed")
    finally:
        listing.kill()
    return 0


def prefix_processes():
    """{comm: unix pid} of the processes running in this run's prefix."""
    found = {}
    want = ("WINEPREFIX=" + S.env["WINEPREFIX"]).encode()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                if want not in f.read().split(b"\0"):
                    continue
            with open("/proc/%s/comm" % pid) as f:
                found[f.read().strip()] = int(pid)
        except OSError:
            pass
    return found


def cpu_and_wakeups(pid):
    """CPU seconds and context switches (each a wake-up from a sleep or a
    preemption) of all threads of a process so far."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    coarse = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    fine, switches = 0, 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            # Nanoseconds on the CPU: finer than the clock ticks of stat.
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                fine += int(f.read().split()[0])
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                switches += sum(int(line.split()[1]) for line in f
                                if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")))
        except OSError:
            pass
    # Threads that ended are in stat alone.
    return max(fine / 1e9, coarse), switches


def idle_figures(state, seconds=20):
    """CPU and wake-ups a second of quorvelle.exe and the Wine server over
    `seconds` with nothing happening. Figures, not a test."""
    procs = prefix_processes()
    pids = [("quorvelle.exe", procs.get("quorvelle.exe")),
            ("Wine server", procs.get("wineserver64") or procs.get("wineserver"))]
    if not all(pid for _, pid in pids):
        print("idle, %s: processes not found (%s)" % (state, sorted(procs)))
        return
    time.sleep(1.0)  # what the last step started settles
    before = [cpu_and_wakeups(pid) for _, pid in pids]
    t0 = time.monotonic()
    time.sleep(seconds)
    span = time.monotonic() - t0
    after = [cpu_and_wakeups(pid) for _, pid in pids]
    print("idle, %s, %.0f s: %s" % (state, span, ", ".join(
        "%s %.2f %% of a core, %.1f wake-ups/s" % (name, 100 * (a[0] - b[0]) / span, (a[1] - b[1]) / span)
        for (name, _), b, a in zip(pids, before, after))))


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
