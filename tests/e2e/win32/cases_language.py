"""End-to-end cases: the interface's language."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


class T12Language(Case):
    def test_language_en_shows_the_window_and_the_tip_in_english(self):
        app = self.app("english", ini=b"[Option]\r\nLanguage=en\r\n").start()
        self.assertTrue(poll(tray_has_icon, 5), "no tray icon")
        texts = {text for _, _, text in S.children(FORM)}
        for text in ("Exit", "Settings", "Locked window:", "Show window key:", "Lock/unlock key:",
                     "Title bar height:", "Border width:"):
            self.assertIn(text, texts)
        self.assertFalse({"退出", "设置", "当前锁定窗口:", "无"} & texts, texts)
        # The caption, pushed right by the wider label before it.
        caption = [rect for _, rect, text in S.children(FORM) if text == "None"]
        label = [rect for _, rect, text in S.children(FORM) if text == "Locked window:"]
        self.assertEqual(len(caption), 1, caption)
        self.assertLessEqual(label[0][2], caption[0][0])
        self.assertTrue(any(t.startswith("Playing Diablo II") for t in texts), texts)
        # The README's picture: the English window with its settings area open.
        app.press("Settings")
        # As tall as in Chinese; wider where the English labels need it.
        self.assertTrue(poll(lambda: S.window(FORM)["client"][1] == 329, 5))
        self.assertGreaterEqual(S.window(FORM)["client"][0], 289)
        S.shoot(S.xid(FORM, timeout=10), os.path.join(S.shots, "win32-english.png"), frame=True)
        target = self.wine_window("QvEnglishTarget", 200, 150, 400, 300)
        other = self.wine_window("QvEnglishOther", 650, 420, 300, 200)
        target.activate()
        self.assertTrue(target.key("ctrl+l", lambda: S.clip() == shrunk(target.rect())))
        other.activate()  # the cursor free to reach the tray, the lock in force
        self.assertTrue(poll(lambda: S.clip() == S.screen(), 3))
        self.assertEqual(tray_tip(), "Quorvelle - locked: QvEnglishTarget")

    def test_a_refused_key_is_named_in_english(self):
        holder = subprocess.Popen(["wine", os.path.join(S.helpers, "qv_probe.exe"), "hold-key", "2", str(ord("L")),
                                   "60000"], env=S.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        S.procs.append(holder)
        self.addCleanup(S.end, holder)
        self.assertEqual(holder.stdout.readline().strip(), "held")
        self.app("refused-english", ini=b"[Option]\r\nLanguage=en\r\n").start()
        notice = "The hot key Ctrl+L could not be registered; another program may be using it."
        self.assertTrue(poll(lambda: notice in S.probe("tips").splitlines(), 10), S.probe("tips"))

    def test_the_submenu_switches_the_tip_at_once_and_the_choice_is_written_at_exit(self):
        app = self.app("choose-language").start()
        target = self.wine_window("QvLanguageTarget", 200, 150, 400, 300)
        other = self.wine_window("QvLanguageOther", 650, 420, 300, 200)
        target.activate()
        self.assertTrue(target.key("ctrl+l", lambda: S.clip() == shrunk(target.rect())))
        other.activate()
        self.assertTrue(poll(lambda: S.clip() == S.screen(), 3))
        self.assertEqual(tray_tip(), "Quorvelle - 已锁定: QvLanguageTarget")
        menu = open_tray_menu()
        self.assertIsNotNone(menu, "no tray menu")
        S.click_at(*item_point(menu, -2))  # 语言 Language opens its submenu
        submenu = poll(lambda: [w for w in S.windows("#32768") if w["visible"] and w["hwnd"] != menu["hwnd"]], 5)
        self.assertTrue(submenu, "no submenu")
        self.assertEqual(len(menu_items(submenu[0])), 2, menu_items(submenu[0]))  # 中文, English
        S.click_at(*item_point(submenu[0], 1))  # English
        self.assertTrue(poll(lambda: not [w for w in S.windows("#32768") if w["visible"]], 3))
        self.assertEqual(tray_tip(), "Quorvelle - locked: QvLanguageTarget")
        texts = {text for _, _, text in S.children(FORM)}
        self.assertTrue({"Exit", "Settings", "Locked window:"} <= texts, texts)
        # The menu in English, for the README: Show, Lock to, Lock this
        # program automatically, Start at login, 语言 Language, Exit.
        menu = open_tray_menu()
        self.assertIsNotNone(menu, "no tray menu")
        self.assertEqual(len(menu_items(menu)), 6, menu_items(menu))
        shutil.copy(shoot_rect(menu["rect"], "tray-menu-english.png"),
                    os.path.join(S.shots, "win32-tray-menu-english.png"))
        S.click_at(*item_point(menu, 0))  # Show: closes the menu, changes nothing
        self.assertTrue(poll(lambda: not [w for w in S.windows("#32768") if w["visible"]], 3))
        S.probe("close", FORM)
        self.assertTrue(app.wait_gone(), "did not exit")
        self.assertEqual(app.ini(), b"[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n[Option]\r\nTitleHeight=20\r\n"
                                    b"BorderWidth=3\r\nLanguage=en\r\n")

    def test_without_the_setting_an_english_system_gets_english(self):
        # The run's interface language is Chinese; this copy is started in
        # an English one.
        env = dict(S.env, LC_MESSAGES="C.UTF-8")
        app = App("system-english")
        self.addCleanup(app.kill)
        app.proc = subprocess.Popen(["wine", app.exe], env=env, cwd=S.root, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        S.procs.append(app.proc)
        self.assertTrue(poll(lambda: (S.window(FORM) or {}).get("visible"), 15), "no main window")
        target = self.wine_window("QvSystemTarget", 200, 150, 400, 300)
        other = self.wine_window("QvSystemOther", 650, 420, 300, 200)
        target.activate()
        self.assertTrue(target.key("ctrl+l", lambda: S.clip() == shrunk(target.rect())))
        other.activate()
        self.assertTrue(poll(lambda: S.clip() == S.screen(), 3))
        self.assertEqual(tray_tip(), "Quorvelle - locked: QvSystemTarget")


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
