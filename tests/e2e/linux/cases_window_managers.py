"""End-to-end cases: window managers."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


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

    def test_extents_left_behind_frame_nothing(self):
        x = OwnServer(self, 1024, 768, "openbox")
        x.program()
        game = x.window("Game", 100, 100, 400, 300)
        managed(x, game)
        lock_in_front(x, game)
        wait_until(lambda: x.held_to(shrink(x.frame_rect(game))), 5, "the lock on the framed game")
        end_process(x.manager, signal.SIGKILL)
        # The server puts the client back on the root, frameless, its
        # extents still on it.
        wait_until(lambda: x.frame_rect(game) == client_rect_on(x, game), 5, "the game without its frame")
        self.assertIn("=", x.run("xprop", "-id", str(game), "_NET_FRAME_EXTENTS"))
        x.focus(game)
        clip = shrink(client_rect_on(x, game))
        wait_until(lambda: x.held_to(clip), 5, f"the clip at the frameless game shrunk, {clip}",
                   detail=lambda: f"held to {x.confined_to(clip)}")


def managed(x, win):
    """Waits for the window manager on OwnServer `x` to have taken `win` in."""
    wait_until(lambda: "WM_STATE(WM_STATE)" in x.run("xprop", "-id", str(win), "WM_STATE") and
               "IsViewable" in x.run("xwininfo", "-id", str(win)), 5, f"window {win} managed")


def lock_in_front(x, win):
    x.run("xdotool", "windowactivate", "--sync", str(win))
    wait_until(lambda: f"{win:#x}" in x.run("xprop", "-root", "_NET_ACTIVE_WINDOW"), 5, f"window {win} in front")
    x.run("xdotool", "key", "ctrl+l")


class WindowManagerReplaced(unittest.TestCase):
    """openbox --replace, as after a change of its theme: the old manager
    lets every window go, the new one frames it again. The locked window is
    still the same window, and the lock holds it through the change."""

    def test_the_lock_stays_through_openbox_replace(self):
        x = OwnServer(self, 1024, 768, "openbox")
        q = x.program()
        game = x.window("Game", 100, 100, 400, 300)
        managed(x, game)
        lock_in_front(x, game)
        wait_until(lambda: x.held_to(shrink(x.frame_rect(game))), 5, "the lock on the framed game")
        check = x.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")
        new = x.start(["openbox", "--replace", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: x.manager.poll() is not None, 10, "the old openbox gone")
        wait_until(lambda: "#" in x.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK") and
                   x.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK") != check, 10, "the new openbox managing")
        managed(x, game)
        run(XHELPER, "wmsync", str(game), env=x.env)
        wait_until(lambda: x.held_to(shrink(x.frame_rect(game))), 5, "the lock on the game in its new frame",
                   detail=lambda: f"held to {x.confined_to(shrink(x.frame_rect(game)))}, front "
                                  f"{x.run('xprop', '-root', '_NET_ACTIVE_WINDOW')}, game {game:#x}")
        # Still the lock taken before: Ctrl+L ends it rather than taking one.
        x.run("xdotool", "key", "ctrl+l")
        wait_until(lambda: not x.held_to(shrink(x.frame_rect(game))), 5, "the lock ended by Ctrl+L")
        self.assertIsNone(q.poll())
        self.assertIsNone(new.poll())


class FrameWithoutExtents(unittest.TestCase):
    """i3 frames its windows but names no _NET_FRAME_EXTENTS: Window mode
    holds the frame shrunk by the insets, not the client."""

    def test_window_mode_shrinks_the_frame(self):
        x = OwnServer(self, 1024, 768, "i3")
        x.program()
        game = x.window("Game", 100, 100, 400, 300)
        managed(x, game)
        self.assertNotIn("=", x.run("xprop", "-id", str(game), "_NET_FRAME_EXTENTS"))
        frame = x.frame_rect(game)
        self.assertNotEqual(frame, client_rect_on(x, game))
        lock_in_front(x, game)
        clip = shrink(frame)
        wait_until(lambda: x.held_to(clip), 5, f"the clip at the frame shrunk, {clip}",
                   detail=lambda: f"held to {x.confined_to(clip)}, client {client_rect_on(x, game)}")


def main_window_of(x, q):
    return x.run("xdotool", "search", "--all", "--pid", str(q.pid), "--name", "^Quorvelle$").split()[0]


def client_rect_on(x, win):
    info = x.run("xwininfo", "-id", str(win))
    get = lambda key: int(info.split(key + ":")[1].split()[0])
    l, t = get("Absolute upper-left X"), get("Absolute upper-left Y")
    return (l, t, l + get("Width"), t + get("Height"))


class FrameBorder(unittest.TestCase):
    """Frames with an X border (fluxbox, awesome): the border is part of the
    outer rectangle, as GetWindowRect counts a window's border."""

    def test_window_mode_counts_the_frames_border(self):
        for manager in ("fluxbox", "awesome"):
            with self.subTest(manager=manager):
                x = OwnServer(self, 1024, 768, manager)
                x.program()
                game = x.window("Game", 100, 100, 400, 300)
                managed(x, game)
                lock_in_front(x, game)
                clip = shrink(x.frame_rect(game))
                wait_until(lambda: x.held_to(clip), 5, f"the clip at the frame shrunk, {clip}",
                           detail=lambda: f"held to {x.confined_to(clip)}, extents "
                                          f"{x.run('xprop', '-id', str(game), '_NET_FRAME_EXTENTS')}")


