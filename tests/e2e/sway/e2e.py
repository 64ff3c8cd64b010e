#!/usr/bin/env python3
"""End-to-end tests of build/linux/quorvelle on sway: a headless sway of
their own (two outputs side by side, Xwayland), the program and its games
run as an unprivileged user, since sway refuses root (the user
quorvelle-e2e, made when missing; as another user than root, that user).
The pointer moves by the tests' own virtual pointer, relatively as a mouse
or absolutely as a tablet, and the same client's overlays over the outputs
see where it is: the position comes on the connection the motion went out
on, so after a round trip it is where sway put the pointer.
Every program a test starts is ended by its process id.

Usage: e2e.py BUILD_DIR [Class[.test_name] ...]; the last line is
"N passed, N failed".
"""
import json
import os
import pwd
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from runner import end_process  # noqa: E402
from xserver import wait_until  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/linux")
USER = "quorvelle-e2e"
OUTPUT_W, OUTPUT_H = 1280, 720
LAYOUT = (0, 0, 2 * OUTPUT_W, OUTPUT_H)
FIRST_OUTPUT = (0, 0, OUTPUT_W, OUTPUT_H)

SWAY_CONFIG = f"""\
xwayland force
output HEADLESS-1 mode {OUTPUT_W}x{OUTPUT_H} position 0 0
output HEADLESS-2 mode {OUTPUT_W}x{OUTPUT_H} position {OUTPUT_W} 0
workspace 1 output HEADLESS-1
workspace 2 output HEADLESS-2
default_border normal 2
default_floating_border normal 2
focus_follows_mouse no
mouse_warping none
# The games map floating at the size they chose: floated and resized after
# they mapped, a client may answer the tiled configure last and keep its size.
for_window [app_id="^qvnative$"] floating enable
for_window [instance="^qvtarget$"] floating enable
"""

SESSION = {}


def user_ids():
    """(uid, gid) the programs run as: the test user when we are root, made
    if missing (a system user with no home and no login), else ourselves."""
    if os.geteuid() != 0:
        return os.getuid(), os.getgid()
    try:
        entry = pwd.getpwnam(USER)
    except KeyError:
        subprocess.run(["useradd", "--system", "--user-group", "--no-create-home", "--home-dir", "/nonexistent",
                        "--shell", "/usr/sbin/nologin", USER], check=True)
        entry = pwd.getpwnam(USER)
    return entry.pw_uid, entry.pw_gid


def as_user(argv):
    uid, gid = SESSION["ids"]
    if os.geteuid() != 0:
        return list(argv)
    return ["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups", "--", *argv]


def owned(path):
    """`path` and what is under it, the test user's."""
    uid, gid = SESSION["ids"]
    os.chown(path, uid, gid)
    for folder, dirs, files in os.walk(path):
        for name in dirs + files:
            os.chown(os.path.join(folder, name), uid, gid)
    return path


def start(argv, env=None, **kwargs):
    p = subprocess.Popen(as_user(argv), env=env or SESSION["env"], **kwargs)
    SESSION["started"].append(p)
    return p


