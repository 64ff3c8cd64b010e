"""End-to-end cases: tray."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


class T23FormMenu(Case):
    def test_a_right_click_on_the_form_opens_the_tray_menu(self):
        app = self.app("form-menu").start()
        form = S.window(FORM)
        left = form["rect"][0]
        # On the form between its two buttons (x 97 to 192 in the client area).
        S.click_at(left + 150, form["rect"][3] - 20, 3)
        menus = poll(lambda: [w for w in S.windows("#32768") if w["visible"]], 5)
        self.assertTrue(menus, "no menu: " + app.state())
        S.xdo("key", "Escape")
        self.assertTrue(poll(lambda: not [w for w in S.windows("#32768") if w["visible"]], 5))


class T08TrayState(Case):
    def test_the_tip_and_the_picture_follow_the_lock(self):
        app = self.app("traystate").start()
        self.assertTrue(poll(tray_has_icon, 5), "no tray icon")
        target = self.wine_window("QvTipTarget 游戏", 200, 150, 400, 300)
        other = self.wine_window("QvTipOther", 650, 420, 300, 200)
        self.assertEqual(tray_tip(), "Quorvelle")
        plain = tray_picture()
        target.activate()
        want = shrunk(target.rect())
        self.assertTrue(target.key("ctrl+l", lambda: S.clip() == want), "clip %s, want %s" % (S.clip(), want))
        other.activate()  # the cursor is free to reach the tray, the lock stays in force
        self.assertTrue(poll(lambda: S.clip() == S.screen(), 3))
        self.assertEqual(tray_tip(), "Quorvelle - 已锁定: QvTipTarget 游戏")
        self.assertNotEqual(tray_picture(), plain, "the picture shows no lock")
        # The lock ends by itself as its window closes.
        target.close()
        self.assertTrue(poll(lambda: app.label(96, 152) == "无", 5), "label %s" % app.label(96, 152))
        self.assertEqual(tray_tip(), "Quorvelle")
        self.assertEqual(tray_picture(), plain)

    def test_the_menu_while_locked_shows_the_new_items(self):
        # Also the README's picture: the menu with the clip modes open.
        self.app("traymenu").start()
        target = self.wine_window("QvMenuGame", 300, 260, 400, 300, exe=program_named("Game.exe"))
        other = self.wine_window("QvMenuOther", 700, 500, 250, 180)
        target.activate()
        self.assertTrue(target.key("ctrl+l", lambda: S.clip() == shrunk(target.rect())))
        other.activate()  # freed: the cursor can reach the tray
        self.assertTrue(poll(lambda: S.clip() == S.screen(), 3))
        menu = open_tray_menu()
        self.assertIsNotNone(menu, "no tray menu")
        # 呼出, 锁定范围, 自动锁定此程序, 开机启动, 语言 Language, 退出: six lines of ink.
        self.assertEqual(len(menu_items(menu)), 6, menu_items(menu))
        S.click_at(*item_point(menu, 1))  # 锁定范围 opens its submenu
        menus = poll(lambda: [w for w in S.windows("#32768") if w["visible"] and w["hwnd"] != menu["hwnd"]], 5)
        self.assertTrue(menus, "no submenu")
        submenu = menus[0]
        self.assertEqual(len(menu_items(submenu)), 3, menu_items(submenu))  # 窗口, 客户区, 显示器
        left = min(menu["rect"][0], submenu["rect"][0])
        right = max(menu["rect"][2], submenu["rect"][2])
        bottom = max(menu["rect"][3], submenu["rect"][3])
        shutil.copy(shoot_rect((0, 0, right + 8, bottom + 8), "tray-menu.png"),
                    os.path.join(S.shots, "win32-tray-menu.png"))
        S.xdo("key", "Escape")
        S.xdo("key", "Escape")

    def test_a_hot_key_held_by_another_program_is_named_in_a_balloon(self):
        holder = subprocess.Popen(["wine", os.path.join(S.helpers, "qv_probe.exe"), "hold-key", "2", str(ord("L")),
                                   "60000"], env=S.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        S.procs.append(holder)
        self.addCleanup(S.end, holder)
        self.assertEqual(holder.stdout.readline().strip(), "held")
        self.app("refused").start()
        notice = "快捷键 Ctrl+L 无法注册，可能已被其他程序占用。"
        self.assertTrue(poll(lambda: notice in S.probe("tips").splitlines(), 10), S.probe("tips"))
        # The program carries on: the other key works.
        S.probe("minimize", FORM)
        self.assertTrue(poll(lambda: form_shown() is False, 5))
        target = self.wine_window("QvRefusedTarget", 600, 100, 300, 200)
        target.activate()
        self.assertTrue(target.key("ctrl+q", lambda: S.window(FORM)["visible"]), "Ctrl+Q did not show it")


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
