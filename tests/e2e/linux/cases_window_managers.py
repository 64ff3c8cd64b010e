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
