"""End-to-end cases: tray."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


class TrayRelease(ProgramTest):
    def test_icon_acts_when_the_button_is_released_over_it(self):
        q = self.program()
        q.minimize()
        icon = wait_until(q.tray_icon, 5, "the tray icon")
        xdo("mousemove", "--window", str(icon), "5", "5")
        xdo("mousedown", "1")
        q.processed()
        self.assertFalse(q.main_visible(), "the press alone showed the window")
        xdo("mouseup", "1")
        wait_until(q.main_visible, 5, "the window shown on the release")
        # Pressed on the icon and released elsewhere: given up.
        q.minimize()
        xdo("mousemove", "--window", str(icon), "5", "5")
        xdo("mousedown", "1")
        xdo("mousemove", str(SCREEN_W // 2), str(SCREEN_H // 2))
        xdo("mouseup", "1")
        q.processed()
        self.assertFalse(q.main_visible(), "a click given up showed the window")
        # The right button opens the menu on release too.
        xdo("mousemove", "--window", str(icon), "5", "5")
        xdo("mousedown", "3")
        q.processed()
        self.assertIsNone(q.menu(), "the press alone opened the menu")
        xdo("mouseup", "3")
        wait_until(q.menu, 5, "the menu open on the release")
        xdo("key", "Escape")
        wait_until(lambda: not q.menu(), 5, "the menu closed by Escape")


class TrayState(ProgramTest):
    def test_the_tip_and_the_picture_follow_the_lock(self):
        host = TrayHost()
        self.addCleanup(host.close)
        q = self.program(extra_env={"DBUS_SESSION_BUS_ADDRESS": host.address})
        self.assertTrue(host.item(), "no icon registered")
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle", 5), host.tip())
        plain = host.picture()
        t = self.target("Game 游戏")
        self.lock_on(t)
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle - 已锁定: Game 游戏", 3), host.tip())
        locked = host.picture()
        self.assertNotEqual(locked, plain, "the picture shows no lock")
        xdo("key", "ctrl+l")
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle", 3), host.tip())
        self.assertEqual(host.picture(), plain)
        # A lock that ends by itself, its window closed, says so too.
        self.lock_on(t)
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle - 已锁定: Game 游戏", 3), host.tip())
        t.close()
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle", 3), host.tip())
        self.assertEqual(host.picture(), plain)
        self.assertEqual(host.notices(), [])  # both keys were free
        self.assertIsNone(q.proc.poll())


class TrayChoices(ProgramTest):
    def test_the_menu_chooses_the_mode_and_lists_the_program_and_both_are_written_at_exit(self):
        q = self.program()
        q.open_tray_menu()
        xdo("key", "Down", "Down", "Right", "Down", "Return")  # 呼出, 锁定范围 ▸ 窗口, 客户区
        game = self.target("Game", 120, 110, 400, 300, instance="Game.exe")
        other = self.target("Other", 600, 450, 300, 200)
        game.activate()
        xdo("key", "ctrl+l")
        client = client_rect(game.id)
        wait_until(lambda: held_to(client), 5, "the client area held")
        other.activate()  # the pointer free to reach the tray, the lock in force
        wait_free(client)
        q.open_tray_menu()
        xdo("key", "Down", "Down", "Down", "Return")  # 呼出, 锁定范围, 自动锁定此程序
        q.processed()
        q.open_tray_menu()
        xdo("key", "Down", "Down", "Down", "Down", "Down", "Down", "Return")  # ..., 开机启动, 语言, 退出
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(q.settings(), b"[HotKey]\nShowKey=Ctrl+Q\nLockKey=Ctrl+L\n[Option]\nTitleHeight=20\n"
                                       b"BorderWidth=3\nClipTo=Client\n[AutoLock]\nGame.exe=Client\n")


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
