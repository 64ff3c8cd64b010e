#!/usr/bin/env python3
"""End-to-end tests of the Linux program's lock on GNOME: a headless GNOME
Shell 43 (Wayland; X clients through Xwayland) with our extension, the real
program, X test windows as games, and the pointer moved as a mouse moves it
(relative motion through mutter's RemoteDesktop API). One shell serves every
case: it takes a while to start. run.sh sets up the session and the folders.

Under Xwayland an X client learns where the pointer is only while it is over
one of its windows: a backdrop window covers the screen, so the X server's
pointer (qv_xhelper pointer) is the compositor's.

Usage (from run.sh): e2e.py BUILD_DIR WORK_DIR [Class[.test_name] ...]
"""
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "linux"))
from harness import end_process  # noqa: E402
from xserver import wait_until  # noqa: E402

import gi  # noqa: E402

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
WORK = os.path.abspath(sys.argv[2])
PROGRAM = os.path.join(BUILD, "quorvelle")
XHELPER = os.path.join(BUILD, "tests", "e2e", "linux", "qv_xhelper")
UUID = "quorvelle@quorvelle.github.io"
SCREEN_W, SCREEN_H = 1280, 720
SHELL_START_TIMEOUT = 120

SERVICE = ("io.github.quorvelle.Shell", "/io/github/quorvelle/Shell", "io.github.quorvelle.Shell1")
REMOTE = "org.gnome.Mutter.RemoteDesktop"

# What every case shares: the shell, its Xwayland display, the pointer.
S = {}


def call(dest, path, iface, method, args=None, reply=None, timeout=5000):
    result = S["bus"].call_sync(dest, path, iface, method, args, GLib.VariantType(reply) if reply else None,
                                Gio.DBusCallFlags.NONE, timeout, None)
    return result.unpack() if result is not None else ()


def ext(method, signature=None, *values):
    args = GLib.Variant(signature, values) if signature else None
    return call(*SERVICE, method, args)


def has_owner(name):
    return call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                GLib.Variant("(s)", (name,)))[0]


def shell_property(name, value=None):
    args = ("org.gnome.Shell", name) if value is None else ("org.gnome.Shell", name, value)
    method = "Get" if value is None else "Set"
    out = call("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", method,
               GLib.Variant("(ss)" if value is None else "(ssv)", args))
    return out[0] if out else None


def shell_log():
    with open(S["log_path"], errors="replace") as f:
        return f.read()


def focus():
    return ext("GetFocus")[0]


def window(wid):
    """(exists, title, program, pid, kind, frame, client, monitor, minimized)"""
    return ext("GetWindow", "(t)", wid)


def frame(wid):
    return window(wid)[5]


def clip():
    """(held, window, (x, y, w, h)) as the extension holds it."""
    return ext("GetClip")


def focused_titled(title):
    w = focus()
    return w if w and window(w)[1] == title else 0


def x_env():
    return dict(os.environ, DISPLAY=S["display"], XAUTHORITY=S["xauth"])


def pointer():
    out = subprocess.run([XHELPER, "pointer"], env=x_env(), capture_output=True, text=True, timeout=10).stdout
    return tuple(int(v) for v in out.split())


def move(dx, dy):
    """Relative motion, as a mouse gives it."""
    call(REMOTE, S["remote"], REMOTE + ".Session", "NotifyPointerMotionRelative", GLib.Variant("(dd)", (dx, dy)))


def wait_pointer(expected, what, timeout=3):
    """The motion sent is handled once the pointer reads where it must end."""
    wait_until(lambda: pointer() == expected, timeout, f"the pointer at {expected} ({what})",
               detail=lambda: f"pointer at {pointer()}, clip {clip()}")


def move_expect(dx, dy, expected, what):
    move(dx, dy)
    wait_pointer(expected, what)


def clamped(point, rect):
    """Where relative motion leaves the pointer inside rect's barriers:
    mutter clamps onto the lines, the last pixel inside on the right and
    bottom."""
    x, y, w, h = rect
    return (min(max(point[0], x), x + w - 1), min(max(point[1], y), y + h - 1))


def on_screen(point):
    return clamped(point, (0, 0, SCREEN_W, SCREEN_H))


def move_to(point):
    """Moves the free pointer to point."""
    here = pointer()
    move_expect(point[0] - here[0], point[1] - here[1], point, f"moved freely to {point}")


