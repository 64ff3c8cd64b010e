"""End-to-end cases: the interface's language."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403

# While locked: 呼出, 锁定范围, 自动锁定此程序, 开机启动, 语言 Language ▸ 中文,
# English (separators are skipped).
TO_LANGUAGES = ("Down", "Down", "Down", "Down", "Down", "Right")


def open_menu_through(host, q):
    """The menu asked for over the bus, as a StatusNotifierItem host asks
    for it on a right click; open and with the keyboard when this returns."""
    subprocess.run(["gdbus", "call", "--session", "--dest", host.item(), "--object-path", "/StatusNotifierItem",
                    "--method", "org.kde.StatusNotifierItem.ContextMenu", "200", "200"], env=host.env,
                   capture_output=True, text=True, timeout=10)
    wait_until(q.menu, 5, "the tray menu", detail=q.windows_state)
    q.processed()


class Languages(ProgramTest):
    def tray(self):
        host = TrayHost()
        self.addCleanup(host.close)
        return host, {"DBUS_SESSION_BUS_ADDRESS": host.address}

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
                host, env = self.tray()
                q = self.program(home=self.new_home(), extra_env=dict(env, LC_MESSAGES=messages))
                t = self.target("Game")
                clip = self.lock_on(t)
                self.assertTrue(wait_for(lambda: host.tip() == tip, 3), host.tip())
                xdo("key", "ctrl+l")
                wait_free(clip)
                q.end()
                t.close()
                host.close()

    def test_the_submenu_switches_at_once_and_the_choice_is_written_at_exit(self):
        host, env = self.tray()
        q = self.program(extra_env=env)
        t = self.target("Game")
        other = self.target("Other", 600, 450, 300, 200)
        clip = self.lock_on(t)
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle - 已锁定: Game", 3), host.tip())
        other.activate()  # the pointer free to reach the tray, the lock in force
        wait_free(clip)
        open_menu_through(host, q)
        xdo("key", *TO_LANGUAGES, "Down", "Return")  # English
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle - locked: Game", 3), host.tip())
        open_menu_through(host, q)
        xdo("key", *TO_LANGUAGES, "Return")  # 中文
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle - 已锁定: Game", 3), host.tip())
        open_menu_through(host, q)
        xdo("key", *TO_LANGUAGES, "Down", "Return")  # English again
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle - locked: Game", 3), host.tip())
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
