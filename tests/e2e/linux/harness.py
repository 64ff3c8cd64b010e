#!/usr/bin/env python3
"""End-to-end tests of build/linux/quorvelle, driven from outside on an X
server of their own: Xvfb (-displayfd), openbox, trayer as the tray host.
Every program a test starts is ended by its process id.

Usage: e2e.py BUILD_DIR [Class[.test_name] ...], or one cases_*.py alone the same way.
This module holds what every case module shares.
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
from xserver import KeyboardHeld, chinese_messages, start_xvfb, wait_for, wait_until  # noqa: E402,F401
import runner  # noqa: E402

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


# The window managers the suite runs on. Each gets a configuration of the
# tests' own, written into the run's folder: click to focus, no key of its
# own on Ctrl and a letter, no tray of its own (trayer is the tray on each
# but xfwm4, where xfce4-panel's notification area is),
# and windows kept where they ask to be (floating, not tiled).
I3_CONFIG = """# i3 config file (v4)
font pango:DejaVu Sans Mono 8
focus_follows_mouse no
mouse_warping none
focus_on_window_activation focus
for_window [class=".*"] floating enable
"""
FLUXBOX_INIT = """session.screen0.toolbar.visible: false
session.screen0.focusModel: ClickFocus
session.screen0.workspaces: 1
session.styleFile: /usr/share/fluxbox/styles/bloe
"""
AWESOME_RC = """local awful = require("awful")
local beautiful = require("beautiful")
local gears = require("gears")
require("awful.autofocus")
beautiful.init(gears.filesystem.get_themes_dir() .. "default/theme.lua")
awful.layout.layouts = { awful.layout.suit.floating }
awful.screen.connect_for_each_screen(function(s) awful.tag({ "1" }, s, awful.layout.suit.floating) end)
client.connect_signal("manage", function(c)
  c.floating = true
  awful.titlebar(c, { size = 20 })
  c:emit_signal("request::activate", "rules", { raise = true })
end)
"""
ICEWM_PREFERENCES = "ShowTaskBar=0\nClickToFocus=1\n"
# lxqt-panel: one panel along the top with nothing but its StatusNotifierItem
# host, which draws an item's menu itself (dbusmenu); the first icon's cell is
# at its left end.
LXQT_PANEL = """panels=panel1
[panel1]
plugins=statusnotifier
position=Top
panelSize=32
iconSize=22
[statusnotifier]
type=statusnotifier
"""
# xfce4-panel: one panel along the top with nothing but its tray (notification area).
XFCE_PANEL = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="24"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
"""


