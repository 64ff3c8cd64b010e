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
        # The author line is drawn in a Latin face; with a monospaced face in
        # the place of each the program may take, every letter is as wide as
        # a digit, so "Author: Ombrelin" is wider than its 89-pixel label: it
        # stays on one line, cut at both edges, rather than lose "Ombrelin"
        # to a hidden second line.
        for latin in LATIN_FACES:
            S.replace_face(latin, "DejaVu Sans Mono")
            self.addCleanup(S.replace_face, latin, None)
        self.app("wideface").start()
        rect = S.screen_rect(FORM, "Author: Ombrelin")
        width = rect[2] - rect[0]
        ink = S.ink_columns(rect)
        self.assertIsNotNone(ink, "lblAuthor is blank")
        S.shoot("root", os.path.join(S.shots, "wide-face.png"))
        self.assertLessEqual(ink[0], 2, "ink in columns %s of 0..%d" % (ink, width - 1))
        self.assertGreaterEqual(ink[1], width - 3, "ink in columns %s of 0..%d" % (ink, width - 1))


# The Latin faces the program draws Latin text in, the first that exists.
LATIN_FACES = ["Tahoma", "Segoe UI", "Liberation Sans", "DejaVu Sans"]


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


# The Chinese form's labels, each checked whole on the screen.
CHINESE_LABELS = ["Author: Ombrelin", "qv@example.org", "当前锁定窗口:", "无", "呼出本窗口快捷键:", "锁定/解锁快键键:",
                  "按住放开光标:", "标题栏高度:", "边框宽度:"]


def latin_lines(button):
    """The screen rectangles of the form's texts that are Latin alone: the
    author and e-mail lines, the show and lock keys' edits and the insets'
    edits. `button` is the settings button's caption."""
    kids = S.children(FORM)
    # The form's children are placed in its client; the button tells where that lies.
    shown = S.screen_rect(FORM, button)
    placed = next(rect for _, rect, text in kids if text == button)
    dx, dy = shown[0] - placed[0], shown[1] - placed[1]
    on_screen = lambda r: (r[0] + dx, r[1] + dy, r[2] + dx, r[3] + dy)
    edits = [rect for kind, rect, _ in kids if kind == "msctls_hotkey32"][:2]
    insets = [rect for kind, rect, text in kids if kind == "Edit" and text in ("20", "3")]
    rects = {"lblAuthor": S.screen_rect(FORM, "Author: Ombrelin"), "lblEMail": S.screen_rect(FORM, "qv@example.org"),
             "hkShow": on_screen(edits[0]), "hkLock": on_screen(edits[1]), "edtTH": on_screen(insets[0]),
             "edtBW": on_screen(insets[1])}
    # At 192 dpi the lower rows lie below the 768-pixel screen: those are left out.
    bottom = S.screen()[3]
    rects = {what: rect for what, rect in rects.items() if rect[3] <= bottom}
    assert "lblAuthor" in rects, rects
    return dict(zip(rects, S.ink_masks(list(rects.values()))))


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

    def test_chinese_texts_are_whole_and_latin_lines_drawn_as_in_english(self):
        self.addCleanup(set_system_dpi, 96)
        self.addCleanup(S.replace_simsun, FACE)
        # The Latin lines' ink as the English form draws them, in the Latin
        # face, at each DPI: the Chinese form draws them the same, whatever
        # face stands for SimSun (a CJK face's Latin loses strokes: "Ombre in").
        english = {}
        for replaced in (FACE, None):
            S.replace_simsun(replaced)
            for dpi in (96, 120, 144, 192):
                with self.subTest(dpi=dpi, simsun=replaced):
                    name = "%d-%s" % (dpi, "replaced" if replaced else "fresh")
                    set_system_dpi(dpi)
                    if dpi not in english:
                        english[dpi] = self.latin_of_english(dpi, "latin-" + name)
                    self.check_chinese(dpi, "chinese-" + name, english[dpi])

    def latin_of_english(self, dpi, name):
        app = self.app(name, ini=b"[Option]\r\nLanguage=en\r\n").start()
        app.press("Settings")
        self.assertTrue(poll(lambda: S.window(FORM)["client"][1] == muldiv(329, dpi, 96), 5), S.window(FORM))
        lines = latin_lines("Settings")
        app.press("Exit")
        self.assertTrue(app.wait_gone())
        return lines

    def check_chinese(self, dpi, name, english):
        app = self.app(name).start()
        scale = lambda v: muldiv(v, dpi, 96)
        app.press("设置")
        self.assertTrue(poll(lambda: S.window(FORM)["client"][1] == scale(329), 5), S.window(FORM))
        # Each part checked even when one before it fails.
        with self.subTest(part="latin lines"):
            latin = latin_lines("设置")
            self.assertEqual(set(latin), set(english), dpi)
            differ = {what: sum(a != b for row, other in zip(mask, english[what]) for a, b in zip(row, other))
                      for what, mask in latin.items()}
            self.assertEqual({what: n for what, n in differ.items() if n}, {},
                             ("pixels not as in the English form", dpi))
        with self.subTest(part="memo"):
            self.check_memo(dpi)
        with self.subTest(part="labels"):
            self.check_labels_whole(dpi)
        app.press("退出")
        self.assertTrue(app.wait_gone())

    def check_memo(self, dpi):
        # Every line the memo's text wraps to lies whole inside it, and each
        # is drawn: as many bands of ink as lines, none touching its top.
        rect, height, tops = S.probe("memo-lines", FORM).split("|")
        rect, height, tops = tuple(int(v) for v in rect.split()), int(height), [int(v) for v in tops.split()]
        self.assertGreaterEqual(len(tops), 2, tops)
        pitch = tops[1] - tops[0]
        self.assertLessEqual(tops[-1] + pitch, height, ("the memo's last line cut", dpi, tops, height))
        bands = runs([any(row) for row in S.ink_mask(rect)])
        self.assertEqual(len(bands), len(tops), ("lines drawn in the memo", dpi, bands, tops))
        self.assertGreater(bands[0][0], 0, ("the memo's first line cut at its top", dpi, bands))

    def check_labels_whole(self, dpi):
        # Each label made larger, into room no other control takes, draws no
        # ink outside the place it had: its text was not cut there.
        out = S.probe("grow-labels", FORM, str(muldiv(6, dpi, 96)), *CHINESE_LABELS)
        grown = [[tuple(int(v) for v in r.split()) for r in line.split("|")] for line in out.splitlines()]
        self.assertEqual(len(grown), len(CHINESE_LABELS), out)
        processed(S.xid(FORM))
        bottom = S.screen()[3]
        shown = [(text, place) for text, place in zip(CHINESE_LABELS, grown) if place[1][3] <= bottom]
        self.assertIn("Author: Ombrelin", [text for text, _ in shown])
        cut = []
        for (text, (before, after)), mask in zip(shown, S.ink_masks([after for _, (_, after) in shown])):
            inked = [(x + after[0], y + after[1]) for y, row in enumerate(mask) for x, dark in enumerate(row) if dark]
            self.assertTrue(inked, (text, "blank", dpi))
            outside = [p for p in inked if not (before[0] <= p[0] < before[2] and before[1] <= p[1] < before[3])]
            if outside:
                cut.append((text, before, len(outside)))
        self.assertEqual(cut, [], ("labels cut: text, place, pixels outside", dpi))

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
