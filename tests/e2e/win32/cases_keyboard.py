"""End-to-end cases: keyboard."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403

CTRL_Q, CTRL_L = 0x251, 0x24C


def hot_keys():
    return [int(c) for c in S.probe("hotkeys", FORM).split()]


class T20Keyboard(Case):
    def test_closed_settings_area_is_out_of_the_tab_order(self):
        app = self.app("tabs").start()
        form_xid = S.xid(FORM, timeout=10)
        self.assertTrue(poll(lambda: S.foreground() == FORM, 5))
        # Tab goes round the two buttons only; a key typed blind reaches no edit.
        S.xdo("key", "--window", form_xid, "Tab", "Tab", "Tab", "F9")
        self.assertTrue(processed(form_xid))
        self.assertEqual(hot_keys(), [CTRL_Q, CTRL_L, 0], "a hot key changed")
        self.assertTrue(app.exit())
        self.assertIn(b"ShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n", app.ini())

    def test_backspace_clears_an_edit_and_releases_its_key_at_once(self):
        app = self.app("cleared").start()
        target = self.wine_window("QvClearedTarget", 600, 100, 300, 200)
        app.press("设置")
        self.assertTrue(poll(lambda: S.window(FORM)["client"] == (289, 329), 5))
        form_xid = S.xid(FORM, timeout=10)
        x, y = S.probe("where-control", FORM, "1").split()
        S.click_at(int(x), int(y))
        processed(form_xid)
        self.assertTrue(send_key(form_xid, "BackSpace", lambda: hot_keys()[0] == 0, what="hkShow"),
                        "hkShow holds %s" % hot_keys())
        S.xdo("windowminimize", form_xid)
        self.assertTrue(poll(lambda: form_shown() is False, 5))
        target.activate()
        # Wine's control sends no change notice for it: the key must be gone all the same.
        self.assertTrue(target.press("ctrl+q"))
        self.assertFalse(S.window(FORM)["visible"], "Ctrl+Q still shows it")
        self.assertEqual(quorvelle("--show")[0], 0)
        self.assertTrue(poll(form_shown, 8), "--show did not bring the window")
        self.assertTrue(app.exit())
        self.assertIn(b"ShowKey=\r\nLockKey=Ctrl+L\r\n", app.ini())


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
