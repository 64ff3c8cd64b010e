"""End-to-end cases: keyboard."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


class Keyboard(ProgramTest):
    def keys_at_exit(self, q):
        q.click_exit()
        self.assertEqual(q.wait_exit(), 0)
        values = ini_values(q.settings())
        return values[("hotkey", "showkey")], values[("hotkey", "lockkey")]

    def test_closed_settings_area_is_out_of_the_tab_order(self):
        q = self.program()
        self.assertTrue(q.focus(q.main))
        # Tab goes round the two buttons only; a key typed blind reaches no edit.
        q.press("Tab", "Tab", "Tab", "F9")
        self.assertEqual(self.keys_at_exit(q), ("Ctrl+Q", "Ctrl+L"))

    def test_open_settings_area_tabs_into_the_edits_as_before(self):
        q = self.program()
        q.open_settings()  # the focus on btnSetKey
        q.press("Tab", "Tab", "F9")  # hkShow, then hkLock
        self.assertEqual(self.keys_at_exit(q), ("Ctrl+Q", "Ctrl+F9"))

    def test_escape_clears_an_edit_and_releases_its_key_at_once(self):
        q = self.program()
        q.open_settings()
        q.click(128 + 70, 224 + 9)  # hkShow
        q.press("Escape")
        q.minimize()
        q.press("ctrl+q")  # released at once
        self.assertFalse(q.main_visible())
        self.assertEqual(q.command("--show")[0], 0)
        wait_until(q.main_visible, 5, "the window back after --show")
        self.assertEqual(self.keys_at_exit(q), ("", "Ctrl+L"))

    def test_a_command_while_the_exit_runs_is_refused(self):
        original = b"[HotKey]\nShowKey=Ctrl+Q\n"
        q = self.program(settings=original)
        os.chmod(q.ini, 0o444)
        q.open_settings()
        q.click(224 + 20, 296 + 10)  # edtBW: a changed value would be written
        q.press("End", "5")
        q.click_exit()
        box = wait_until(q.box, 5, "the write-error box")
        t = self.target()
        t.activate()
        status, _, err = q.command("--toggle")
        self.assertEqual((status, err), (1, "Quorvelle is not running\n"))
        self.assertTrue(moves_freely(shrink(outer_rect(t.id))))
        q.dismiss(box)
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(q.settings(), original)


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
