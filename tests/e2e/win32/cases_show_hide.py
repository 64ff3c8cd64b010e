"""End-to-end cases: show hide."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


class T03ShowAndHide(Case):
    def test_minimize_hides_and_ctrl_q_brings_back(self):
        app = self.app("showhide").start()
        target = self.wine_window("QvShowTarget", 600, 100, 300, 200)
        form_xid = S.xid(FORM, timeout=10)
        S.xdo("windowminimize", form_xid)
        self.assertTrue(poll(lambda: form_shown() is False, 5), "minimize did not hide the form")
        self.assertFalse(S.window(APPWIN)["visible"], "application window still shown")
        target.activate()
        self.assertTrue(target.key("ctrl+q", lambda: S.window(FORM)["visible"]), "Ctrl+Q did not show it")
        self.assertTrue(poll(lambda: S.foreground() == FORM, 5), "not in front: %s" % S.foreground())
        self.assertTrue(S.window(APPWIN)["visible"])
        # From behind another window as well.
        target.activate()
        self.assertTrue(target.key("ctrl+q", lambda: S.foreground() == FORM))

    def test_typed_show_key_takes_effect_at_once(self):
        app = self.app("typed").start()
        target = self.wine_window("QvTypedTarget", 600, 100, 300, 200)
        app.press("设置")
        self.assertTrue(poll(lambda: S.window(FORM)["client"] == (289, 329), 5))
        form_xid = S.xid(FORM, timeout=10)
        # Click into hkShow and type W alone: the typing rule adds Ctrl.
        x, y = S.probe("where-control", FORM, "1").split()
        S.click_at(int(x), int(y))
        processed(form_xid)
        self.assertTrue(send_key(form_xid, "w", lambda: S.probe("hotkeys", FORM).split()[0] == str(0x257),
                                 what="hkShow"), "hkShow holds %s" % S.probe("hotkeys", FORM))
        S.xdo("windowminimize", form_xid)
        self.assertTrue(poll(lambda: form_shown() is False, 5))
        target.activate()
        # The old key is gone, the new one works.
        self.assertTrue(target.press("ctrl+q"))
        self.assertFalse(S.window(FORM)["visible"], "Ctrl+Q still shows it")
        self.assertTrue(target.key("ctrl+w", lambda: S.window(FORM)["visible"]), "Ctrl+W did not show it")
        self.assertTrue(app.exit())
        self.assertIn(b"ShowKey=Ctrl+W\r\n", app.ini())

    def test_tray_click_shows_and_menu_exit_writes_settings(self):
        app = self.app("tray").start()
        S.probe("minimize", FORM)
        self.assertTrue(poll(lambda: form_shown() is False, 5))
        click_tray_icon(1)
        self.assertTrue(poll(form_shown, 8), "left click did not show the window")
        self.assertTrue(poll(lambda: S.foreground() == FORM, 5))
        # The menu's first item brings it back too.
        S.probe("minimize", FORM)
        self.assertTrue(poll(lambda: form_shown() is False, 5))
        menu = open_tray_menu()
        self.assertIsNotNone(menu, "no tray menu")
        S.click_at(menu["rect"][0] + 20, menu["rect"][1] + 10)
        self.assertTrue(poll(form_shown, 8), "呼出 did not show the window")
        self.assertFalse(os.path.exists(app.ini_path))
        self.assertTrue(close_by_tray_menu(app), "menu exit did not end the program")
        self.assertEqual(app.ini(), b"[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n"
                                    b"[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n")


class T19ShowFromEveryState(Case):
    # ShowWindow commands another program or the window manager may leave the form in.
    STATES = [("hidden", [0]), ("minimized", [6]), ("hidden while minimized", [6, 0]),
              ("minimized by the program", None)]

    def test_show_brings_the_window_back_from_every_state(self):
        app = self.app("every-state").start()
        for name, commands in self.STATES:
            with self.subTest(state=name):
                if commands is None:
                    S.probe("minimize", FORM)
                else:
                    for command in commands:
                        S.probe("show-window", FORM, str(command))
                self.assertTrue(poll(lambda: form_shown() is False or (S.window(FORM) or {}).get("iconic"), 5),
                                "not left %s" % name)
                self.assertEqual(quorvelle("--show"), (0, "", ""))
                shown = lambda: (S.window(FORM)["visible"] and not S.window(FORM)["iconic"]
                                 and S.window(FORM)["client"] == (289, 215))
                self.assertTrue(poll(shown, 8), "--show left it %s: %s" % (name, S.window(FORM)))
        self.assertTrue(app.exit())

    def test_ctrl_q_after_minimizing_figure(self):
        """Minimize, then Ctrl+Q as soon as the form is hidden, in a row:
        the time to hidden and from the key to the form shown and in front,
        printed as figures. Only the window's showing at all is asserted."""
        self.app("show-figure").start()
        target = self.wine_window("QvShowFigure", 600, 100, 300, 200)
        target.activate()
        self.assertTrue(target.key("ctrl+q", lambda: S.foreground() == FORM), "Ctrl+Q does not reach it")
        hidden, shown, missed = [], [], 0
        for _ in range(40):
            out = S.probe("minimize-then-key", "2", str(ord("Q")), FORM)
            if out == "timeout":
                # Wine hands a hot key only to a program whose window has the
                # focus; when the manager gave it to no Wine window after the
                # minimize, the key went nowhere. With ours in front again
                # Ctrl+Q must bring the form back.
                missed += 1
                target.activate()
                self.assertTrue(target.key("ctrl+q", lambda: S.foreground() == FORM),
                                "Ctrl+Q after minimizing did not bring the window back")
                continue
            fields = dict(f.split("=") for f in out.split())
            hidden.append(float(fields["hidden"]))
            shown.append(float(fields["shown"]))
        self.assertGreater(len(shown), 30, "most keys went nowhere")
        for name, values in (("minimize -> hidden", hidden), ("Ctrl+Q -> shown and in front", shown)):
            values.sort()
            print("%s: median %.1f ms, max %.1f ms over %d" % (name, values[len(values) // 2], values[-1],
                                                              len(values)), file=sys.stderr)
        print("keys that reached no Wine window: %d of 40" % missed, file=sys.stderr)

if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
