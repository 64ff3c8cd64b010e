"""End-to-end cases: hotkeys."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


class HotKeys(ProgramTest):
    def test_key_held_by_another_client_is_named_in_a_notice_and_the_program_carries_on(self):
        rival = Rival("l", "ctrl")
        self.addCleanup(rival.close)
        self.assertEqual(rival.answer, "grabbed")
        host = TrayHost()
        self.addCleanup(host.close)
        q = self.program(extra_env={"DBUS_SESSION_BUS_ADDRESS": host.address})
        wait_until(host.notices, 5, "a notice")
        self.assertEqual(host.notices(), ["Quorvelle|快捷键 Ctrl+L 无法注册，可能已被其他程序占用。"])
        t = self.target()
        t.activate()
        xdo("key", "ctrl+l")
        # The rival was given the key, so the program was not; and nothing
        # else it was given before made it lock or complain.
        rival.wait_pressed()
        q.processed()
        self.assertTrue(moves_freely(shrink(outer_rect(t.id))))
        self.assertIsNone(q.box())
        self.assertIsNone(q.proc.poll())
        xdo("key", "ctrl+q")  # the other key works
        wait_until(lambda: active_window() == q.main, 5, "the window in front after Ctrl+Q")

    def test_keys_grabbed_again_after_a_keymap_change(self):
        q = self.program()
        t = self.target()
        t.activate()
        # xdotool types a key symbol the keymap lacks by mapping it onto a
        # spare key code for the moment: two keymap changes.
        q.press("ssharp")
        clip = self.lock_on(t)
        xdo("key", "ctrl+l")
        wait_free(clip)
        self.assertIsNone(q.proc.poll())

    def test_lock_modifiers_do_not_matter(self):
        self.program()
        t = self.target()
        t.activate()
        xdo("key", "Num_Lock")
        self.addCleanup(xdo, "key", "Num_Lock")
        clip = self.lock_on(t)
        xdo("key", "ctrl+l")
        wait_free(clip)


class KeyboardLayouts(ProgramTest):
    """Hot keys mean one key of the active layout, as on Windows; layouts
    without Latin letters keep the Latin keys at their places."""

    def tearDown(self):
        set_layout("-layout", "us", "-option", "")
        super().tearDown()

    def keylog(self):
        log = KeyLog()
        self.addCleanup(log.close)
        return log

    def shows(self, q, log, key):
        q.minimize()
        log.activate()
        tap("LCTL+" + key)
        return wait_until(q.main_visible, 5, f"Ctrl and {key} to show the window")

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
        q.open_settings()
        q.click(128 + 70, 224 + 9)  # hkShow
        tap("LCTL+AD01")
        q.processed()
        self.assertTrue(self.shows(q, log, "AD01"), "Ctrl+A typed in French is not the show key")
        q.focus(q.main)
        q.click_exit()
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
        wait_clipped(clip)  # Ctrl+Z locks
        tap("LCTL+AB01")
        wait_free(clip)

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
                q = self.program(home=self.new_home())
                log = self.keylog()
                clip = shrink(outer_rect(log.id))
                log.activate()
                tap("LCTL+AC09")  # Ctrl+L
                wait_clipped(clip)  # Ctrl+L locks
                tap("LCTL+AC09")
                wait_free(clip)
                self.assertTrue(self.shows(q, log, "AD01"), "Ctrl+Q did not show the window")
                if layout == "ru,us":
                    # Ctrl+K typed in the lock edit is recorded as Ctrl+K.
                    q.focus(q.main)
                    q.open_settings()
                    q.click(128 + 70, 248 + 9)  # hkLock
                    tap("LCTL+AC08")
                    q.processed()
                    log.activate()
                    tap("LCTL+AC08")
                    wait_clipped(clip)  # Ctrl+K locks
                    tap("LCTL+AC08")
                    wait_free(clip)
                    q.focus(q.main)
                    q.click_exit()
                    self.assertEqual(q.wait_exit(), 0)
                    self.assertEqual(ini_values(q.settings())[("hotkey", "lockkey")], "Ctrl+K")
                q.end()
                log.close()

    def test_alt_hot_key_with_meta_on_the_windows_keys(self):
        set_layout("-layout", "us", "-option", "altwin:meta_win")
        self.program(settings="[HotKey]\nLockKey=Alt+L\n")
        log = self.keylog()
        clip = shrink(outer_rect(log.id))
        log.activate()
        tap("LALT+AC09")
        wait_clipped(clip)  # Alt+L locks
        tap("LALT+AC09")
        wait_free(clip)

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
        # Delivered is not yet handled: the last release may still be on its
        # way through the program's loop. An odd count stays clipped and fails.
        wait_free(clip)
        tap("LCTL+AC09")
        wait_clipped(clip)
        tap("LCTL+AC09")
        wait_free(clip)


class Editing(ProgramTest):
    def test_a_modifier_alone_leaves_the_key_held(self):
        q = self.program()
        q.open_settings()
        q.click(128 + 70, 224 + 9)  # hkShow
        tap("LCTL")
        tap("LFSH+LCTL")
        q.minimize()
        tap("LCTL+AD01")  # still Ctrl+Q
        wait_until(q.main_visible, 5, "Ctrl+Q still the show key")
        q.focus(q.main)
        q.click_exit()
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(ini_values(q.settings())[("hotkey", "showkey")], "Ctrl+Q")


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
