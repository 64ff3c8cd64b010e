"""End-to-end cases: the interface's language."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import os
import sys

from harness import *  # noqa: F401,F403

def menu_of(host):
    """The menu as the host gets it: {label: id} and (depth, type, toggle
    type, toggle state, label) per entry."""
    path, entries = host.menu()
    assert path is not None, "the item exports no menu"
    return {e[5]: e[0] for e in entries if e[5]}, [e[1:] for e in entries]


class Languages(ProgramTest):
    def tray(self):
        host = TrayHost()
        self.addCleanup(host.close)
        return host, {"DBUS_SESSION_BUS_ADDRESS": host.address}

    def expect_locked_tip(self, env, tip, settings=None):
        """A program of its own home started with env, its tip while locked."""
        host, bus = self.tray()
        q = self.program(home=self.new_home(), settings=settings, extra_env=dict(env, **bus))
        t = self.target("Game")
        clip = self.lock_on(t)
        self.assertTrue(wait_for(lambda: host.tip() == tip, 3), host.tip())
        xdo("key", "ctrl+l")
        wait_free(clip)
        q.end()
        t.close()
        host.close()

    def test_language_en_shows_the_tip_and_the_refused_key_notice_in_english(self):
        rival = Rival("l", "ctrl")
        self.addCleanup(rival.close)
        self.assertEqual(rival.answer, "grabbed")
        host, env = self.tray()
        self.program(settings="[Option]\nLanguage=en\n", extra_env=env)
        wait_until(host.notices, 5, "a notice")
        self.assertEqual(host.notices(), ["Quorvelle|The hot key Ctrl+L could not be registered; another program "
                                          "may be using it."])
        rival.close()

    def test_the_tip_in_english_while_locked(self):
        host, env = self.tray()
        self.program(settings="[option]\nlanguage=EN\n", extra_env=env)
        t = self.target("Game 游戏")
        self.lock_on(t)
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle - locked: Game 游戏", 3), host.tip())

    def test_without_the_setting_the_locale_decides(self):
        for messages, tip in (("en_US.UTF-8", "Quorvelle - locked: Game"), ("zh_TW.UTF-8", "Quorvelle - 已锁定: Game")):
            with self.subTest(messages):
                self.expect_locked_tip({"LC_MESSAGES": messages}, tip)

    def test_a_chinese_locale_with_no_face_for_chinese_speaks_english_unless_chosen(self):
        # fontconfig knowing DejaVu Sans alone: Chinese would be boxes.
        home = self.new_home()
        fonts = os.path.join(home, "fonts.conf")
        with open(fonts, "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd">'
                    "<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir></fontconfig>")
        for fonts_file, settings, tip in ((fonts, None, "Quorvelle - locked: Game"),
                                          (None, None, "Quorvelle - 已锁定: Game"),
                                          (fonts, "[Option]\nLanguage=zh\n", "Quorvelle - 已锁定: Game")):
            with self.subTest(fonts=fonts_file, settings=settings):
                env = {"LC_MESSAGES": "zh_CN.UTF-8"}
                if fonts_file:
                    env["FONTCONFIG_FILE"] = fonts_file
                self.expect_locked_tip(env, tip, settings)

    def test_language_en_gives_the_menu_in_english(self):
        host, env = self.tray()
        self.program(settings="[Option]\nLanguage=en\n", extra_env=env)
        self.assertTrue(host.item(), "no icon registered")
        _, layout = menu_of(host)
        self.assertEqual(layout, [
            (1, "", "", "", "Show"),
            (1, "separator", "", "", ""),
            (1, "", "", "", "Lock to"),
            (2, "", "radio", "1", "Window"),
            (2, "", "radio", "0", "Client area"),
            (2, "", "radio", "0", "Monitor"),
            (1, "", "checkmark", "0", "Start at login"),
            (1, "", "", "", "语言 Language"),
            (2, "", "radio", "0", "中文"),
            (2, "", "radio", "1", "English"),
            (1, "separator", "", "", ""),
            (1, "", "", "", "Exit"),
        ])

    def test_the_submenu_switches_at_once_and_the_choice_is_written_at_exit(self):
        host, env = self.tray()
        q = self.program(extra_env=env)
        self.assertTrue(host.item(), "no icon registered")
        t = self.target("Game")
        clip = self.lock_on(t)
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle - 已锁定: Game", 3), host.tip())
        ids, _ = menu_of(host)
        host.click(ids["English"])
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle - locked: Game", 3), host.tip())
        ids, layout = menu_of(host)
        self.assertIn((1, "", "", "", "Show"), layout)
        self.assertIn((2, "", "radio", "1", "English"), layout)
        host.click(ids["中文"])
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle - 已锁定: Game", 3), host.tip())
        ids, layout = menu_of(host)
        self.assertIn((1, "", "", "", "呼出"), layout)
        host.click(ids["English"])
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle - locked: Game", 3), host.tip())
        xdo("key", "ctrl+l")
        wait_free(clip)
        q.exit_by_button()
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(q.settings(), b"[HotKey]\nShowKey=Ctrl+Q\nLockKey=Ctrl+L\n[Option]\nTitleHeight=20\n"
                                       b"BorderWidth=3\nLanguage=en\n")

    def test_a_language_we_do_not_know_stays_in_the_file(self):
        settings = b"[HotKey]\nShowKey=Ctrl+Q\nLockKey=Ctrl+L\n[Option]\nTitleHeight=20\nBorderWidth=3\nLanguage=tlh\n"
        q = self.program(settings=settings)
        q.exit_by_button()
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(q.settings(), settings)


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
