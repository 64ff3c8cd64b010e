"""End-to-end cases: settings."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


class T04Settings(Case):
    def test_mixed_case_file_reads_and_writes_back(self):
        app = self.app("settings", MIXED_INI).start()
        # Shift+Ctrl+Alt+Del and Ctrl+Q in the edits; the insets verbatim
        # (the ANSI byte shown as its character).
        codes = [int(c) for c in S.probe("hotkeys", FORM).split()]
        self.assertEqual(codes, [0x72E, 0x251, 0])  # no free key
        self.assertEqual(app.label(88, 296), "25")
        self.assertEqual(app.label(224, 296), "é")
        self.assertTrue(app.exit())
        self.assertEqual(app.ini(), MIXED_INI.replace(b"alt+ctrl+shift+del", b"Shift+Ctrl+Alt+Del")
                         .replace(b"^q", b"Ctrl+Q"))

    def test_unknown_key_name_reads_as_no_key(self):
        app = self.app("foo", b"[HotKey]\r\nShowKey=Ctrl+Foo\r\nLockKey=Ctrl+L\r\n").start()
        self.assertEqual([int(c) for c in S.probe("hotkeys", FORM).split()], [0, 0x24C, 0])
        self.assertTrue(app.exit())
        self.assertEqual(app.ini(), b"[HotKey]\r\nShowKey=\r\nLockKey=Ctrl+L\r\n"
                                    b"[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n")

    def test_read_only_file_gives_write_error_box_and_stays(self):
        original = b"[HotKey]\r\nShowKey=Ctrl+W\r\n"
        app = self.app("readonly", original)
        os.chmod(app.ini_path, 0o444)
        self.addCleanup(os.chmod, app.ini_path, 0o644)
        app.start()
        app.press("退出")
        box = S.box(timeout_ms=10000)
        self.assertIsNotNone(box, "no write-error box")
        self.assertEqual(box["text"], "Unable to write to %s." % S.winpath(app.ini_path))
        self.assertEqual(box["icon"], "yes")
        self.assertTrue(app.wait_gone(), "did not end after the box")
        self.assertEqual(app.ini(), original)


class T04SettingsKept(Case):
    def test_session_end_writes_the_settings(self):
        # A first run with a key typed in: log-off ends it without its Exit.
        app = self.app("session").start()
        app.press("设置")
        self.assertTrue(poll(lambda: S.window(FORM)["client"] == (289, 329), 5))
        form_xid = S.xid(FORM)
        x, y = S.probe("where-control", FORM, "1").split()
        S.click_at(int(x), int(y))
        processed(form_xid)
        self.assertTrue(send_key(form_xid, "w", lambda: S.probe("hotkeys", FORM).split()[0] == str(0x257),
                                 what="hkShow"))
        self.assertFalse(os.path.exists(app.ini_path))
        S.run(["wineboot", "--end-session", "--shutdown"], timeout=60)
        self.assertTrue(app.wait_gone(), "still running after the session ended")
        self.assertEqual(app.ini(), b"[HotKey]\r\nShowKey=Ctrl+W\r\nLockKey=Ctrl+L\r\n"
                                    b"[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n")

    def test_utf16_file_keeps_its_encoding(self):
        original = utf16("; \u8bbe\u7f6e\r\n[HotKey]\r\nShowKey=\"Ctrl+W\"\r\n[Option]\r\nTitleHeight=25\r\n"
                         "BorderWidth=\u4e8c\r\n")
        app = self.app("utf16", original).start()
        self.assertEqual([int(c) for c in S.probe("hotkeys", FORM).split()], [0x257, 0x24C, 0])
        self.assertEqual(app.label(88, 296), "25")
        self.assertEqual(app.label(224, 296), "\u4e8c")  # not in this code page, shown all the same
        self.assertTrue(app.exit())
        self.assertEqual(app.ini(), utf16("; \u8bbe\u7f6e\r\n[HotKey]\r\nShowKey=\"Ctrl+W\"\r\nLockKey=Ctrl+L\r\n"
                                          "[Option]\r\nTitleHeight=25\r\nBorderWidth=\u4e8c\r\n"))

    def test_quotes_cr_line_ends_and_bytes_after_values_stay(self):
        original = (b"[HotKey]\rShowKey=\"Ctrl+W\"\rLockKey=Ctrl+K\0tail\r[Option]\rTitleHeight='25'\r"
                    b"BorderWidth=4\rjunk\r")
        app = self.app("quotes", original).start()
        self.assertEqual([int(c) for c in S.probe("hotkeys", FORM).split()], [0x257, 0x24B, 0])
        self.assertEqual(app.label(88, 296), "25")
        self.assertEqual(app.label(224, 296), "4")
        self.assertTrue(app.exit())
        self.assertEqual(app.ini(), original)

    def test_stale_temporary_files_are_removed_at_start(self):
        app = self.app("stale", b"[HotKey]\r\nShowKey=Ctrl+W\r\n")
        stale = os.path.join(app.dir, ".Quorvelle.ini.qvtmp-k1LLed")
        other = os.path.join(app.dir, ".Quorvelle.ini.backup")  # the user's own: six letters, no mark
        young = os.path.join(app.dir, ".Quorvelle.ini.qvtmp-Fresh0")
        for path in (stale, other, young):
            with open(path, "wb") as f:
                f.write(b"[HotKey]\r\nSho")
        # A killed write of two minutes ago; the young one may be another
        # instance's write in flight and stays.
        old = time.time() - 120
        for path in (stale, other):
            os.utime(path, (old, old))
        app.start()
        self.assertTrue(poll(lambda: not os.path.exists(stale), 5), "stale file left")
        self.assertTrue(os.path.exists(other))
        self.assertTrue(app.exit())
        self.assertEqual(sorted(n for n in os.listdir(app.dir) if n.startswith(".")),
                         [".Quorvelle.ini.backup", ".Quorvelle.ini.lock", ".Quorvelle.ini.qvtmp-Fresh0"])

    def test_a_change_made_while_running_is_kept(self):
        app = self.app("meanwhile", b"[HotKey]\r\nShowKey=Ctrl+W\r\n").start()
        # Another program (an editor) writes the file while Quorvelle runs.
        with open(app.ini_path, "wb") as f:
            f.write(b"; edited\r\n[HotKey]\r\nShowKey=Ctrl+E\r\n[Mine]\r\nx=1\r\n")
        self.assertTrue(app.exit())
        self.assertEqual(app.ini(), b"; edited\r\n[HotKey]\r\nShowKey=Ctrl+E\r\nLockKey=Ctrl+L\r\n[Mine]\r\nx=1\r\n"
                                    b"[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n")


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
