"""End-to-end cases: exit."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


class T21Exit(Case):
    def read_only(self, name):
        original = b"[HotKey]\r\nShowKey=Ctrl+W\r\n"
        app = self.app(name, original)
        os.chmod(app.ini_path, 0o444)
        self.addCleanup(os.chmod, app.ini_path, 0o644)
        return app.start(), original

    def test_a_command_while_the_write_error_box_is_up_is_refused(self):
        app, original = self.read_only("exit-box")
        target = self.wine_window("QvExitTarget", 200, 150, 400, 300)
        screen = S.screen()
        app.press("退出")
        self.assertIsNotNone(S.box(timeout_ms=10000, press=False), "no write-error box")
        target.activate()
        self.assertEqual(quorvelle("--toggle"), (1, "", "Quorvelle is not running\n"))
        self.assertEqual(S.clip(), screen)
        self.assertIsNotNone(S.box(timeout_ms=5000), "the box went away by itself")
        self.assertTrue(app.wait_gone(), "did not end after the box")
        self.assertEqual(app.ini(), original)

    def test_session_end_with_a_write_error_shows_no_box(self):
        app, original = self.read_only("exit-session")
        ending = S.spawn(["wineboot", "--end-session", "--shutdown"])
        box = S.box(timeout_ms=5000)  # answered, should one come, so the session can go on
        self.assertTrue(app.wait_gone(30), "still running after the session ended")
        ending.wait(60)
        S.procs.remove(ending)
        self.assertIsNone(box, "a box held the session's end up")
        self.assertEqual(app.ini(), original)


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