class XWindow:
    """A test window of qv_xhelper: a plain X top-level."""

    def __init__(self, title, x, y, w, h, instance="qvtarget"):
        self.title = title
        self.proc = subprocess.Popen([XHELPER, "window", title, str(x), str(y), str(w), str(h), instance], env=x_env(),
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.xid = int(self.proc.stdout.readline())
        self.id = wait_until(lambda: focused_titled(title), 10, f"the window {title!r} in front")

    def activate(self):
        subprocess.run(["xdotool", "windowactivate", str(self.xid)], env=x_env(), capture_output=True, timeout=10)
        wait_until(lambda: focus() == self.id, 5, f"the window {self.title!r} in front again")

    def close(self):
        end_process(self.proc)


def start_system_bus():
    """An empty system bus of the run's own: the shell asks logind there
    whenever /run/systemd/seats exists, and must get no answer."""
    config = os.path.join(WORK, "system-bus.conf")
    with open(config, "w") as f:
        f.write(f"""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path={WORK}/system-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="root"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
""")
    p = subprocess.Popen(["dbus-daemon", "--config-file", config, "--nofork", "--print-address=1"],
                         stdout=subprocess.PIPE, text=True)
    return p, p.stdout.readline().strip()


def start_shell():
    S["system_bus"], system_address = start_system_bus()
    env = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=system_address, XDG_SESSION_TYPE="wayland")
    shutil.copytree(os.path.join(BUILD, "gnome-extension", "43"),
                    os.path.join(os.environ["XDG_DATA_HOME"], "gnome-shell", "extensions", UUID))
    # The extension enabled before the shell starts; no blank screen and
    # no lock during the run.
    for schema, key, value in (("org.gnome.shell", "enabled-extensions", f"['{UUID}']"),
                               ("org.gnome.desktop.session", "idle-delay", "uint32 0")):
        subprocess.run(["gsettings", "set", schema, key, value], env=env, check=True, timeout=30)
    S["log_path"] = os.path.join(WORK, "shell.log")
    S["log"] = open(S["log_path"], "w")
    S["shell"] = subprocess.Popen(["gnome-shell", "--headless", "--wayland", "--virtual-monitor",
                                   f"{SCREEN_W}x{SCREEN_H}"], env=env, stdout=S["log"], stderr=subprocess.STDOUT)
    S["bus"] = Gio.bus_get_sync(Gio.BusType.SESSION)

    def state():
        return f"shell {'running' if S['shell'].poll() is None else 'ended'}; its log ends:\n{shell_log()[-3000:]}"

    wait_until(lambda: S["shell"].poll() is None and has_owner(SERVICE[0]), SHELL_START_TIMEOUT,
               "the extension on the session bus", step=0.2, detail=state)
    display = wait_until(lambda: re.search(r"Using public X11 display (:\d+)", shell_log()), 10,
                         "Xwayland's display in the shell's log", detail=state)
    S["display"] = display.group(1)
    run_dir = os.environ["XDG_RUNTIME_DIR"]
    auth = wait_until(lambda: [f for f in os.listdir(run_dir) if f.startswith(".mutter-Xwaylandauth.")], 10,
                      "Xwayland's auth file")
    S["xauth"] = os.path.join(run_dir, auth[0])
    # The start-up ends (its animation over) before the overview it opens,
    # where no window gets the focus, can be left.
    wait_until(lambda: "GNOME Shell started at" in shell_log(), 30, "the shell's start-up to end", detail=state)
    shell_property("OverviewActive", GLib.Variant("b", False))
    wait_until(lambda: shell_property("OverviewActive") is False, 10, "the overview left", detail=state)
    S["remote"] = call(REMOTE, "/org/gnome/Mutter/RemoteDesktop", REMOTE, "CreateSession", None, "(o)")[0]
    call(REMOTE, S["remote"], REMOTE + ".Session", "Start")
    S["backdrop"] = XWindow("backdrop", 0, 0, SCREEN_W, SCREEN_H)
    # From wherever it starts (the top bar, say, where no X window sees it)
    # to the corner, which the backdrop covers. mutter may drop the first
    # motions of a session it has only begun to set up (its device is made
    # on the input thread), and nothing says when it is ready: the motion is
    # sent again then, and the resends are counted and reported.
    corner = (SCREEN_W - 1, SCREEN_H - 1)
    for attempt in range(5):
        move(10 * SCREEN_W, 10 * SCREEN_H)
        try:
            wait_pointer(corner, "the pointer in the bottom right corner", timeout=1)
            break
        except AssertionError:
            if attempt == 4:
                raise
            S["resends"] = S.get("resends", 0) + 1


