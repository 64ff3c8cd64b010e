"""End-to-end cases: show hide."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


class ShowAndHide(ProgramTest):
    def test_minimize_hot_key_and_tray_bring_it_back(self):
        q = self.program()
        q.minimize()
        clients = run("xprop", "-root", "_NET_CLIENT_LIST")
        self.assertNotIn(hex(q.main), clients, "a hidden window still has a taskbar entry")
        xdo("key", "ctrl+q")
        wait_until(q.main_visible, 5, "the window back after Ctrl+Q")
        wait_until(lambda: active_window() == q.main, 5, "the window in front after Ctrl+Q")
        # From behind another window too.
        t = self.target("Cover", 300, 200, 500, 400)
        t.activate()
        xdo("key", "ctrl+q")
        wait_until(lambda: active_window() == q.main, 5, "the window in front of the cover")
        # The tray icon's left click.
        q.minimize()
        q.click_tray_icon("1")
        wait_until(q.main_visible, 5, "the window back after the tray click")
        wait_until(lambda: active_window() == q.main, 5, "the window in front after the tray click")

    def test_tray_menu_show(self):
        q = self.program()
        q.minimize()
        q.open_tray_menu()
        self.assertFalse(q.main_visible(), "the right click alone shows nothing")
        xdo("key", "Down", "Return")  # 呼出
        wait_until(q.main_visible, 5, "the window shown by the menu")
        wait_until(lambda: active_window() == q.main, 5, "the window in front after the menu")

    def test_tray_menu_exit_writes_the_settings(self):
        q = self.program()
        self.assertFalse(os.path.exists(q.ini))
        q.open_tray_menu()
        xdo("key", "Down", "Down", "Down", "Down", "Down", "Return")  # 呼出, 锁定范围, 开机启动, 语言, 退出: separators are skipped
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(q.settings(),
                         b"[HotKey]\nShowKey=Ctrl+Q\nLockKey=Ctrl+L\n[Option]\nTitleHeight=20\nBorderWidth=3\n")

    def test_edited_hot_key_takes_effect_and_is_kept(self):
        q = self.program()
        q.open_settings()
        q.click(128 + 70, 224 + 9)  # hkShow
        q.press("k")  # no modifier: the rule makes it Ctrl+K
        q.minimize()
        q.press("ctrl+q")  # no longer the show key
        self.assertFalse(q.main_visible())
        xdo("key", "ctrl+k")
        wait_until(q.main_visible, 5, "the window back after Ctrl+K")
        q.click_exit()
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(ini_values(q.settings())[("hotkey", "showkey")], "Ctrl+K")

    def test_typed_alt_combination_kept_and_a_cleared_edit_releases_the_key(self):
        q = self.program()
        q.open_settings()
        q.click(128 + 70, 248 + 9)  # hkLock
        q.press("alt+l")  # a modifier the rule allows: kept as typed
        q.click(128 + 70, 224 + 9)  # hkShow
        q.press("BackSpace")  # no key: the show key is released
        t = self.target()
        t.activate()
        clip = shrink(outer_rect(t.id))
        q.press("ctrl+l")  # no longer the lock key
        self.assertTrue(moves_freely(clip))
        # Had Ctrl+L still locked, Alt+L would release now and no clip come.
        xdo("key", "alt+l")
        wait_clipped(clip)
        xdo("key", "alt+l")
        wait_free(clip)
        q.press("ctrl+q")  # released
        self.assertNotEqual(active_window(), q.main)
        q.focus(q.main)
        q.click_exit()
        self.assertEqual(q.wait_exit(), 0)
        values = ini_values(q.settings())
        self.assertEqual((values[("hotkey", "showkey")], values[("hotkey", "lockkey")]), ("", "Alt+L"))


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
