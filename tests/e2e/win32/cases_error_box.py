"""End-to-end cases: the error box of a lock that cannot be taken."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


def boxes():
    """Our error boxes on the screen."""
    return [w for w in S.windows("#32770") if w["visible"] and w["title"] == TITLE]


def stacked_above(upper, lower):
    """Whether the X window `upper` is stacked above `lower` as the window
    manager lists its clients, bottom to top."""
    out = S.tool(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
    order = [int(v, 16) for v in re.findall(r"0x[0-9a-fA-F]+", out)]
    return int(upper) in order and int(lower) in order and order.index(int(upper)) > order.index(int(lower))


# What a lock command answers while the box is up.
BOX_OPEN = (1, "", "No lock: a message box of Quorvelle is open; close it first\n")


class T22ErrorBox(Case):
    def test_one_box_at_a_time_above_the_form_and_lock_keys_do_nothing_under_it(self):
        app = self.app("one-box", b"[Option]\r\nTitleHeight=\r\n").start()
        target = self.wine_window("QvOneBox", 220, 170, 400, 300)
        target.activate()
        self.assertTrue(target.key("ctrl+l", lambda: len(boxes()) == 1), "no error box: " + app.state())
        box = S.box(press=False)
        self.assertEqual(box["text"], "'' is not a valid integer value.")
        self.assertEqual(box["owner"], FORM)
        # Each way to lock again, while the box is up: nothing more.
        box_xid = S.xid("#32770", TITLE, timeout=10)
        for _ in range(2):
            S.xdo("key", "--window", box_xid, "ctrl+l")
            self.assertEqual(quorvelle("--lock"), BOX_OPEN)
            self.assertEqual(quorvelle("--toggle"), BOX_OPEN)
        self.assertFalse(poll(lambda: len(boxes()) > 1, 2), "boxes %s" % boxes())
        # A click on the disabled form leaves the box above it, in front.
        form_xid = S.xid(FORM, timeout=10)
        app.press("设置")
        self.assertTrue(poll(lambda: stacked_above(box_xid, form_xid), 5), "the form came over the box")
        self.assertTrue(poll(lambda: S.foreground().startswith("#32770"), 5), "in front: %s" % S.foreground())
        self.assertFalse(S.window(FORM)["enabled"])
        # Answered, the form takes input again; the next Ctrl+L says it again.
        S.box()
        self.assertTrue(poll(lambda: not boxes() and S.window(FORM)["enabled"], 5), app.state())
        self.assertEqual(app.label(96, 152), "无")
        self.assertTrue(target.key("ctrl+l", lambda: len(boxes()) == 1), "no second box: " + app.state())
        S.box()
        self.assertTrue(poll(lambda: not boxes(), 5))
        self.assertTrue(app.exit())
        # The file keeps what it held.
        self.assertIn(b"TitleHeight=\r\n", app.ini())


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