def stop_shell():
    for name in ("backdrop",):
        if name in S:
            S[name].close()
    if "remote" in S:
        try:
            call(REMOTE, S["remote"], REMOTE + ".Session", "Stop")
        except GLib.Error:
            pass
    for name in ("shell", "system_bus"):
        if name in S:
            end_process(S[name])
    if "log" in S:
        S["log"].close()


class Program:
    """One run of the real program with a home of its own; with insets 0 the
    clip is the window's frame."""

    count = 0

    def __init__(self, settings="[Option]\nTitleHeight=0\nBorderWidth=0\n"):
        Program.count += 1
        self.home = os.path.join(WORK, f"program-{Program.count}")
        config = os.path.join(self.home, "config")
        os.makedirs(os.path.join(config, "Quorvelle"))
        with open(os.path.join(config, "Quorvelle", "Quorvelle.ini"), "w") as f:
            f.write(settings)
        self.env = dict(x_env(), HOME=self.home, XDG_CONFIG_HOME=config,
                        XDG_RUNTIME_DIR=os.path.join(self.home, "run"))
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        self.output = open(os.path.join(self.home, "output"), "w+")
        self.proc = subprocess.Popen([PROGRAM], env=self.env, stdout=self.output, stderr=subprocess.STDOUT)
        try:
            # Its window comes in front once it takes commands.
            wait_until(lambda: window(focus())[3] == self.proc.pid, 15, "the program's window in front",
                       detail=self.state)
        except BaseException:
            end_process(self.proc, signal.SIGKILL)
            raise

    def state(self):
        self.output.flush()
        self.output.seek(0)
        status = self.proc.poll()
        return f"{'running' if status is None else f'exited with {status}'}, printed: {self.output.read()!r}"

    def command(self, *args):
        r = subprocess.run([PROGRAM, *args], env=self.env, capture_output=True, text=True, timeout=15)
        return r.returncode, r.stdout + r.stderr

    def end(self, sig=signal.SIGTERM):
        end_process(self.proc, sig)
        self.output.close()