class Ipc:
    """sway's IPC, spoken by the tests themselves."""

    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(5)
        self.sock.connect(path)

    def _read(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise RuntimeError("sway closed its IPC socket")
            data += chunk
        return data

    def ask(self, kind, payload=b""):
        self.sock.sendall(b"i3-ipc" + struct.pack("=II", len(payload), kind) + payload)
        length, _ = struct.unpack("=II", self._read(14)[6:])
        return json.loads(self._read(length))

    def command(self, text):
        results = self.ask(0, text.encode())
        if not all(r.get("success") for r in results):
            raise RuntimeError(f"sway refused {text!r}: {results}")

    def tree(self):
        return self.ask(4)

    def close(self):
        self.sock.close()


def windows(tree=None):
    """Every window of the tree: {id, name, app_id, program, outer, content, output, focused}."""
    found = []

    def walk(node, output):
        if node["type"] == "output":
            output = node["rect"]
        if node["type"] in ("con", "floating_con") and (node.get("app_id") or node.get("window_properties")):
            r, w, d = node["rect"], node["window_rect"], node["deco_rect"]
            found.append({
                "id": node["id"], "name": node.get("name"), "app_id": node.get("app_id"),
                "focused": node["focused"], "pid": node.get("pid"),
                "outer": (r["x"], r["y"] - d["height"], r["x"] + r["width"], r["y"] + r["height"]),
                "content": (r["x"] + w["x"], r["y"] + w["y"], r["x"] + w["x"] + w["width"],
                            r["y"] + w["y"] + w["height"]),
                "output": (output["x"], output["y"], output["x"] + output["width"], output["y"] + output["height"]),
            })
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            walk(child, output)

    walk(tree or SESSION["ipc"].tree(), None)
    return found


def window(con_id):
    return next((w for w in windows() if w["id"] == con_id), None)


def focused():
    return next((w["id"] for w in windows() if w["focused"]), 0)


def ipc():
    return SESSION["ipc"]


class Pointer:
    """The tests' virtual pointer; every motion answers where it ended.
    `motion_only`: another device, which moves the same cursor; where it
    went is asked of the first one (SESSION["pointer"])."""

    def __init__(self, motion_only=False):
        argv = [SESSION["waypointer"]] + (["--motion-only"] if motion_only else [])
        self.proc = start(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        ready = self.proc.stdout.readline()
        if not ready.startswith("ready 0" if motion_only else "ready 2"):
            raise RuntimeError(f"the virtual pointer did not start: {ready!r}")
        self.motion_only = motion_only

    def _say(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline().split()
        if self.motion_only and answer == ["pos", "none"]:
            return SESSION["pointer"].pos()
        if len(answer) != 3 or answer[0] != "pos":
            raise RuntimeError(f"the virtual pointer answered {answer!r} to {line!r}")
        return int(float(answer[1])), int(float(answer[2]))

    def rel(self, dx, dy):
        return self._say(f"rel {dx} {dy}")

    def absolute(self, x, y):
        """As a tablet over the whole layout: x of its width, y of its height."""
        return self._say(f"abs {x} {y} {LAYOUT[2]} {LAYOUT[3]}")

    def pos(self):
        return self._say("pos")

    def move_to(self, x, y):
        cx, cy = self.pos()
        return self.rel(x - cx, y - cy)


def extremes(rect):
    """From the middle of `rect`, relative motion far past each edge: where
    the pointer ended (left, top, right, bottom)."""
    p = SESSION["pointer"]
    l, t, r, b = rect
    cx, cy = (l + r) // 2, (t + b) // 2
    reached = []
    for dx, dy in ((-5000, 0), (0, -5000), (5000, 0), (0, 5000)):
        p.move_to(cx, cy)
        x, y = p.rel(dx, dy)
        reached.append(x if dx else y)
    return tuple(reached)


def held_at(rect):
    """The last pixels inside `rect` on each side, as a hold on it stops the pointer."""
    l, t, r, b = rect
    return (l, t, r - 1, b - 1)


def is_held(rect):
    return extremes(rect) == held_at(rect)


def is_free():
    """The pointer reaches every edge of the layout, by relative and by absolute motion."""
    p = SESSION["pointer"]
    corners = p.absolute(0, 0) == (0, 0) and p.absolute(LAYOUT[2] - 1, LAYOUT[3] - 1) == (LAYOUT[2] - 1, LAYOUT[3] - 1)
    return corners and extremes(LAYOUT) == held_at(LAYOUT)


def wait_held(rect, timeout=5):
    return wait_until(lambda: is_held(rect), timeout, f"the pointer held in {rect}",
                      detail=lambda: f"reached {extremes(rect)}")


def wait_free(timeout=5):
    return wait_until(is_free, timeout, "the pointer free over the whole layout",
                      detail=lambda: f"reached {extremes(LAYOUT)}")


def inset(rect, th, bw):
    l, t, r, b = rect
    return (l + bw, t + bw + th, r - bw, b - bw)


class Game:
    """A floating X window under Xwayland (the tests' own X client), or a
    native Wayland one (foot), of its own size (w x h inside its frame)
    moved to x, y (its frame's corner)."""

    def __init__(self, title, native=False, x=100, y=80, w=400, h=300):
        if native:
            argv = ["foot", "--app-id", "qvnative", "--title", title, f"--window-size-pixels={w}x{h}", "--",
                    "sleep", "600"]
        else:
            argv = [SESSION["xhelper"], "window", title, "0", "0", str(w), str(h)]
        self.output = tempfile.TemporaryFile()
        self.proc = start(argv, stdout=self.output, stderr=subprocess.STDOUT)
        self.title = title
        self.id = wait_until(lambda: next((w["id"] for w in windows() if w["name"] == title), None), 10,
                             f"the window {title!r} in sway's tree")
        ipc().command(f"[con_id={self.id}] move position {x} {y}")

        def placed():
            c, o = self.info()["content"], self.rect()
            return o[:2] == (x, y) and (c[2] - c[0], c[3] - c[1]) == (w, h)

        wait_until(placed, 5, f"{title!r} at {x},{y}, {w}x{h} inside", detail=lambda: str(self.info()))

    def info(self):
        return window(self.id)

    def rect(self):
        return self.info()["outer"]

    def focus(self):
        ipc().command(f"[con_id={self.id}] focus")
        wait_until(lambda: focused() == self.id, 5, f"{self.title!r} focused")

    def close(self):
        end_process(self.proc)
        wait_until(lambda: window(self.id) is None, 5, f"{self.title!r} gone from the tree")


class Program:
    """quorvelle with a home of its own, started minimized."""

    def __init__(self, settings="[Option]\nTitleHeight=0\nBorderWidth=0\n", without=()):
        self.home = tempfile.mkdtemp(prefix="home-", dir=SESSION["tmp"])
        ini = os.path.join(self.home, "config", "Quorvelle", "Quorvelle.ini")
        os.makedirs(os.path.dirname(ini))
        with open(ini, "w") as f:
            f.write(settings)
        owned(self.home)
        self.env = dict(SESSION["env"], HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, "config"))
        for name in without:
            del self.env[name]
        self.output = tempfile.TemporaryFile()
        self.proc = start([SESSION["program"], "--minimized"], env=self.env, stdout=self.output,
                          stderr=subprocess.STDOUT)
        wait_until(lambda: self.proc.poll() is not None or self.command("--unlock")[0] == 0, 10,
                   "the program answering its commands", detail=self.state)
        if self.proc.poll() is not None:
            raise AssertionError(f"the program ended at its start: {self.state()}")
        # With no tray on this sway its window shows, and takes the focus
        # when it maps: a game is focused after that.
        wait_until(lambda: any(w["pid"] == self.proc.pid for w in windows()), 10, "the program's window",
                   detail=self.state)

    def state(self):
        self.output.seek(0)
        printed = self.output.read().decode(errors="replace").strip()
        status = self.proc.poll()
        return f"{'running' if status is None else f'exited with {status}'}, printed: {printed!r}"

    def command(self, *args):
        r = subprocess.run(as_user([SESSION["program"], *args]), env=self.env, capture_output=True, text=True,
                           timeout=15)
        return r.returncode, r.stdout, r.stderr

    def lock(self, game):
        game.focus()
        status, _, err = self.command("--lock")
        if status != 0:
            raise AssertionError(f"--lock failed ({status}): {err.strip()}; {self.state()}")

    def watchers(self):
        """Its release watchers: the children of the program."""
        try:
            with open(f"/proc/{self.proc.pid}/task/{self.proc.pid}/children") as f:
                return [int(p) for p in f.read().split()]
        except OSError:
            return []

    def stop(self):
        end_process(self.proc)


def running(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(") ")[-1].split()[0] != "Z"
    except OSError:
        return False


class SwayCase(unittest.TestCase):
    def setUp(self):
        self.started = len(SESSION["started"])
        self.addCleanup(self.end_started)

    def end_started(self):
        for p in reversed(SESSION["started"][self.started:]):
            end_process(p)
        del SESSION["started"][self.started:]
        # What a case leaves mapped is no later case's start.
        ipc().command(f"input * map_to_region {LAYOUT[0]} {LAYOUT[1]} {LAYOUT[2]} {LAYOUT[3]}, "
                      "input * map_to_output *")

    def program(self, **kwargs):
        return Program(**kwargs)


class Hold(SwayCase):
    def test_holds_at_every_edge_per_clip_mode(self):
        game = Game("Game")
        info = game.info()
        # The floating window's frame as placed: the title bar and borders are part of it.
        self.assertEqual(info["outer"][:2], (100, 80))
        self.assertLess(info["outer"][1], info["content"][1])
        cases = (
            ("Window", "TitleHeight=10\nBorderWidth=4\n", inset(info["outer"], 10, 4)),
            ("Client", "", info["content"]),
            ("Monitor", "", FIRST_OUTPUT),
        )
        for mode, insets, rect in cases:
            with self.subTest(mode=mode):
                q = self.program(settings=f"[Option]\nClipTo={mode}\n{insets}")
                try:
                    q.lock(game)
                    wait_held(rect)
                    # A tablet's absolute motion lands inside too.
                    p = SESSION["pointer"]
                    self.assertEqual(p.absolute(0, 0), rect[:2])
                    x, y = p.absolute(LAYOUT[2] - 1, LAYOUT[3] - 1)
                    self.assertTrue(rect[0] <= x < rect[2] and rect[1] <= y < rect[3], (x, y))
                    # Small steps against a corner stay in.
                    p.move_to(rect[0] + 2, rect[1] + 2)
                    for _ in range(6):
                        x, y = p.rel(-1, -1)
                    self.assertEqual((x, y), rect[:2])
                    self.assertEqual(q.command("--unlock")[0], 0)
                    wait_free()
                finally:
                    q.stop()
                wait_free()

    def test_a_pointer_plugged_in_while_locked_is_held_too(self):
        game = Game("Game")
        q = self.program()
        q.lock(game)
        rect = game.rect()
        wait_held(rect)
        mouse = Pointer(motion_only=True)
        SESSION["pointer"].move_to((rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2)
        self.assertEqual(mouse.rel(-5000, 0)[0], rect[0])
        self.assertEqual(mouse.rel(0, 5000)[1], rect[3] - 1)
        self.assertEqual(q.command("--unlock")[0], 0)
        wait_free()
        self.assertEqual(mouse.rel(5000, 0)[0], LAYOUT[2] - 1)

    def test_native_wayland_window_locked_too(self):
        if shutil.which("foot") is None:
            self.skipTest("foot is not installed")
        game = Game("Native", native=True, x=200, y=150, w=500, h=300)
        self.assertEqual(game.info()["app_id"], "qvnative")
        q = self.program(settings="[Option]\nClipTo=Client\n")
        q.lock(game)
        wait_held(game.info()["content"])
        self.assertEqual(q.command("--unlock")[0], 0)
        wait_free()


class Keys(SwayCase):
    def test_the_lock_key_works_while_an_x_window_has_the_keyboard(self):
        """Ctrl+L is an X11 grab: Xwayland fires it while one of its windows has the keyboard."""
        game = Game("Game")
        q = self.program()
        game.focus()
        subprocess.run(as_user([SESSION["xhelper"], "tap", "LCTL+AC09"]), env=SESSION["env"], check=True, timeout=10)
        wait_held(game.rect())
        self.assertEqual(q.command("--unlock")[0], 0)
        wait_free()


class NoBackend(SwayCase):
    def test_without_swaysock_xwayland_takes_no_lock_and_says_why(self):
        """Under Xwayland with no way to hold the cursor, --lock fails with the reason."""
        game = Game("Game")
        q = self.program(without=("SWAYSOCK",))
        game.focus()
        status, _, err = q.command("--lock")
        self.assertEqual(status, 1, err)
        self.assertIn("cursor", err)
        self.assertTrue(is_free())


class AutoLock(SwayCase):
    def test_listed_programs_lock_when_they_come_in_front_native_and_x(self):
        """Programs by the X class's instance (as on X11) and by a native window's app_id."""
        natives = shutil.which("foot") is not None
        other = Game("Other", x=700, y=300, w=300, h=200)
        q = self.program(settings="[Option]\nTitleHeight=0\nBorderWidth=0\n[AutoLock]\nqvtarget=Client\n"
                                  "qvnative=Window\n")
        game = Game("Game")
        game.focus()
        wait_held(game.info()["content"])
        other.focus()
        wait_free()
        # The game's lock is still in force, freed while it is not in front.
        game.focus()
        wait_held(game.info()["content"])
        self.assertEqual(q.command("--unlock")[0], 0)
        wait_free()
        if natives:
            native = Game("Native", native=True, x=200, y=150, w=500, h=300)
            native.focus()
            wait_held(native.rect())
            self.assertEqual(q.command("--unlock")[0], 0)
            wait_free()


class Follow(SwayCase):
    def test_follows_move_and_resize(self):
        game = Game("Game")
        q = self.program()
        q.lock(game)
        wait_held(game.rect())
        ipc().command(f"[con_id={game.id}] move position 500 200")
        wait_until(lambda: game.rect()[:2] == (500, 200), 5, "the window moved")
        wait_held(game.rect())
        # Sway says nothing of a resize: the backend's look at the window finds it.
        ipc().command(f"[con_id={game.id}] resize set 600 400")
        resized = time.monotonic()
        wait_until(lambda: game.rect()[2] - game.rect()[0] == 600, 5, "the window resized")
        wait_held(game.rect())
        print(f"\n  a resize followed within {time.monotonic() - resized:.3f} s", end=" ", flush=True)
        # Fullscreen: the window is the whole output.
        ipc().command(f"[con_id={game.id}] fullscreen enable")
        wait_until(lambda: game.rect() == FIRST_OUTPUT, 5, "the window fullscreen")
        wait_held(FIRST_OUTPUT)
        ipc().command(f"[con_id={game.id}] fullscreen disable")
        wait_held(game.rect())


class Outputs(SwayCase):
    def test_monitor_mode_follows_the_output_when_its_mode_changes(self):
        game = Game("Game")
        q = self.program(settings="[Option]\nClipTo=Monitor\n")
        q.lock(game)
        wait_held(FIRST_OUTPUT)
        self.addCleanup(ipc().command, f"output HEADLESS-1 mode {OUTPUT_W}x{OUTPUT_H}")
        ipc().command("output HEADLESS-1 mode 1024x600")
        wait_until(lambda: game.info()["output"] == (0, 0, 1024, 600), 5, "the output at its new size")
        wait_held((0, 0, 1024, 600))
        self.assertEqual(q.command("--unlock")[0], 0)
        # Free over the layout as it is now: out of the smaller output to the other.
        wait_until(lambda: SESSION["pointer"].absolute(LAYOUT[2] - 1, 0)[0] == LAYOUT[2] - 1, 5,
                   "the pointer free over the new layout")


class Release(SwayCase):
    def locked_game(self):
        """A game locked in Window mode with no insets, held: (game, program)."""
        game = Game("Game")
        q = self.program()
        q.lock(game)
        wait_held(game.rect())
        return game, q

    def test_released_when_another_window_is_in_front_and_back_on_return(self):
        other = Game("Other", x=700, y=300, w=300, h=200)
        game, _ = self.locked_game()
        other.focus()
        wait_free()
        game.focus()
        wait_held(game.rect())

    def test_released_on_another_workspace_and_back_on_return(self):
        game, _ = self.locked_game()
        ipc().command("workspace 3")
        wait_free()
        ipc().command("workspace 1")
        wait_until(lambda: focused() == game.id, 5, "the game focused again")
        wait_held(game.rect())

    def test_released_in_the_scratchpad_and_held_when_shown(self):
        game, _ = self.locked_game()
        ipc().command(f"[con_id={game.id}] move scratchpad")
        wait_free()
        ipc().command(f"[con_id={game.id}] scratchpad show")
        wait_until(lambda: focused() == game.id, 5, "the game shown and focused")
        wait_held(game.rect())

    def test_held_again_after_sway_reloads_its_config(self):
        """A reload drops the mappings made over the IPC, and sway 1.7 leaves
        the pointer frozen until the next one."""
        game, q = self.locked_game()
        ipc().command("reload")
        wait_held(game.rect())
        self.assertEqual(q.command("--unlock")[0], 0)
        wait_free()

    def test_unlock_releases(self):
        game, q = self.locked_game()
        self.assertEqual(q.command("--unlock")[0], 0)
        wait_free()
        # And locks again after it.
        self.assertEqual(q.command("--lock")[0], 0)
        wait_held(game.rect())

    def test_closing_the_window_releases(self):
        game, q = self.locked_game()
        game.close()
        wait_free()

    def test_exit_releases(self):
        _, q = self.locked_game()
        watchers = q.watchers()
        self.assertEqual(q.command("--exit")[0], 0)
        q.proc.wait(5)
        wait_free()
        for pid in watchers:
            wait_until(lambda: not running(pid), 2, f"the watcher {pid} ended with the program")

    def test_sigkill_frees_the_pointer_within_a_second(self):
        _, q = self.locked_game()
        watchers = q.watchers()
        self.assertEqual(len(watchers), 1, "one release watcher")
        killed = time.monotonic()
        q.proc.send_signal(signal.SIGKILL)
        q.proc.wait(5)
        wait_free(timeout=1)
        print(f"\n  freed {time.monotonic() - killed:.3f} s after SIGKILL", end=" ", flush=True)
        wait_until(lambda: not running(watchers[0]), 2, "the watcher ended after releasing")


class UsersOwnMapping(SwayCase):
    def test_left_alone_while_no_lock_was_taken(self):
        """The release maps every device to the whole layout: only after a lock of ours."""
        other = Game("Other", x=700, y=300, w=300, h=200)
        ipc().command(f"input type:pointer map_to_region 0 0 {OUTPUT_W} {OUTPUT_H}")
        q = self.program()
        other.focus()
        self.assertEqual(q.command("--unlock")[0], 0)
        self.assertEqual(q.command("--exit")[0], 0)
        q.proc.wait(5)
        self.assertTrue(is_held(FIRST_OUTPUT), extremes(FIRST_OUTPUT))


class FakeSway:
    """A socket that answers sway's IPC as far as the release watcher asks
    (the tree's root, commands), and records the commands it is sent."""

    def __init__(self, close_at_once=False, tree=None):
        self.tree = tree
        self.path = os.path.join(tempfile.mkdtemp(prefix="fake-", dir=SESSION["tmp"]), "ipc.sock")
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(self.path)
        self.server.listen(1)
        self.commands = []
        self.connected = threading.Event()
        self.closed = threading.Event()
        self.close_at_once = close_at_once
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        conn, _ = self.server.accept()
        self.connected.set()
        if self.close_at_once:
            conn.close()
            return
        try:
            while True:
                header = conn.recv(14, socket.MSG_WAITALL)
                if len(header) < 14:
                    break
                length, kind = struct.unpack("=II", header[6:])
                payload = conn.recv(length, socket.MSG_WAITALL) if length else b""
                if kind == 4 and self.tree is not None:
                    answer = self.tree
                elif kind == 4:
                    answer = json.dumps({"id": 1, "type": "root", "rect": {"x": 0, "y": 0, "width": 2560,
                                                                           "height": 720}, "nodes": []})
                else:
                    self.commands.append(payload.decode())
                    answer = json.dumps([{"success": True}] * 2)
                conn.sendall(b"i3-ipc" + struct.pack("=II", len(answer), kind) + answer.encode())
        finally:
            conn.close()
            self.closed.set()

    def close(self):
        self.server.close()


class Watcher(unittest.TestCase):
    """The release watcher alone (the program's own binary in its hidden
    mode), against a fake sway: what it does when the program goes, when
    sway goes, and under the signals a session's end sends."""

    def watch(self, sway):
        ours, theirs = socket.socketpair()
        p = subprocess.Popen([os.path.join(BUILD, "quorvelle"), "--sway-release-watcher"], stdin=theirs,
                             env={"PATH": "/usr/bin:/bin", "SWAYSOCK": sway.path}, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT)
        theirs.close()
        self.addCleanup(end_process, p)
        self.addCleanup(ours.close)
        self.addCleanup(sway.close)
        wait_until(sway.connected.is_set, 5, "the watcher connected to sway")
        return ours, p

    def test_releases_the_whole_layout_when_the_program_goes_holding(self):
        sway = FakeSway()
        ours, p = self.watch(sway)
        ours.sendall(b"H")
        ours.close()
        self.assertEqual(p.wait(1), 0)
        self.assertEqual(sway.commands, ["input * map_to_region 0 0 2560 720, input * map_to_output *"])

    def test_releases_without_a_layout_when_the_tree_cannot_be_read(self):
        sway = FakeSway(tree="not a tree")
        ours, p = self.watch(sway)
        ours.sendall(b"H")
        ours.close()
        self.assertEqual(p.wait(1), 0)
        self.assertEqual(sway.commands, ["input * map_to_output *"])

    def test_leaves_the_mappings_alone_when_the_program_released(self):
        sway = FakeSway()
        ours, p = self.watch(sway)
        ours.sendall(b"HRHR")
        ours.close()
        self.assertEqual(p.wait(1), 0)
        self.assertEqual(sway.commands, [])

    def test_ends_with_sway(self):
        sway = FakeSway(close_at_once=True)
        _, p = self.watch(sway)
        self.assertEqual(p.wait(1), 0)  # the program's end of the socket still open

    def test_outlives_the_signals_that_end_a_session(self):
        sway = FakeSway()
        ours, p = self.watch(sway)
        ours.sendall(b"H")
        # It connects to sway only once it ignores them.
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            p.send_signal(sig)
        ours.sendall(b"RH")
        ours.close()
        self.assertEqual(p.wait(2), 0)
        self.assertEqual(len(sway.commands), 1)


def start_session():
    SESSION["started"] = []
    SESSION["ids"] = user_ids()
    tmp = tempfile.mkdtemp(prefix="qv-sway-")
    SESSION["tmp"] = tmp
    os.chmod(tmp, 0o700)
    # The test user runs copies: the build folder may be closed to it.
    for name, path in (("program", "quorvelle"), ("xhelper", "tests/e2e/linux/qv_xhelper"),
                       ("waypointer", "tests/e2e/sway/qv_waypointer")):
        SESSION[name] = shutil.copy(os.path.join(BUILD, path), os.path.join(tmp, os.path.basename(path)))
    # Xwayland, run by the test user, makes no socket folder of its own as root would.
    if os.geteuid() == 0 and not os.path.isdir("/tmp/.X11-unix"):
        os.mkdir("/tmp/.X11-unix")
        os.chmod("/tmp/.X11-unix", 0o1777)
    runtime = os.path.join(tmp, "run")
    os.mkdir(runtime, 0o700)
    home = os.path.join(tmp, "home")
    os.mkdir(home)
    with open(os.path.join(tmp, "sway.conf"), "w") as f:
        f.write(SWAY_CONFIG)
    owned(tmp)
    base = {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": runtime, "LANG": "C.UTF-8"}
    sway_env = dict(base, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman",
                    WLR_HEADLESS_OUTPUTS="2")
    SESSION["sway_log"] = open(os.path.join(tmp, "sway.log"), "w+")
    SESSION["sway"] = start(["sway", "-c", os.path.join(tmp, "sway.conf")], env=sway_env,
                            stdout=SESSION["sway_log"], stderr=subprocess.STDOUT)

    def sway_log():
        SESSION["sway_log"].seek(0)
        return "sway said: " + SESSION["sway_log"].read()[-2000:]

    sock = wait_until(lambda: next((os.path.join(runtime, n) for n in os.listdir(runtime)
                                    if n.startswith("sway-ipc.") and n.endswith(".sock")), None)
                      or SESSION["sway"].poll() is not None, 10, "sway's IPC socket", detail=sway_log)
    if SESSION["sway"].poll() is not None:
        raise RuntimeError(f"sway ended at its start; {sway_log()}")
    SESSION["ipc"] = Ipc(sock)
    # Xwayland's display, as sway gives it to what it starts.
    display_file = os.path.join(tmp, "display")
    ipc().command(f"exec printf %s \"$DISPLAY\" > {display_file}.part && mv {display_file}.part {display_file}")
    display = wait_until(lambda: os.path.exists(display_file) and open(display_file).read(), 10,
                         "Xwayland's display name", detail=sway_log)
    wait_until(lambda: os.path.exists(f"/tmp/.X11-unix/X{display.lstrip(':')}"), 10, "Xwayland's socket",
               detail=sway_log)
    wayland = next(n for n in sorted(os.listdir(runtime)) if n.startswith("wayland-") and not n.endswith(".lock"))
    SESSION["env"] = dict(base, SWAYSOCK=sock, WAYLAND_DISPLAY=wayland, DISPLAY=display)
    SESSION["pointer"] = Pointer()
    SESSION["pointer"].absolute(OUTPUT_W // 2, OUTPUT_H // 2)


def stop_session():
    if "ipc" in SESSION:
        try:
            ipc().command("exit")
        except (OSError, RuntimeError):
            pass
        SESSION["ipc"].close()
    for p in reversed(SESSION.get("started", [])):
        end_process(p)
    if "tmp" in SESSION:
        shutil.rmtree(SESSION["tmp"], ignore_errors=True)


def main():
    names = sys.argv[2:]
    result = None
    try:
        start_session()
        loader = unittest.TestLoader()
        module = sys.modules[__name__]
        suite = (unittest.TestSuite(loader.loadTestsFromName(n, module) for n in names) if names
                 else loader.loadTestsFromModule(module))
        result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    except Exception as e:  # the session itself: no case ran
        print(f"the sway session failed: {e}")
    finally:
        stop_session()
    if result is None:
        print("0 passed, 1 failed")
        return 1
    # A case whose parts (subtests) failed counts once.
    failed = len({getattr(t, "test_case", t).id() for t, _ in result.failures + result.errors})
    passed = result.testsRun - failed - len(result.skipped)
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and result.testsRun > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
