"""End-to-end cases: startup."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


class T01StartAndWindow(Case):
    def test_window_layout_texts_and_heights(self):
        app = self.app("layout").start()
        form = S.window(FORM)
        self.assertEqual(form["title"], TITLE)
        self.assertEqual(form["client"], (289, 215))
        # Centred on the screen.
        left, top, right, bottom = form["rect"]
        self.assertLessEqual(abs((left + right) - SCREEN[0]), 2, form["rect"])
        self.assertLessEqual(abs((top + bottom) - SCREEN[1]), 2, form["rect"])
        kids = S.children(FORM)
        # A label is as tall as its face's line, at least as designed: the
        # face standing for SimSun here has a taller line than SimSun's.
        got = {(rect if kind != "Static" else rect[:3], text) for kind, rect, text in kids}
        bottoms = {text: rect[3] for kind, rect, text in kids if kind == "Static"}
        expected = [
            ((192, 176, 273, 201), "退出"), ((8, 8, 273, 137), ""), ((8, 16, 257, 41), "Quorvelle v0.3"),
            ((8, 40, 257, 97), ""), ((168, 96, 257, 108), "Author: Ombrelin"),
            ((168, 112, 257, 124), "qv@example.org"), ((16, 176, 97, 201), "设置"),
            ((16, 152, 94, 164), "当前锁定窗口:"), ((16, 227, 118, 239), "呼出本窗口快捷键:"),
            ((128, 224, 273, 243), ""), ((16, 251, 112, 263), "锁定/解锁快键键:"), ((128, 248, 273, 267), ""),
            ((16, 275, 94, 287), "按住放开光标:"), ((128, 272, 273, 291), ""),
            ((16, 300, 82, 312), "标题栏高度:"), ((88, 296, 137, 316), "20"), ((160, 300, 214, 312), "边框宽度:"),
            ((224, 296, 273, 316), "3"),
        ]
        for rect, text in expected:
            if text in bottoms:
                self.assertIn((rect[:3], text), got)
                self.assertGreaterEqual(bottoms[text], rect[3], text)
            else:
                self.assertIn((rect, text), got)
        classes = [kind for kind, _, _ in kids]
        self.assertEqual(classes.count("msctls_hotkey32"), 3)
        self.assertEqual(app.label(96, 152), "无")
        self.assertEqual([int(c) for c in S.probe("hotkeys", FORM).split()], [0x251, 0x24C, 0])  # Ctrl+Q, Ctrl+L, no free key
        # No taskbar button of its own: the form is owned; the zero-size
        # application window carries the button.
        appwin = S.window(APPWIN)
        self.assertEqual(appwin["title"], TITLE)
        self.assertEqual(appwin["rect"][2] - appwin["rect"][0], 0)
        xid = S.xid(FORM, timeout=10)
        S.shoot(xid, os.path.join(S.shots, "win32-215.png"), frame=True)
        app.press("设置")
        self.assertTrue(poll(lambda: S.window(FORM)["client"] == (289, 329), 5))
        S.shoot(xid, os.path.join(S.shots, "win32-329.png"), frame=True)
        app.press("设置")
        self.assertTrue(poll(lambda: S.window(FORM)["client"] == (289, 215), 5))

    def test_second_start_shows_box_and_leaves_one_window(self):
        app = self.app("single").start()
        before = S.window(FORM)
        second = S.spawn(["wine", app.exe])
        box = S.box()
        self.assertIsNotNone(box, "no already-running box")
        self.assertEqual(box["text"], "Quorvelle已经在运行！")
        second.wait(10)
        S.procs.remove(second)
        # Hidden, the first stays hidden: it is neither shown nor brought
        # to the front by a second start.
        S.probe("minimize", FORM)
        self.assertTrue(poll(lambda: form_shown() is False, 5))
        second = S.spawn(["wine", app.exe])
        box = S.box()
        self.assertIsNotNone(box, "no already-running box")
        self.assertEqual(box["text"], "Quorvelle已经在运行！")
        self.assertEqual(box["icon"], "no")
        self.assertEqual(box["buttons"], "确定")  # the system's own button, in the run's Chinese interface
        second.wait(10)
        S.procs.remove(second)
        forms = S.windows(FORM)
        self.assertEqual(len(forms), 1)
        self.assertEqual(forms[0]["rect"], before["rect"])
        self.assertFalse(forms[0]["visible"])
        self.assertFalse(S.window(APPWIN)["visible"])

    def test_second_starts_box_speaks_the_language_of_the_settings(self):
        # The run's interface is Chinese: the setting alone makes it English.
        app = self.app("single-en", ini=b"[Option]\r\nLanguage=en\r\n").start()
        second = S.spawn(["wine", app.exe])
        box = S.box()
        self.assertIsNotNone(box, "no already-running box")
        self.assertEqual(box["text"], "Quorvelle is already running!")
        second.wait(10)
        S.procs.remove(second)
        self.assertEqual(len(S.windows(FORM)), 1)

    def test_started_minimized_shows_only_the_tray_icon(self):
        app = self.app("minimized")
        # Ended through its menu, as a user would; killed if that fails.
        self.addCleanup(close_by_tray_menu, app)
        app.start(minimized=True)
        # Minimized and hidden is where the start ends; the form never shows.
        appwin = lambda: S.window(APPWIN) or {}
        self.assertTrue(poll(lambda: appwin().get("iconic") and not appwin()["visible"], 10), app.state())
        self.assertFalse(S.window(FORM)["visible"])
        self.assertTrue(poll(tray_has_icon, 5), "no tray icon shown")
        click_tray_icon(1)
        self.assertTrue(poll(form_shown, 8), "tray click did not show the window")
        self.assertEqual(S.window(FORM)["client"], (289, 215))


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