class GnomeCase(unittest.TestCase):
    """A game window in front, the program running, the pointer in the game,
    then `quorvelle --lock`: the clip is the game's frame."""

    settings = "[Option]\nTitleHeight=0\nBorderWidth=0\n"
    facet = 5  # which rectangle of the window's facts the clip is: its frame

    def setUp(self):
        self.game = XWindow("game", 300, 200, 400, 300)
        self.addCleanup(self.game.close)
        # Never trapped after a case: nothing of ours holds once the program is gone.
        self.addCleanup(lambda: wait_until(lambda: not clip()[0], 3, "no clip left after the case"))
        self.program = Program(self.settings)
        self.addCleanup(self.program.end)
        self.game.activate()
        x, y, w, h = frame(self.game.id)
        move_to((x + w // 2, y + h // 2))
        self.rect = window(self.game.id)[self.facet]
        status, said = self.program.command("--lock")
        self.assertEqual(status, 0, said)
        self.wait_clip(self.rect)

    def wait_clip(self, rect):
        wait_until(lambda: clip() == (True, self.game.id, tuple(rect)), 3, f"the clip on {rect}",
                   detail=lambda: f"clip {clip()}; program {self.program.state()}")

    def wait_released(self, timeout=3):
        wait_until(lambda: not clip()[0], timeout, "the clip released", detail=self.program.state)

    def push(self, dx, dy, what):
        """Moves by (dx, dy) and checks the pointer stopped at the barriers."""
        expected = clamped(tuple(a + b for a, b in zip(pointer(), (dx, dy))), self.rect)
        move_expect(dx, dy, expected, what)

    def assert_free(self):
        """Past the locked window's right edge the pointer goes on."""
        x, y, w, h = self.rect
        here = pointer()
        target = on_screen((x + w + 100, here[1]))
        move_expect(target[0] - here[0], 0, target, "the pointer free past the window's edge")


class Hold(GnomeCase):
    def test_straight_at_every_edge(self):
        for dx, dy, edge in ((1000, 0, "right"), (-1000, 0, "left"), (0, 1000, "bottom"), (0, -1000, "top")):
            self.push(dx, dy, f"held at the {edge} edge")

    def test_diagonal(self):
        # Into each corner and along the edges out of it: no motion sticks.
        for dx, dy in ((700, 500), (-900, -50), (30, 900), (-50, -900), (900, 40), (-5, 700), (-800, -800)):
            self.push(dx, dy, f"diagonal ({dx}, {dy})")

    def test_small_steps(self):
        self.push(1000, 0, "at the right edge")
        for i in range(20):
            self.push(1, 0, f"step {i} against the right edge")
        for i in range(5):
            self.push(-1, 1, f"step {i} back in along it")
        self.push(0, 1000, "at the bottom edge")
        for i in range(20):
            self.push(1, 1, f"step {i} into the corner")
        for i in range(5):
            self.push(-1, -1, f"step {i} out of the corner")

    def test_random_walk(self):
        rng = random.Random(27)
        for i in range(80):
            self.push(rng.randint(-180, 180), rng.randint(-180, 180), f"random step {i}")


class Follow(GnomeCase):
    def test_follows_a_moved_window(self):
        x, y, w, h = self.rect
        subprocess.run(["xdotool", "windowmove", str(self.game.xid), str(x + 150), str(y + 60)], env=x_env(),
                       capture_output=True, timeout=10)
        moved = wait_until(lambda: frame(self.game.id) if frame(self.game.id) != self.rect else None, 5,
                           "the window moved")
        self.rect = moved
        self.wait_clip(moved)
        self.push(1000, 0, "held at the moved window's right edge")
        self.push(0, 1000, "and its bottom edge")
        self.push(-1000, -1000, "and its top left corner")

    def test_follows_a_resized_window(self):
        x, y, w, h = self.rect
        subprocess.run(["xdotool", "windowsize", str(self.game.xid), "250", "150"], env=x_env(),
                       capture_output=True, timeout=10)
        resized = wait_until(lambda: frame(self.game.id) if frame(self.game.id) != self.rect else None, 5,
                             "the window resized")
        self.assertLess(resized[2], w)
        self.rect = resized
        self.wait_clip(resized)
        self.push(1000, 1000, "held at the resized window's bottom right corner")

    def test_minimized_and_back(self):
        subprocess.run(["xdotool", "windowminimize", str(self.game.xid)], env=x_env(), capture_output=True,
                       timeout=10)
        wait_until(lambda: window(self.game.id)[8], 5, "the window minimized")
        self.wait_released()
        self.game.activate()
        self.wait_clip(self.rect)
        self.push(-1000, 0, "held again at the left edge")


class Release(GnomeCase):
    def test_released_while_another_is_in_front_and_back_on_its_return(self):
        other = XWindow("other", 800, 400, 200, 200)
        try:
            self.wait_released()
            self.assert_free()
        finally:
            other.close()
        # The game is in front again once the other one is gone.
        wait_until(lambda: focus() == self.game.id, 5, "the game in front again")
        self.wait_clip(self.rect)
        here = pointer()
        self.assertEqual(clamped(here, self.rect), here, "the pointer was brought back into the window")
        self.push(-1000, 0, "held again at the left edge")

    def test_unlock(self):
        status, said = self.program.command("--unlock")
        self.assertEqual(status, 0, said)
        self.wait_released()
        self.assert_free()

    def test_extension_turned_off(self):
        def extension(command):
            r = subprocess.run(["gnome-extensions", command, UUID], capture_output=True, text=True, timeout=15)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

        extension("disable")
        try:
            wait_until(lambda: not has_owner(SERVICE[0]), 5, "the extension off the bus")
            # Its barriers went with it, and the lock ends: nothing holds.
            self.assert_free()
            status, said = self.program.command("--lock")
            self.assertEqual(status, 1, f"a lock claimed with nothing to hold the cursor: {said}")
            self.assertIn("cannot be held", said)
        finally:
            extension("enable")
            wait_until(lambda: has_owner(SERVICE[0]), 10, "the extension back on the bus")
        # Back on, it holds the cursor again.
        self.assertEqual(self.program.command("--lock")[0], 0)
        self.wait_clip(self.rect)

    def test_program_killed(self):
        self.program.end(signal.SIGKILL)
        # The extension sees the program leave the bus and drops its barriers.
        self.wait_released(timeout=1)
        self.assert_free()


class NoLock(unittest.TestCase):
    def test_own_window_in_front_takes_no_lock(self):
        program = Program()
        self.addCleanup(program.end)
        self.assertEqual(window(focus())[3], program.proc.pid)
        status, said = program.command("--lock")
        self.assertEqual(status, 1, said)
        self.assertFalse(clip()[0])


class ClientArea(GnomeCase):
    settings = "[Option]\nClipTo=client\n"
    facet = 6  # the client area: frame and title bar left out

    def test_holds_the_client_area(self):
        self.assertNotEqual(self.rect, frame(self.game.id))
        for dx, dy in ((1000, 0), (0, -1000), (-1000, 1000)):
            self.push(dx, dy, f"held in the client area ({dx}, {dy})")


class WholeMonitor(GnomeCase):
    settings = "[Option]\nClipTo=monitor\n"
    facet = 7  # the monitor that holds the window

    def test_holds_the_monitor(self):
        self.assertEqual(self.rect, (0, 0, SCREEN_W, SCREEN_H))


class AutoLock(unittest.TestCase):
    """A listed program's window is locked as it comes in front: the program
    names come from the shell (the X window's WM_CLASS instance here)."""

    def test_a_listed_program_is_locked_as_it_comes_in_front(self):
        program = Program("[AutoLock]\ngame.exe=Client\n")
        self.addCleanup(program.end)
        game = XWindow("Game", 200, 150, 400, 300, instance="game.exe")
        self.addCleanup(game.close)
        self.assertEqual(window(game.id)[2], "game.exe")
        client = window(game.id)[6]
        wait_until(lambda: clip() == (True, game.id, client), 3, "the listed program's window locked",
                   detail=lambda: f"clip {clip()}; program {program.state()}")
        other = XWindow("Other", 700, 400, 200, 200)
        wait_until(lambda: not clip()[0], 3, "free while another window is in front")
        other.close()
        wait_until(lambda: clip() == (True, game.id, client), 5, "held again with the game back in front")
        # Its end ends the lock.
        game.close()
        wait_until(lambda: not clip()[0], 3, "free with the game gone")


NATIVE_WINDOW = """
import sys
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
w = Gtk.Window(title=sys.argv[1])
w.set_default_size(320, 240)
w.connect("destroy", Gtk.main_quit)
w.show_all()
Gtk.main()
"""


class NativeWindow(unittest.TestCase):
    """A native Wayland window (GTK on Wayland, no Xwayland) is locked as
    well: the shell's windows, not X's, are what the lock sees."""

    def test_native_window_locked(self):
        program = Program()
        self.addCleanup(program.end)
        # A new window comes in front of the program's.
        env = dict(os.environ, GDK_BACKEND="wayland", WAYLAND_DISPLAY="wayland-0")
        native = subprocess.Popen(["/usr/bin/python3", "-c", NATIVE_WINDOW, "native"], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(end_process, native)
        wid = wait_until(lambda: focused_titled("native"), 10, "the native window in front")
        self.assertEqual(window(wid)[3], native.pid, "the window is the native client's")
        status, said = program.command("--lock")
        self.assertEqual(status, 0, said)
        wait_until(lambda: clip() == (True, wid, frame(wid)), 3, "the clip on the native window's frame",
                   detail=lambda: f"clip {clip()}, frame {frame(wid)}")
        # Its end ends the lock, and the clip with it.
        end_process(native)
        wait_until(lambda: not clip()[0], 3, "the clip released with the native window gone")


def main():
    names = sys.argv[3:]
    loader = unittest.TestLoader()
    module = sys.modules[__name__]
    suite = (unittest.TestSuite(loader.loadTestsFromName(n, module) for n in names) if names
             else loader.loadTestsFromModule(module))
    try:
        start_shell()
    except BaseException as e:
        print(f"the shell did not come up: {e}")
        stop_shell()
        print(f"0 passed, {suite.countTestCases()} failed")
        return 1
    try:
        result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    finally:
        stop_shell()
    failed = len(result.failures) + len(result.errors)
    if S.get("resends"):
        print(f"the session's first motion was sent again {S['resends']} time(s) before the pointer moved")
    print(f"{result.testsRun - failed} passed, {failed} failed")
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