class HiddenWorkspace(unittest.TestCase):
    """i3 unmaps the windows of a workspace out of view and sets their
    WM_STATE Withdrawn, and so it does for the scratchpad: the window is
    still its client, and the lock holds again when it comes back. Only the
    client's own withdraw or its end ends the lock."""

    def test_a_workspace_switch_and_the_scratchpad_keep_the_lock(self):
        x = OwnServer(self, 1024, 768, "i3")
        self.q = x.program()
        helper = x.start([XHELPER, "withdrawable", "Game", "100", "100", "400", "300"], stdout=subprocess.PIPE,
                         stdin=subprocess.PIPE, text=True)
        game = int(helper.stdout.readline())
        managed(x, game)
        lock_in_front(x, game)
        # Whatever rectangle it holds (the frame's is another case's), the
        # same comes back each time.
        def held():
            f = x.frame_rect(game)
            return x.push((f[0] + f[2]) // 2, (f[1] + f[3]) // 2, 2000, 0)[0] < f[2]
        frame = x.frame_rect(game)
        wait_until(held, 5, "the lock on the game")
        first = x.confined_to(frame)
        i3 = lambda *a: x.run("i3-msg", *a)
        hidden = lambda: "IsViewable" not in x.run("xwininfo", "-id", str(game))
        i3("workspace", "2")
        wait_until(hidden, 5, "the game's workspace out of view")
        wait_until(lambda: not held(), 5, "the pointer free with the game out of view")
        i3("workspace", "1")
        wait_until(lambda: held() and x.confined_to(frame) == first, 5, "the lock back with the game's workspace")
        i3(f"[id={game}]", "move", "scratchpad")
        wait_until(hidden, 5, "the game in the scratchpad")
        wait_until(lambda: not held(), 5, "the pointer free with the game in the scratchpad")
        i3(f"[id={game}]", "scratchpad", "show")
        wait_until(lambda: f"{game:#x}" in x.run("xprop", "-root", "_NET_ACTIVE_WINDOW"), 5, "the game shown again")
        wait_until(held, 5, "the lock back with the game out of the scratchpad")
        # The client's own withdraw ends the lock for good: mapped again and
        # in front, the window is not held.
        helper.stdin.write("withdraw\n")
        helper.stdin.flush()
        self.assertEqual(helper.stdout.readline().strip(), "withdrawn")
        wait_until(lambda: f"{game:#x}" not in x.run("xprop", "-root", "_NET_CLIENT_LIST"), 5, "the game withdrawn")
        helper.stdin.write("map\n")
        helper.stdin.flush()
        managed(x, game)
        x.run("xdotool", "windowactivate", "--sync", str(game))
        wait_until(lambda: f"{game:#x}" in x.run("xprop", "-root", "_NET_ACTIVE_WINDOW"), 5, "the game in front again")
        run(XHELPER, "ping", str(main_window_of(x, self.q)), "2", env=x.env)
        self.assertFalse(held())


class ShownAfterMinimizing(ProgramTest):
    """Minimized, the window is withdrawn to the tray; awesome leaves
    _NET_WM_STATE_HIDDEN on it, and mapped with it the window was minimized
    again now and then. Every way of showing it works every time."""

    ROUNDS = 40

    def test_every_way_of_showing_works_every_round(self):
        q = self.program()
        ways = (("the show key", lambda: xdo("key", "ctrl+q")), ("--show", lambda: q.command("--show")),
                ("a tray click", lambda: q.click_tray_icon("1")))
        for round_ in range(self.ROUNDS):
            name, show = ways[round_ % len(ways)]
            q.minimize()
            show()
            wait_until(q.main_visible, 5, f"the window shown by {name} in round {round_}",
                       detail=lambda: run("xprop", "-id", str(q.main), "_NET_WM_STATE", "WM_STATE", check=False))
            q.processed()
            self.assertTrue(q.main_visible(), f"minimized again after {name} in round {round_}")
            self.assertNotIn("_NET_WM_STATE_HIDDEN", run("xprop", "-id", str(q.main), "_NET_WM_STATE", check=False))


def panel_menu():
    """The menu lxqt-panel draws for an icon, when it is open: a popup of the
    panel's process wider than an icon."""
    out = xdo("search", "--all", "--onlyvisible", "--pid", str(SESSION["panel"].pid), check=False)
    for w in (int(v) for v in out.split()):
        g = geometry(w)
        if g and g["viewable"] and g["popup"] and g["w"] > 64:
            return g
    return None


def drawn(win, x, y, w, h):
    """How many pixels of the area differ from its top left one."""
    out = run("import", "-window", str(win), "-crop", f"{w}x{h}+{x}+{y}", "-depth", "8", "txt:-", timeout=20)
    colours = [line.split()[2] for line in out.splitlines()[1:] if len(line.split()) > 2]
    return sum(1 for c in colours if c != colours[0])


class LxqtPanelMenu(ProgramTest):
    """LXQt's panel shows the icon as a StatusNotifierItem and draws its menu
    itself over dbusmenu, asking the program (AboutToShow) while it opens it.
    The menu opens on a right click, stays open, and its items work."""

    ICON = 16  # the middle of the first icon's cell, from the panel's left end

    def test_a_right_click_in_the_panel_opens_the_menu_and_show_works(self):
        if SESSION["manager"] != "lxqt":
            raise unittest.SkipTest("lxqt-panel runs in the lxqt session of the matrix")
        q = self.program()
        q.minimize()
        panel = geometry(lxqt_panel_window())
        # The icon is drawn once the panel has the item's picture, asked for
        # after its menu.
        wait_until(lambda: drawn(lxqt_panel_window(), 0, 0, self.ICON * 2, panel["h"]) > 20, 10,
                   "the icon drawn in lxqt-panel")
        xdo("mousemove", str(panel["x"] + self.ICON), str(panel["y"] + panel["h"] // 2), "click", "3")
        wait_until(panel_menu, 5, "lxqt-panel's menu open", detail=q.windows_state)
        # The program has answered the panel, and the panel has taken in
        # what the program sent with its answer: still open.
        q.processed()
        lxqt_panel_processed()
        menu = panel_menu()
        self.assertIsNotNone(menu, "lxqt-panel's menu closed once open")
        self.assertFalse(q.main_visible(), "the right click alone shows the window")
        xdo("mousemove", str(menu["x"] + 40), str(menu["y"] + 12), "click", "1")  # 呼出, the first item
        wait_until(q.main_visible, 5, "the window shown by the panel's menu")
        wait_until(lambda: panel_menu() is None, 5, "lxqt-panel's menu closed by the choice")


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


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
