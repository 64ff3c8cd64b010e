"""End-to-end cases: lock."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import random
import sys

from harness import *  # noqa: F401,F403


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
        self.assertEqual(box["owner"], FORM)
        # The form takes input again once the handler has ended: no lock,
        # whose caption would show at once.
        self.assertTrue(poll(lambda: S.window(FORM)["enabled"], 3))
        self.assertEqual(app.label(96, 152), "无")
        self.assertEqual(S.clip(), screen)
        # The program carries on.
        self.assertTrue(app.exit())


class T19LockHolds(Case):
    def test_bursts_of_switches_ending_on_the_locked_window_leave_it_clipped(self):
        # Needs the lock to retry a clip the system refused (CursorLock, lock
        # branch): on this code alone some rounds stay free.
        app = self.app("burst").start()
        target = self.wine_window("QvBurstTarget", 200, 150, 400, 300)
        other = self.wine_window("QvBurstOther", 650, 420, 300, 200)
        target.activate()
        want = shrunk(target.rect())
        self.assertTrue(target.key("ctrl+l", lambda: S.clip() == want), "no lock")
        rng = random.Random(19)
        free_rounds = []
        for round_no in range(100):
            # 6-16 switches, 10-30 ms apart, the last onto the locked window.
            switches = rng.randint(6, 16)
            for i in range(switches):
                towards = target if (switches - 1 - i) % 2 == 0 else other
                S.xdo("windowactivate", towards.xid)
                time.sleep(rng.uniform(0.010, 0.030))  # the burst's pace, not a wait for an effect
            in_front = poll(lambda: S.probe("foreground") == "QvTestWin|QvBurstTarget", 3, 0.05)
            if not in_front:
                target.activate()
            # Well past the next tick: a clip not in force by then is lost.
            if not poll(lambda: S.clip() == want, 1.0, 0.05):
                free_rounds.append((round_no, S.clip()))
        print("burst rounds with the cursor free: %d of 100" % len(free_rounds), file=sys.stderr)
        self.assertEqual(free_rounds, [])

    def test_no_lock_on_our_own_window_or_the_tray_menu(self):
        # The refusal itself is the lock's (CursorLock, lock branch); this
        # code says which windows are no program's.
        app = self.app("own").start()
        self.assertTrue(poll(lambda: S.foreground() == FORM, 5), "form not in front: %s" % S.foreground())
        self.assertEqual(quorvelle("--lock"), NO_WINDOW_TO_LOCK)
        self.assertTrue(processed())
        self.assertEqual(app.label(96, 152), "无", "locked onto our own form")
        menu = open_tray_menu()
        self.assertIsNotNone(menu, "no tray menu")
        self.addCleanup(lambda: S.xdo("key", "Escape"))
        in_front = S.probe("foreground")
        self.assertEqual(quorvelle("--lock"), NO_WINDOW_TO_LOCK)
        self.assertTrue(processed())
        self.assertEqual(app.label(96, 152), "无", "locked onto %s" % in_front)
        self.assertEqual(S.clip(), S.screen())

    def test_no_lock_on_the_desktop_window(self):
        # A native X window in front: Wine reports its desktop window.
        app = self.app("desktop").start()
        native = S.spawn(["xmessage", "-geometry", "+300+300", "a native window"])
        self.addCleanup(lambda: S.end(native))
        xid = poll(lambda: S.xdo("search", "--sync", "--class", "xmessage").split("\n")[0], 10)
        self.assertTrue(xid, "no native window")
        poll(lambda: (S.xdo("windowactivate", "--sync", xid) or True) and S.foreground().startswith("#32769"), 5,
             0.3)
        self.assertTrue(S.foreground().startswith("#32769"), "in front: %s" % S.foreground())
        self.assertEqual(quorvelle("--lock"), NO_WINDOW_TO_LOCK)
        self.assertTrue(processed())
        self.assertEqual(app.label(96, 152), "无", "locked onto the desktop window")
        self.assertEqual(S.clip(), S.screen())


# What --lock answers when nothing in front can be locked.
NO_WINDOW_TO_LOCK = (1, "", "No lock: no window in front that can be locked\n")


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


class T24MonitorGap(Case):
    """Two monitors of different sizes on an X server of this class's own
    (RandR 1.5 monitors on one wide screen), with a strip between them and a
    corner under the smaller one that no monitor shows. Wine's RandR side
    reports the screen's one CRTC; with UseXRandR off it reads the monitors
    through Xinerama, which the server answers from the RandR monitors."""

    SIZE = (2048, 768)
    LEFT = "1024/270x768/203+0+0"
    RIGHT = "600/158x600/158+1448+0"
    X11_DRIVER = r"HKCU\Software\Wine\X11 Driver"

    @classmethod
    def setUpClass(cls):
        # Each step's undoing is registered as it is done: a failure half-way
        # leaves the next classes the suite's own display and prefix.
        end_lingering_copies()
        restart_wineserver()
        saved = S.env
        xvfb, display = start_xvfb(*cls.SIZE)
        cls.addClassCleanup(S.end, xvfb)
        S.env = dict(S.env, DISPLAY=display)
        cls.addClassCleanup(setattr, S, "env", saved)
        cls.addClassCleanup(restart_wineserver)
        wm = subprocess.Popen(["openbox"], env=S.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cls.addClassCleanup(S.end, wm)
        S.run(["xrandr", "--setmonitor", "Left", cls.LEFT, "screen"])
        S.run(["xrandr", "--setmonitor", "Right", cls.RIGHT, "none"])
        S.run(["wine", "reg", "add", cls.X11_DRIVER, "/v", "UseXRandR", "/t", "REG_SZ", "/d", "N", "/f"])
        cls.addClassCleanup(S.run, ["wine", "reg", "delete", cls.X11_DRIVER, "/v", "UseXRandR", "/f"])
        restart_wineserver()

    def test_a_window_in_a_gap_between_monitors_holds_nothing_until_it_is_on_one(self):
        self.assertEqual(S.probe("monitors").splitlines(), ["0 0 1024 768", "1448 0 2048 600"])
        screen = S.screen()
        self.assertEqual(screen, (0, 0) + self.SIZE)
        # openbox keeps a tenth of each window on a monitor: wide insets put
        # the clip in a gap all the same.
        app = self.app("gap", b"[Option]\r\nTitleHeight=20\r\nBorderWidth=40\r\n").start()
        target = self.wine_window("QvGapTarget", 100, 100, 300, 200)
        target.activate()
        want = shrunk(target.rect(), 40)
        self.assertTrue(target.key("ctrl+l", lambda: S.clip() == want), "clip %s, want %s" % (S.clip(), want))
        for where, (x, y), on_a_monitor in (("its clip in the strip between the monitors", (984, 200), False),
                                            ("on the right monitor", (1500, 100), True),
                                            ("its clip in the corner under the right monitor", (1500, 560), False),
                                            ("its clip across the strip's edge, held whole", (983, 300), True)):
            with self.subTest(where):
                self.assertEqual(S.probe("move", "QvTestWin", "QvGapTarget", str(x), str(y), "300", "200"), "")
                self.assertTrue(poll(lambda: target.rect()[:2] == (x, y), 3), "not moved: %s" % (target.rect(),))
                want = shrunk(target.rect(), 40) if on_a_monitor else screen
                self.assertTrue(poll(lambda: S.clip() == want, 3, 0.05),
                                "clip %s, want %s, window %s" % (S.clip(), want, target.rect()))
        self.assertEqual(app.label(96, 152), "QvGapTarget")  # in force all along
        self.assertTrue(target.key("ctrl+l", lambda: app.label(96, 152) == "无"))
        self.assertEqual(S.clip(), screen)

if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
