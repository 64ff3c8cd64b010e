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


# The English labels whose colons must be drawn whole.
COLONS = ["Locked window:", "Show window key:", "Lock/unlock key:", "Hold to free:", "Title bar height:",
          "Border width:"]


def runs(flags):
    """The runs of True in a list, as (first, last) pairs."""
    found, start = [], None
    for i, f in enumerate(flags + [False]):
        if f and start is None:
            start = i
        elif not f and start is not None:
            found.append((start, i - 1))
            start = None
    return found


class T06EnglishAtEveryDpi(Case):
    def test_english_labels_push_their_rows_and_the_form_holds_them(self):
        self.addCleanup(set_system_dpi, 96)
        self.addCleanup(S.replace_simsun, FACE)
        # With SimSun replaced by another face under its name, and with none
        # named for it, as in a fresh prefix.
        for replaced in (FACE, None):
            S.replace_simsun(replaced)
            for dpi in (96, 120, 144, 192):
                with self.subTest(dpi=dpi, simsun=replaced):
                    self.check_english(dpi, "english-%d-%s" % (dpi, "replaced" if replaced else "fresh"))

    def check_english(self, dpi, name):
        set_system_dpi(dpi)
        app = self.app(name, ini=b"[Option]\r\nLanguage=en\r\n").start()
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
        # Each label's colon on the screen: its last run of inked columns
        # is two dots, one above the other. At 192 dpi the lower rows lie
        # below the 768-pixel screen: those are left out.
        screen_bottom = S.screen()[3]
        on_screen = [t for t in COLONS if S.screen_rect(FORM, t)[3] <= screen_bottom]
        self.assertIn("Locked window:", on_screen)
        for text in on_screen:
            mask = S.ink_mask(S.screen_rect(FORM, text))
            columns = runs([any(row[x] for row in mask) for x in range(len(mask[0]))])
            self.assertTrue(columns, (text, "blank", dpi))
            first, last = columns[-1]
            dots = runs([any(row[first:last + 1]) for row in mask])
            self.assertEqual(len(dots), 2, (text, "no colon at its end", dpi, columns[-3:], dots))
        app.press("Exit")
        self.assertTrue(app.wait_gone())


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
