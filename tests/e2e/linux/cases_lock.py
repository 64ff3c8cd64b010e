"""End-to-end cases: lock."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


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

    def test_no_lock_on_what_is_no_programs_window(self):
        """Our own window, a desktop and a dock in front: --lock and Ctrl+L
        take no lock, as with no window in front; a program's window after
        them is locked as ever."""
        q = self.program()
        self.assertEqual(active_window(), q.main)
        own = shrink(outer_rect(q.main))
        for lock in (lambda: xdo("key", "ctrl+l"), lambda: q.command("--lock")):
            lock()
            q.processed()
            self.assertTrue(moves_freely(own), "locked onto its own window")
        for kind in ("desktop", "dock"):
            with self.subTest(kind=kind):
                if kind == "dock" and SESSION["manager"] == "i3":
                    self.skipTest("i3 never puts a dock in front")
                other = self.target(kind.title(), 150, 150, 300, 200, kind=kind)
                xdo("windowactivate", str(other.id), check=False)
                wait_until(lambda: active_window() == other.id, 5, f"the {kind} window in front")
                q.command("--lock")
                q.processed()
                self.assertTrue(moves_freely(shrink(client_rect(other.id))), f"locked onto a {kind} window")
                other.close()
        t = self.target()
        clip = self.lock_on(t)
        self.assertConfined(clip)

    def test_invalid_inset_gives_the_error_box_and_no_clip(self):
        q = self.program(settings="[Option]\nTitleHeight=abc\n")
        t = self.target()
        t.activate()
        xdo("key", "ctrl+l")
        box = wait_until(q.box, 5, "the error box")
        self.assertEqual(q.box_text(box), ("Quorvelle", "'abc' is not a valid integer value."))
        self.assertGreater(red_pixels(box), 50, "no stop icon")
        # One box at a time: Ctrl+L and --lock under it do nothing.
        xdo("key", "ctrl+l")
        self.assertEqual(q.command("--lock"),
                         (1, "", "No lock: a message box of Quorvelle is open; close it first\n"))
        q.processed()
        self.assertEqual(len(q.boxes()), 1)
        self.assertTrue(moves_freely(shrink(outer_rect(t.id))))
        q.dismiss(q.box())
        self.assertIsNone(q.box())
        # Gone, the next Ctrl+L fails again in a box of its own: no lock was taken.
        xdo("key", "ctrl+l")
        box = wait_until(q.box, 5, "the error box again")
        q.processed()
        self.assertEqual(len(q.boxes()), 1)
        q.dismiss(box)
        self.assertIsNone(q.proc.poll())

    def test_insets_larger_than_the_window_take_no_lock_and_say_why(self):
        host = TrayHost()
        self.addCleanup(host.close)
        q = self.program(settings="[Option]\nTitleHeight=400\n", extra_env={"DBUS_SESSION_BUS_ADDRESS": host.address})
        wait_until(host.item, 10, "the tray icon")
        t = self.target("Small", 100, 100, 400, 300)
        t.activate()
        xdo("key", "ctrl+l")
        notice = "Quorvelle|边框设置过大，无法锁定此窗口。"
        wait_until(lambda: host.notices() == [notice], 5, "the notice", detail=host.notices)
        q.processed()
        self.assertTrue(moves_freely(outer_rect(t.id)))
        self.assertEqual(host.tip(), "Quorvelle")  # not locked
        # No lock was taken: had it been, Ctrl+L again would release it
        # instead of saying so again.
        xdo("key", "ctrl+l")
        wait_until(lambda: host.notices() == [notice, notice], 5, "a second notice", detail=host.notices)
        self.assertIsNone(q.box())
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

    def test_a_warp_outside_by_another_client_comes_back_at_once(self):
        self.program()
        t = self.target()
        l, top, r, b = self.lock_on(t)
        run(XHELPER, "warp", str(SCREEN_W - 10), str(SCREEN_H - 10))
        # A deadline, not a measure: a warp passes barriers; its crossing of
        # the window's edge brings the pointer back.
        wait_until(lambda: pointer() == (r - 1, b - 1), 1, "the pointer brought back", step=0.01)

    def test_a_warp_into_the_inset_strip_comes_back_within_the_slow_check(self):
        """Just above the clip, inside the window's frame: a warp there may
        cross no window's edge, and only the once-a-second look finds it."""
        self.program()
        t = self.target()
        l, top, r, b = self.lock_on(t)
        run(XHELPER, "warp", str(l + 10), str(top - 1))
        # The look's period (1 s) and as much again for a loaded machine.
        wait_until(lambda: pointer() == (l + 10, top), 2, "the pointer brought back below the strip", step=0.02)

    def test_a_burst_of_moves_and_raises_leaves_the_clip_at_the_last_place(self):
        """Moves that come while the lock reads the window, and changes of
        the stacking only: the clip ends where the window ends."""
        self.program()
        t = self.target("Game", 100, 100, 400, 300)
        other = self.target("Other", 650, 500, 200, 150)
        self.lock_on(t)
        for x, y in ((120, 110), (140, 120), (160, 130), (180, 140)):
            xdo("windowmove", str(t.id), str(x), str(y))
        t.move(200, 150)
        moved = shrink(outer_rect(t.id))
        wait_clipped(moved, 1)
        self.assertConfined(moved)
        xdo("windowraise", str(other.id))
        xdo("windowraise", str(t.id))
        # The raises done; i3, which tiles, answers no configure request.
        run(XHELPER, "wmsync", str(t.id), check=False)
        # Some managers (xfwm4) give a raised window the focus: the lock frees
        # while the other is in front, and holds again once the game is back.
        t.activate()
        wait_clipped(moved, 1)
        self.assertConfined(moved)

    def test_minimized_frees_and_restored_clips(self):
        skip_unless_minimizing()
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


    def test_a_window_left_off_the_shrunk_screen_holds_nothing_until_it_is_back(self):
        """A monitor unplugged or its resolution lowered: the locked window
        ends wholly beyond the screen's edge; the pointer is free on the
        whole screen, and held again once the window is back on it."""
        x = OwnServer(self, 1024, 768)
        game = x.window("Game", 700, 520, 300, 200)
        x.run("xrandr", "--newmode", "640x480", "25.18", "640", "656", "752", "800", "480", "490", "492", "525",
              "-hsync", "-vsync")
        x.run("xrandr", "--addmode", "screen", "640x480")
        q = x.program()
        x.focus(game)
        x.run("xdotool", "key", "ctrl+l")
        held = (703, 543, 997, 717)  # no frame: the window shrunk by 3/23/3/3
        wait_until(lambda: x.held_to(held), 5, "the clip at the game")
        x.run("xrandr", "--output", "screen", "--mode", "640x480", "--fb", "640x480")
        wait_until(lambda: x.root_size() == (640, 480), 5, "the screen at 640x480")
        # Free on the whole small screen, whichever way it is pushed.
        wait_until(lambda: x.push(320, 240, -2000, -2000) == (0, 0) and x.push(320, 240, 2000, 2000) == (639, 479),
                   2, "the pointer free on the small screen", detail=lambda: f"pushed to {x.push(320, 240, -2000, -2000)}")
        # And left where it is: no look of the safety net pulls it to a corner.
        x.run(XHELPER, "warp", "320", "240")
        time.sleep(2.5)  # the scenario's time: more than two of the safety net's looks
        self.assertEqual(pointer(x.env), (320, 240))
        x.run("xrandr", "--output", "screen", "--mode", "1024x768", "--fb", "1024x768")
        wait_until(lambda: x.root_size() == (1024, 768), 5, "the screen at 1024x768 again")
        wait_until(lambda: x.held_to(held), 2, "the clip at the game again", detail=lambda: x.confined_to(held))
        self.assertIsNone(q.poll())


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


    def shadowed_game(self, mode):
        """A window that draws its own frame, locked in `mode`; returns it and
        a function giving the rectangle that mode holds for a given shadow."""
        q = self.program(settings=f"[Option]\nClipTo={mode}\n")
        t = self.target("Header bar", 140, 120, 440, 340, shadow=(20, 20, 15, 25))

        def held(shadow):
            l, top, r, b = client_rect(t.id)
            seen = (l + shadow[0], top + shadow[2], r - shadow[1], b - shadow[3])
            if mode == "client":
                return seen
            extents = run("xprop", "-id", str(t.id), "_NET_FRAME_EXTENTS", check=False)
            if "=" in extents:
                el, er, et, eb = (int(v) for v in extents.split("=")[1].split(","))
            else:  # a manager that names none (i3): its frame around the window
                f = frame_rect(t.id)
                el, et, er, eb = l - f[0], top - f[1], f[2] - r, f[3] - b
            return shrink((seen[0] - el, seen[1] - et, seen[2] + er, seen[3] + eb))
        t.activate()
        xdo("key", "ctrl+l")
        return q, t, held

    def test_a_window_drawing_its_own_frame_is_held_without_its_shadow(self):
        """GTK's header bars: the X window holds an invisible shadow, given in
        _GTK_FRAME_EXTENTS; the clip is what is seen, in each mode, and
        follows the shadow as it changes (gone when maximized or tiled)."""
        for mode in ("window", "client"):
            with self.subTest(mode=mode):
                q, t, held = self.shadowed_game(mode)
                try:
                    wait_until(lambda: held_to(held((20, 20, 15, 25))), 2, f"the clip inside the shadow ({mode})",
                               detail=lambda: f"held to {confined_to(held((20, 20, 15, 25)))}, "
                                              f"window {client_rect(t.id)}")
                    run("xprop", "-id", str(t.id), "-f", "_GTK_FRAME_EXTENTS", "32c", "-set", "_GTK_FRAME_EXTENTS",
                        "0,0,0,0")
                    wait_until(lambda: held_to(held((0, 0, 0, 0))), 2, f"the clip without the shadow ({mode})",
                               detail=lambda: f"held to {confined_to(held((0, 0, 0, 0)))}, "
                                              f"window {client_rect(t.id)}")
                finally:
                    t.close()
                    q.end()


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


