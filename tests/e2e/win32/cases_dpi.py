"""End-to-end cases: dpi."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


class T06HighDpi(Case):
    def test_layout_scales_with_dpi(self):
        dpi = 144
        set_system_dpi(dpi)
        self.addCleanup(set_system_dpi, 96)
        app = self.app("dpi").start()
        scale = lambda v: muldiv(v, dpi, 96)
        self.assertEqual(S.window(FORM)["client"], (scale(289), scale(215)))
        self.assertEqual(misplaced(dpi), {})
        app.press("设置")
        self.assertTrue(poll(lambda: S.window(FORM)["client"] == (scale(289), scale(329)), 5))
        # The settings area is whole: edtBW ends inside the client area.
        self.assertLessEqual(scale(296) + scale(20), scale(329))
        S.shoot(S.xid(FORM, timeout=10), os.path.join(S.shots, "win32-329-144dpi.png"), frame=True)


class T07Drawing(Case):
    def test_dpi_change_lays_the_form_out_anew(self):
        # What the system sends when the window moves to a monitor of
        # another DPI, there and back: controls placed and fonts made anew.
        app = self.app("dpichange").start()
        for dpi in (144, 96):
            S.probe("dpi-changed", FORM, str(dpi))
            self.assertTrue(poll(lambda: not misplaced(dpi), 5), "at %d dpi: %s" % (dpi, misplaced(dpi)))
        # Drawn in the fonts of the last change, and still at the user's call.
        self.assertIsNotNone(S.ink_columns(S.screen_rect(FORM, "Author: Ombrelin")), "lblAuthor is blank")
        app.press("设置")
        self.assertTrue(poll(lambda: S.window(FORM)["client"] == (289, 329), 5))

    def test_labels_keep_to_one_line_in_a_wider_face(self):
        # In a monospaced face each Latin letter is half the 12-pixel em, so
        # "Author: Ombrelin" is 96 pixels wide in its 89-pixel label: it stays
        # on one line, cut at both edges, rather than lose "Ombrelin" to a
        # hidden second line.
        S.replace_simsun("WenQuanYi Zen Hei Mono")
        self.addCleanup(S.replace_simsun, FACE)
        self.app("wideface").start()
        rect = S.screen_rect(FORM, "Author: Ombrelin")
        width = rect[2] - rect[0]
        ink = S.ink_columns(rect)
        self.assertIsNotNone(ink, "lblAuthor is blank")
        S.shoot("root", os.path.join(S.shots, "wide-face.png"))
        self.assertLessEqual(ink[0], 2, "ink in columns %s of 0..%d" % (ink, width - 1))
        self.assertGreaterEqual(ink[1], width - 3, "ink in columns %s of 0..%d" % (ink, width - 1))


# Each English label and what follows it on its row.
ENGLISH_ROWS = [("Locked window:", "None"), ("Show window key:", None), ("Lock/unlock key:", None),
                ("Hold to free:", None), ("Title bar height:", "20"), ("Border width:", "3")]


class T06EnglishAtEveryDpi(Case):
    def test_english_labels_push_their_rows_and_the_form_holds_them(self):
        self.addCleanup(set_system_dpi, 96)
        for dpi in (96, 120, 144, 192):
            with self.subTest(dpi=dpi):
                set_system_dpi(dpi)
                app = self.app("english-%d" % dpi, ini=b"[Option]\r\nLanguage=en\r\n").start()
                scale = lambda v: muldiv(v, dpi, 96)
                app.press("Settings")
                self.assertTrue(poll(lambda: S.window(FORM)["client"][1] == scale(329), 5), S.window(FORM))
                width = S.window(FORM)["client"][0]
                self.assertGreaterEqual(width, scale(289))
                kids = S.children(FORM)
                rects = {text: rect for _, rect, text in kids}
                # Every control of the form inside it: nothing pushed off its right edge.
                for kind, rect, text in kids:
                    self.assertLessEqual(rect[2], width, (kind, rect, text))
                # No label runs into what follows it; the hot-key rows' edits
                # are the ones at the label's height.
                for label, after in ENGLISH_ROWS:
                    left, top, right, bottom = rects[label]
                    follow = [r for k, r, t in kids if (t == after if after else k == "msctls_hotkey32")
                              and r[1] < bottom and top < r[3] and r[0] >= left]
                    self.assertTrue(follow, label)
                    self.assertLessEqual(right, min(r[0] for r in follow), (label, rects[label], follow))
                app.press("Exit")
                self.assertTrue(app.wait_gone())

if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
