"""End-to-end cases: control."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


class T05Control(Case):
    def test_commands_with_none_running_fail_and_options_answer(self):
        for option in ("--lock", "--unlock", "--toggle", "--exit"):
            with self.subTest(option=option):
                self.assertEqual(quorvelle(option), (1, "", "Quorvelle is not running\n"))
        status, out, err = quorvelle("--help")
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("Usage: quorvelle.exe [OPTION]\n"), out)
        status, out, err = quorvelle("--bogus")
        self.assertEqual((status, out), (2, ""))
        self.assertEqual(err, "quorvelle.exe: unknown option '--bogus'\nTry 'quorvelle.exe --help'.\n")
        version = S.spawn(["wine", S.exe, "--version"])
        box = S.box()
        self.assertIsNotNone(box, "no version box")
        # The system's own button, in the run's Chinese interface.
        self.assertEqual((box["text"].split("\n")[0], box["buttons"]), ("quorvelle 0.3", "确定"))
        self.assertEqual(version.wait(10), 0)
        S.procs.remove(version)
        self.assertEqual(S.windows(FORM), [])

    def test_toggle_lock_unlock_and_exit_drive_the_running_instance(self):
        app = App("control").start()
        target = TestWindow("QvControlTarget", 200, 150, 400, 300)
        try:
            screen = S.screen()
            target.activate()
            want = shrunk(target.rect())
            self.assertEqual(quorvelle("--toggle"), (0, "", ""))
            self.assertTrue(poll(lambda: S.clip() == want, 5), "clip %s, want %s" % (S.clip(), want))
            self.assertEqual(app.label(96, 152), "QvControlTarget")
            self.assertEqual(quorvelle("--lock")[0], 0)  # a lock in force stays
            self.assertTrue(processed())
            self.assertEqual(S.clip(), want, "--lock released the lock")
            self.assertEqual(quorvelle("--unlock")[0], 0)
            self.assertTrue(poll(lambda: S.clip() == screen, 5), "--unlock kept the lock")
            self.assertEqual(app.label(96, 152), "无")
            self.assertEqual(quorvelle("--lock")[0], 0)
            self.assertTrue(poll(lambda: S.clip() == want, 5), "--lock took no lock")
            # --exit ends it as the Exit button does: cursor freed, settings written.
            self.assertFalse(os.path.exists(app.ini_path))
            self.assertEqual(quorvelle("--exit"), (0, "", ""))
            self.assertTrue(app.wait_gone(), "--exit did not end it")
            self.assertEqual(S.clip(), screen)
            self.assertEqual(app.ini(), b"[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n"
                                        b"[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n")
        finally:
            app.kill()
            target.close()

    def test_a_lock_command_that_takes_no_lock_says_why_and_fails(self):
        app = App("no-lock", ini=b"[Option]\r\nTitleHeight=400\r\n").start()
        target = TestWindow("QvNoLockTarget", 200, 150, 400, 300)
        try:
            target.activate()
            self.assertEqual(quorvelle("--lock"),
                             (1, "", "No lock: the title bar height and border width leave nothing of the window\n"))
            self.assertEqual(app.label(96, 152), "无")
            self.assertEqual(S.clip(), S.screen())
        finally:
            app.kill()
            target.close()

    def test_minimized_start_is_tray_only_and_show_brings_it_or_starts_it(self):
        app = App("control-min")
        app.proc = S.spawn(["wine", app.exe, "--minimized"])
        try:
            self.assertTrue(poll(lambda: S.window(FORM) is not None, 15), "no instance")
            self.assertTrue(poll(tray_has_icon, 5), "no tray icon shown")
            self.assertFalse(S.window(FORM)["visible"])
            self.assertFalse(S.window(APPWIN)["visible"])
            # The session starting it again: quietly nothing.
            self.assertEqual(quorvelle("--minimized", exe=app.exe)[0], 0)
            self.assertIsNone(S.box(timeout_ms=1000, press=False))
            self.assertEqual(quorvelle("--show")[0], 0)
            self.assertTrue(poll(form_shown, 8), "--show did not bring the window")
            self.assertTrue(poll(lambda: S.foreground() == FORM, 5))
            self.assertEqual(S.window(FORM)["client"], (289, 215))
            status, _, err = quorvelle("--exit")
            self.assertEqual(status, 0, err)
            self.assertTrue(app.wait_gone())
            # With none running, --show starts one.
            app.proc = S.spawn(["wine", app.exe, "--show"])
            self.assertTrue(poll(lambda: (S.window(FORM) or {}).get("visible"), 15), "--show started none")
        finally:
            app.kill()

    def test_what_arrives_is_checked(self):
        app = App("control-check").start()
        try:
            S.probe("minimize", FORM)
            self.assertTrue(poll(lambda: form_shown() is False, 5), "not hidden: %s" % app.state())
            tag = "51564331"
            for data_tag, text in ((tag, "bogus"), (tag, "Exit"), ("1234", "exit"), (tag, "exit" + "x" * 20)):
                with self.subTest(tag=data_tag, text=text):
                    self.assertEqual(S.probe("copydata", "QuorvelleControl", data_tag, text), "0")
            self.assertEqual(S.probe("copydata", "QuorvelleControl", tag, "show"), "1")
            self.assertTrue(poll(form_shown, 8))
            self.assertTrue(app.running())
        finally:
            app.kill()


class T19CommandsHold(Case):
    def test_exit_while_the_tray_menu_is_open_ends_it(self):
        app = self.app("exit-menu").start()
        S.probe("minimize", FORM)
        self.assertTrue(poll(lambda: form_shown() is False, 5))
        self.assertIsNotNone(open_tray_menu(), "no tray menu")
        self.assertEqual(quorvelle("--exit"), (0, "", ""))
        self.assertTrue(app.wait_gone(), "--exit with the menu open did not end it")
        self.assertEqual(app.ini(), b"[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n"
                                    b"[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n")

    def test_the_control_window_outlives_a_close_sent_to_it(self):
        app = self.app("control-close").start()
        self.assertEqual(S.probe("close-message-only", "QuorvelleControl"), "alive")
        S.probe("minimize", FORM)
        self.assertTrue(poll(lambda: form_shown() is False, 5))
        self.assertEqual(quorvelle("--show"), (0, "", ""))
        self.assertTrue(poll(form_shown, 8), "--show found no channel")
        self.assertTrue(app.running())


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