class MonitorGap(unittest.TestCase):
    """Two monitors of different sizes on one wide screen (RandR 1.5), with a
    strip between them and a corner under the smaller one that no monitor
    shows; no window manager, so a window goes exactly where it is put."""

    LEFT = "1024/270x768/203+0+0"
    RIGHT = "600/158x600/158+1448+0"

    def test_a_window_in_a_gap_between_monitors_holds_nothing_until_it_is_on_one(self):
        x = OwnServer(self, 2048, 768)
        x.run("xrandr", "--setmonitor", "Left", self.LEFT, "screen")
        x.run("xrandr", "--setmonitor", "Right", self.RIGHT, "none")
        self.assertIn("Monitors: 2", x.run("xrandr", "--listmonitors"))
        game = x.window("Game", 100, 100, 300, 200)
        q = x.program()
        x.focus(game)
        x.run("xdotool", "key", "ctrl+l")

        def held(left, top, w=300, h=200):
            return (left + 3, top + 23, left + w - 3, top + h - 3)  # no frame: the window shrunk by 3/23/3/3

        def free_in(rect):
            cx, cy = (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2
            return x.push(cx, cy, -3000, -3000) == (0, 0) and x.push(cx, cy, 3000, 3000) == (2047, 767)

        def move(left, top):
            x.run("xdotool", "windowmove", "--sync", str(game), str(left), str(top))

        wait_until(lambda: x.held_to(held(100, 100)), 5, "the clip at the game on the left monitor")
        for where, (left, top), on_a_monitor in (("in the strip between the monitors", (1060, 200), False),
                                                  ("on the right monitor", (1500, 100), True),
                                                  ("in the corner under the right monitor", (1500, 580), False),
                                                  ("across the strip's edge, held whole", (900, 300), True),
                                                  ("wholly in the strip, by a pixel", (1021, 300), False)):
            with self.subTest(where):
                move(left, top)
                clip = held(left, top)
                if on_a_monitor:
                    wait_until(lambda: x.held_to(clip), 2, f"the clip {where}", detail=lambda: x.confined_to(clip))
                else:
                    wait_until(lambda: free_in(clip), 2, f"the pointer free with the game {where}",
                               detail=lambda: x.confined_to(clip))
        # The monitor under the window unplugged: the window is in a gap now;
        # back, the clip is too.
        move(1500, 100)
        wait_until(lambda: x.held_to(held(1500, 100)), 2, "the clip on the right monitor")
        x.run("xrandr", "--delmonitor", "Right")
        self.assertIn("Monitors: 1", x.run("xrandr", "--listmonitors"))
        wait_until(lambda: free_in(held(1500, 100)), 2, "the pointer free with the right monitor gone",
                   detail=lambda: x.confined_to(held(1500, 100)))
        x.run("xrandr", "--setmonitor", "Right", self.RIGHT, "none")
        wait_until(lambda: x.held_to(held(1500, 100)), 2, "the clip with the right monitor back",
                   detail=lambda: x.confined_to(held(1500, 100)))
        x.run("xdotool", "key", "ctrl+l")
        wait_until(lambda: free_in(held(1500, 100)), 2, "the pointer free after Ctrl+L")
        self.assertIsNone(q.poll())


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