def write_config(name, text):
    path = os.path.join(SESSION["tmp"], "wm-config", name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    return path


def manager_command(name):
    """The command line and the environment that start the window manager
    `name` with the tests' configuration."""
    if name in ("openbox", "lxqt"):  # LXQt's own choice of manager
        return ["openbox", "--sm-disable"], {}
    if name == "i3":
        return ["i3", "-c", write_config("i3.conf", I3_CONFIG)], {}
    if name == "fluxbox":
        return ["fluxbox", "-rc", write_config("fluxbox-init", FLUXBOX_INIT)], {}
    if name == "awesome":
        return ["awesome", "-c", write_config("rc.lua", AWESOME_RC)], {}
    if name == "icewm":
        folder = os.path.dirname(write_config("icewm/preferences", ICEWM_PREFERENCES))
        return ["icewm"], {"ICEWM_PRIVCFG": folder}
    if name == "xfwm4":
        # Its settings come from xfconfd over a session bus, a bus of its own
        # here: the programs under test see none, as on the other managers.
        SESSION["xfce_bus"] = private_bus()
        return ["xfwm4", "--compositor=off", "--sm-client-disable"], xfce_env()
    raise SystemExit(f"no such window manager: {name}")


MANAGERS = ("openbox", "i3", "xfwm4", "fluxbox", "awesome", "icewm", "lxqt")
# i3 has workspaces and the scratchpad where others minimize.
CANNOT_MINIMIZE = ("i3",)
# The manager of this run: QV_E2E_WM, openbox unless named.
MANAGER = os.environ.get("QV_E2E_WM", "openbox")


def xfce_env():
    # No accessibility bus: it would outlive the session's own bus.
    return {"DBUS_SESSION_BUS_ADDRESS": SESSION["xfce_bus"], "NO_AT_BRIDGE": "1"}


def private_bus():
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=SESSION["env"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    SESSION["procs"].append(bus)
    return bus.stdout.readline().strip()


def start_manager(name, env):
    """Starts the window manager `name` on env's display and returns its
    process once it manages the screen (EWMH's check window names it)."""
    argv, extra = manager_command(name)
    log = tempfile.NamedTemporaryFile(prefix=f"{name}-", suffix=".log", dir=SESSION["tmp"], delete=False)
    wm = subprocess.Popen(argv, env=dict(env, **extra), stdout=log, stderr=subprocess.STDOUT)
    log.close()
    here = lambda *a: run(*a, env=env, check=False)

    def managing():
        check = here("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").split("#")
        if len(check) < 2:
            return False
        return "_NET_SUPPORTING_WM_CHECK" in here("xprop", "-id", check[1].strip(), "_NET_SUPPORTING_WM_CHECK")
    def said():
        with open(log.name, errors="replace") as f:
            return f"exited: {wm.poll()}, printed: {f.read()[-600:]!r}"
    wait_until(managing, 15, f"{name} to manage the screen", detail=said)
    return wm


def start_session(manager=None):
    """The X session the tests share: Xvfb, the window manager (MANAGER
    unless named) and trayer as the tray."""
    SESSION["manager"] = manager or MANAGER
    tmp = tempfile.mkdtemp(prefix="qv-e2e-")
    SESSION["tmp"] = tmp
    SESSION["procs"] = []
    xvfb, display = start_xvfb(SCREEN_W, SCREEN_H)
    SESSION["procs"].append(xvfb)
    env = {k: v for k, v in os.environ.items()
           if k not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "LC_ALL", "LANGUAGE")}
    env.update(chinese_messages(tmp))
    env["DISPLAY"] = display
    env["HOME"] = os.path.join(tmp, "session-home")
    os.makedirs(env["HOME"])
    SESSION["env"] = env
    SESSION["procs"].append(start_manager(SESSION["manager"], env))
    if SESSION["manager"] == "xfwm4":
        # Xfce's own panel is the tray there; it reads its layout through xfconfd.
        config = os.path.join(env["HOME"], ".config", "xfce4", "xfconf", "xfce-perchannel-xml", "xfce4-panel.xml")
        os.makedirs(os.path.dirname(config), exist_ok=True)
        with open(config, "w") as f:
            f.write(XFCE_PANEL)
        panel = subprocess.Popen(["xfce4-panel", "--disable-wm-check"],
                                 env=dict(env, **xfce_env()),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        SESSION["procs"].append(panel)
        wait_until(lambda: selection_owner("_NET_SYSTEM_TRAY_S0"), 15, "xfce4-panel to own the tray selection")
        wm_sync()
        return
    if SESSION["manager"] == "lxqt":
        start_lxqt_panel(env)
        return
    tray = subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                             "--heighttype", "pixel", "--height", "24", "--SetDockType", "true"],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    SESSION["procs"].append(tray)
    wait_until(lambda: selection_owner("_NET_SYSTEM_TRAY_S0"), 10, "trayer to own the tray selection")
    wm_sync()  # trayer's dock is placed before the first program asks for room


def start_lxqt_panel(env):
    """LXQt's panel as the tray: a StatusNotifierItem host (and watcher) on a
    session bus of its own, which every program of the session is given."""
    config = os.path.join(env["HOME"], ".config", "lxqt", "panel.conf")
    os.makedirs(os.path.dirname(config), exist_ok=True)
    with open(config, "w") as f:
        f.write(LXQT_PANEL)
    env["DBUS_SESSION_BUS_ADDRESS"] = private_bus()
    panel = subprocess.Popen(["lxqt-panel"], env=dict(env, NO_AT_BRIDGE="1"), stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    SESSION["procs"].append(panel)
    SESSION["panel"] = panel
    wait_until(lambda: "true" in run("gdbus", "call", "--session", "--dest", "org.kde.StatusNotifierWatcher",
                                     "--object-path", "/StatusNotifierWatcher", "--method",
                                     "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
                                     "IsStatusNotifierHostRegistered", check=False), 15,
               "lxqt-panel's StatusNotifierItem host on the bus")
    wait_until(lxqt_panel_window, 10, "lxqt-panel's panel on the screen")
    wm_sync()


def lxqt_panel_window():
    out = xdo("search", "--onlyvisible", "--pid", str(SESSION["panel"].pid), "--name", "^LXQt Panel$", check=False)
    return next((int(w) for w in out.split()), None)


def lxqt_panel_processed():
    """Returns once lxqt-panel has answered a call over its bus: what it was
    sent before has reached it."""
    run("gdbus", "call", "--session", "--dest", "org.kde.StatusNotifierWatcher", "--object-path",
        "/StatusNotifierWatcher", "--method", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
        "RegisteredStatusNotifierItems")


def stop_session():
    for p in reversed(SESSION.get("procs", [])):
        end_process(p)
    shutil.rmtree(SESSION.get("tmp", "/nonexistent"), ignore_errors=True)


end_process = runner.end_process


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


# Managers that answer _NET_REQUEST_FRAME_EXTENTS for a window they do not
# manage; the others are asked through a window they manage.
ANSWER_FRAME_REQUESTS = ("openbox", "i3", "icewm", "lxqt")  # lxqt: its session runs openbox


def wm_sync(env=None):
    """Returns once the window manager has handled every request made before."""
    if SESSION.get("manager", "openbox") in ANSWER_FRAME_REQUESTS or (env and env is not SESSION["env"]):
        run(XHELPER, "wmsync", env=env)
        return
    clients = re.findall(r"0x[0-9a-f]+", run("xprop", "-root", "_NET_CLIENT_LIST", check=False, env=env))
    if clients:
        run(XHELPER, "wmsync", clients[0], env=env)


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


def skip_unless_minimizing():
    if SESSION.get("manager") in CANNOT_MINIMIZE:
        raise unittest.SkipTest(f"{SESSION['manager']} does not minimize windows")


def embedded(win):
    """The window's parent is not the root: a tray took it in."""
    tree = run("xwininfo", "-tree", "-id", str(win), check=False)
    return "(the root window)" not in next((l for l in tree.splitlines() if "Parent window id" in l), "(the root window)")


def viewable(win):
    return bool((geometry(win) or {}).get("viewable"))


def withdrawn(win):
    """Not managed any more: out of the client list, and its frame gone."""
    tree = run("xwininfo", "-tree", "-id", str(win), check=False)
    return (f"{win:#x}" not in run("xprop", "-root", "_NET_CLIENT_LIST", check=False) and
            "(the root window)" in next((l for l in tree.splitlines() if "Parent window id" in l), ""))


def outer_rect(win):
    """The window's outer rectangle, frame included: by the EWMH frame
    extents, else (i3 names none) the frame itself."""
    g = geometry(win)
    out = run("xprop", "-id", str(win), "_NET_FRAME_EXTENTS", check=False)
    if "=" not in out:
        return frame_rect(win)
    left, right, top, bottom = (int(v) for v in out.split("=")[1].split(","))
    return (g["x"] - left, g["y"] - top, g["x"] + g["w"] + right, g["y"] + g["h"] + bottom)


def frame_rect(win, env=None):
    """The outer rectangle of what the window manager put around the window,
    its X border included (xwininfo gives the border's corner); the window's
    own when it has no frame."""
    here = lambda *a: run(*a, env=env, check=False)
    top = win
    while True:
        parent = re.search(r"Parent window id: (0x[0-9a-f]+)(.*)", here("xwininfo", "-tree", "-id", str(top)))
        if not parent or "(the root window)" in parent.group(2):
            break
        top = int(parent.group(1), 16)
    info = here("xwininfo", "-id", str(top))
    get = lambda key: int(info.split(key + ":")[1].split()[0])
    x, y, border = get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Border width")
    return (x, y, x + get("Width") + 2 * border, y + get("Height") + 2 * border)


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


def wait_managed(win, what):
    """Waits for the window manager to have taken the window in and shown it."""
    wait_until(lambda: "WM_STATE(WM_STATE)" in run("xprop", "-id", str(win), "WM_STATE", check=False), 5,
               f"the window manager to manage {what}")
    wait_until(lambda: viewable(win), 5, f"{what} on the screen")
    wm_sync()  # its frame and place are settled


class TargetWindow:
    """A plain X window of the tests' own helper, framed by the window manager."""

    def __init__(self, title, x, y, w, h, instance=None, kind=None, shadow=None):
        """instance: the WM_CLASS instance name, the program name Wine gives;
        kind: an EWMH window type (dock, desktop); shadow: (left, right, top,
        bottom), a window that draws its own frame with an invisible shadow
        of that size (_GTK_FRAME_EXTENTS)."""
        extra = [instance or "-", kind] if kind else ([instance] if instance else [])
        command = "window"
        if shadow:
            command, extra = "shadowed", [str(v) for v in shadow]
        self.proc = subprocess.Popen([XHELPER, command, title, str(x), str(y), str(w), str(h)] + extra,
                                     env=SESSION["env"], stdout=subprocess.PIPE, text=True)
        self.id = int(self.proc.stdout.readline())
        if kind:
            wait_until(lambda: viewable(self.id), 5, f"{title!r} on the screen")
        else:
            wait_managed(self.id, repr(title))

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
        self.host = subprocess.Popen([TRAYHOST], env=self.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True)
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

    def _ask(self, command, last):
        """Sends a command to the host; the lines it answered with, up to the one `last` accepts."""
        start = len(self.lines)
        self.host.stdin.write(command + "\n")
        self.host.stdin.flush()
        def answered():
            got = self.lines[start:]
            return got if got and last(got[-1]) else None
        return wait_until(answered, 10, f"the tray host's answer to {command!r}")

    def menu(self):
        """The item's menu as a host gets it over dbusmenu: (path, [entries]),
        each entry (id, depth, type, toggle type, toggle state, label); path
        None when the item exports none."""
        got = self._ask("menu", lambda l: l in ("menu-end", "menu none"))
        head = next(l for l in got if l.startswith("menu "))
        if head == "menu none":
            return None, []
        entries = []
        for l in got:
            if l.startswith("entry "):
                i, depth, kind, toggle, state, label = l[6:].split("|", 5)
                entries.append((int(i), int(depth), kind, toggle, state, label))
        return head[5:], entries

    def click(self, entry_id):
        self._ask(f"click {entry_id}", lambda l: l == f"clicked {entry_id}")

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
            try:
                # Its hot keys are grabbed before the window is shown.
                self.main = wait_until(self.find_main, 10, "the main window", detail=self.state)
                wait_until(lambda: active_window() == self.main, 5, "the main window in front")
            except BaseException:
                # No test holds it yet to end it: it would hold the instance and the keys.
                end_process(self.proc, signal.SIGKILL)
                raise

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
            # Wider where longer labels need it (English), never narrower.
            if g and g["w"] >= 289 and g["h"] in (215, 329) and g["viewable"]:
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
            runner.retried(f"window {win} not in front after one activation: given the focus directly")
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

        tries = []

        def copied():
            if tries:
                runner.retried(f"Ctrl+C to box {box} copied nothing: sent again")
            tries.append(1)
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
        tries = []

        def gone_after_return():
            if not viewable(box):
                return True
            if tries:
                runner.retried(f"Return to box {box} left it up: sent again")
            tries.append(1)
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
        """The icon's window: small, shown, and embedded in the tray (not a
        top-level window), wherever the window manager put the tray."""
        out = xdo("search", "--pid", str(self.proc.pid), check=False)
        for w in (int(v) for v in out.split()):
            g = geometry(w)
            if w != self.main and g and g["viewable"] and g["w"] <= 64 and g["h"] <= 64 and embedded(w):
                return w
        return None

    def click_tray_icon(self, button):
        icon = wait_until(self.tray_icon, 5, "the tray icon")
        # The icon is shown by the tray as soon as it is embedded; the
        # program hears of that a moment later, and a click before then is
        # not yet its icon's.
        self.processed()
        xdo("mousemove", "--window", str(icon), "5", "5", "click", button)

    def open_tray_menu(self):
        """Right-clicks the tray icon; the menu is open and has the keyboard
        when this returns."""
        self.click_tray_icon("3")
        # The program has acted on the click; just after a minimize it opens
        # the menu once Qt has seen the window lose the focus (QtTray).
        self.processed()
        menu = wait_for(self.menu, 5)
        if menu is None:
            # Counted, named in the suite's last lines, and clicked again as
            # a user would.
            runner.retried(f"no tray menu after one right click; {self.windows_state()}")
            self.click_tray_icon("3")
            menu = wait_until(self.menu, 5, "the tray menu", detail=self.windows_state)
        self.processed()
        return menu

    def windows_state(self):
        """For a failure's message: this process's windows and the pointer."""
        out = xdo("search", "--all", "--pid", str(self.proc.pid), check=False)
        under = xdo("getmouselocation", check=False).strip()
        return f"windows {[(w, geometry(int(w))) for w in out.split()]}, pointer at {pointer()} ({under})"

    def client_height(self):
        return geometry(self.main)["h"]

    def open_settings(self):
        self.click(16 + 40, 176 + 12)  # btnSetKey
        wait_until(lambda: self.client_height() == 329, 5, "the settings area open")

    def press(self, *keys):
        """Keys the program has acted on when this returns."""
        xdo("key", *keys)
        self.processed()

    def minimize(self):
        """Minimizes the main window; the program hides it on that, and the
        window manager has let it go, frame and all, when this returns. The
        test is skipped on a manager that minimizes no window (i3)."""
        skip_unless_minimizing()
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

    def target(self, title="Target", x=100, y=100, w=400, h=300, instance=None, kind=None, shadow=None):
        t = TargetWindow(title, x, y, w, h, instance, kind, shadow)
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


def other_user(*args, **kw):
    """Runs a program as the unprivileged user nobody."""
    return subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", *args],
                          capture_output=True, text=True, timeout=15, **kw)


def instance_folder():
    """Where this user's instances keep their sockets: a folder only the user can reach."""
    uid = os.getuid()
    run_dir = f"/run/user/{uid}"
    return run_dir if os.path.isdir(run_dir) else f"/tmp/quorvelle-{uid}"


def instance_path(display=None):
    """The socket of this user's instance on `display` (the session's by default)."""
    number = (display or SESSION["env"]["DISPLAY"]).lstrip(":")
    return f"{instance_folder()}/quorvelle-{os.getuid()}-:{number}"


def unix_sockets():
    """(path, flags, state) of every Unix socket /proc lists with a name."""
    with open("/proc/net/unix") as f:
        rows = [line.split() for line in f][1:]
    return [(r[7], r[3], r[5]) for r in rows if len(r) >= 8]


def instance_sockets(*displays):
    """The sockets Quorvelle instances listen on for these displays (the
    session's by default), as /proc lists them. Other test runs on this
    machine hold sockets for their own displays; those are not ours to see."""
    displays = displays or (SESSION["env"]["DISPLAY"],)
    listening = "00010000"
    names = {p for p, flags, _ in unix_sockets() if flags == listening and "quorvelle-" in p}
    return sorted(n for n in names if any(n.endswith("-" + d) for d in displays))


def instance_connections(path):
    """How many connections the instance at `path` holds open now."""
    connected = "03"
    return sum(1 for p, flags, state in unix_sockets() if p == path and flags != "00010000" and state == connected)


PEER = """
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.settimeout(5)
try:
    s.connect(sys.argv[1])
    # A refusing server may close before the line is sent, or after.
    s.sendall(sys.argv[2].encode() + b"\\n")
    print(repr(s.recv(16)))
except OSError as e:
    print(type(e).__name__)
"""


def utf16(text):
    """The bytes of a file Notepad saves as "Unicode": UTF-16 LE with its mark."""
    return b"\xff\xfe" + text.encode("utf-16-le")


class OwnServer:
    """An X server of a test's own, with the program and plain windows on it;
    everything started on it ends with the test."""

    def __init__(self, test, width, height, manager=None):
        """manager: a window manager of MANAGERS to start on it."""
        self.test = test
        xvfb, display = start_xvfb(width, height)
        test.addCleanup(end_process, xvfb, signal.SIGKILL)
        self.env = dict(SESSION["env"], DISPLAY=display)
        self.manager = None
        if manager:
            self.manager = start_manager(manager, self.env)
            test.addCleanup(end_process, self.manager, signal.SIGKILL)

    def run(self, *args):
        return run(*args, env=self.env, check=False)

    def start(self, args, **kw):
        p = subprocess.Popen(args, env=self.env, **kw)
        self.test.addCleanup(end_process, p, signal.SIGKILL)
        return p

    def program(self, *args, mapped=True):
        home = tempfile.mkdtemp(prefix="home-", dir=SESSION["tmp"])
        os.makedirs(os.path.join(home, "run"), mode=0o700)
        env = dict(self.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_RUNTIME_DIR=os.path.join(home, "run"))
        output = program_output(home)
        self.test.addCleanup(output.close)
        q = subprocess.Popen([PROGRAM, *args], env=env, stdout=output, stderr=subprocess.STDOUT)
        self.test.addCleanup(end_process, q, signal.SIGKILL)
        shown = ["--onlyvisible"] if mapped else []
        main = wait_until(lambda: self.run("xdotool", "search", "--all", *shown, "--pid", str(q.pid),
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

    def confined_to(self, rect):
        return confined_to(rect, self.env)

    def held_to(self, rect):
        l, t, r, b = rect
        return confined_to(rect, self.env) == (l, t, r - 1, b - 1)

    def frame_rect(self, win):
        return frame_rect(win, self.env)

    def focus(self, win):
        self.run("xdotool", "windowfocus", str(win))
        wait_until(lambda: self.run("xdotool", "getwindowfocus", "-f").strip() == str(win), 5, f"the focus at {win}")

    def root_size(self):
        info = self.run("xwininfo", "-root")
        get = lambda key: int(info.split(key + ":")[1].split()[0])
        return get("Width"), get("Height")


# Key codes of the evdev keymap an X server on Linux uses, by XKB key name.
KEYCODES = {"AD01": 24, "AD02": 25, "AD06": 29, "AC01": 38, "AC08": 45, "AC09": 46, "AC10": 47, "AB01": 52, "LCTL": 37}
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
        wait_managed(self.id, repr(title))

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


def desktop_of(win):
    out = run("xprop", "-id", str(win), "_NET_WM_DESKTOP", check=False)
    return int(out.split("=")[1]) if "=" in out else None


def current_desktop():
    return int(run("xprop", "-root", "_NET_CURRENT_DESKTOP").split("=")[1])


def client_rect(win):
    g = geometry(win)
    return (g["x"], g["y"], g["x"] + g["w"], g["y"] + g["h"])


def held_to(rect):
    """Relative motion stops at the rectangle's edges (right and bottom
    outside, as both systems count)."""
    l, t, r, b = rect
    return confined_to(rect) == (l, t, r - 1, b - 1)


def case_modules():
    """Every cases_*.py beside this file, in name order."""
    return runner.case_modules(os.path.dirname(os.path.abspath(__file__)))


def run_cases(modules):
    names = sys.argv[2:]
    try:
        # Inside: a session that fails half-way still ends what it started.
        start_session()
        suite = runner.load_cases(modules, names)
        result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout, resultclass=runner.Result).run(suite)
    finally:
        stop_session()
    failed = len(result.failures) + len(result.errors)
    passed = result.testsRun - failed - len(result.skipped)
    print(runner.retry_summary())
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and result.testsRun > 0 else 1
