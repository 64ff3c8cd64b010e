"""End-to-end cases: the key held to free the cursor."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


def open_free_key_edit(case, name):
    """A new copy with its settings area open and the focus clicked into
    hkFree, the third hot-key edit: (app, the form's X window)."""
    app = case.app(name).start()
    app.press("设置")
    case.assertTrue(poll(lambda: S.window(FORM)["client"] == (289, 329), 5))
    form_xid = S.xid(FORM, timeout=10)
    x, y = S.probe("where-control", FORM, "3").split()
    S.click_at(int(x), int(y))
    return app, form_xid


class T11FreeKey(Case):
    def hold(self, target, until, timeout=5):
        """Ctrl+F down on the test window, then `until()` waited for after
        processed(); a press that did nothing is let go and sent again once,
        counted as a retry."""
        for attempt in range(2):
            S.xdo("keydown", "--window", target.xid, "ctrl+f")
            processed(target.xid)
            if poll(until, timeout, 0.05):
                return True
            S.xdo("keyup", "--window", target.xid, "ctrl+f")
            processed(target.xid)
            if attempt == 0:
                retried("Ctrl+F held on %s had no effect; %s" % (target.title, screen_state()))
        return False

    def test_held_frees_the_cursor_and_let_go_clips_again(self):
        app = self.app("free-key", ini=b"[HotKey]\r\nFreeKey=Ctrl+F\r\n").start()
        target = self.wine_window("QvFreeTarget", 200, 150, 400, 300)
        target.activate()
        want = shrunk(target.rect())
        self.assertTrue(target.key("ctrl+l", lambda: S.clip() == want), "clip %s, want %s" % (S.clip(), want))
        self.assertTrue(self.hold(target, lambda: S.clip() == S.screen()), "clip %s while held" % (S.clip(),))
        # Held on past several of the lock's ticks and key polls: still free, still locked.
        self.assertTrue(processed(target.xid, looks=True))
        self.assertEqual(S.clip(), S.screen(), "clipped while held")
        self.assertEqual(app.label(96, 152), "QvFreeTarget")
        S.xdo("keyup", "--window", target.xid, "ctrl+f")
        self.assertTrue(poll(lambda: S.clip() == want, 3, 0.05), "clip %s after the release" % (S.clip(),))
        # Once more, then Ctrl+L ends the lock as always.
        self.assertTrue(self.hold(target, lambda: S.clip() == S.screen()))
        S.xdo("keyup", "--window", target.xid, "ctrl+f")
        self.assertTrue(poll(lambda: S.clip() == want, 3, 0.05))
        self.assertTrue(target.key("ctrl+l", lambda: S.clip() == S.screen()))
        self.assertEqual(app.label(96, 152), "无")
        S.probe("close", FORM)
        self.assertTrue(app.wait_gone(), "did not exit")
        self.assertEqual(app.ini(), b"[HotKey]\r\nFreeKey=Ctrl+F\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n[Option]\r\n"
                                    b"TitleHeight=20\r\nBorderWidth=3\r\n")

    def test_with_no_lock_it_does_nothing(self):
        app = self.app("free-key-unlocked", ini=b"[HotKey]\r\nFreeKey=Ctrl+F\r\n").start()
        target = self.wine_window("QvFreeUnlocked", 200, 150, 400, 300)
        target.activate()
        S.xdo("keydown", "--window", target.xid, "ctrl+f")
        self.assertTrue(processed(target.xid, looks=True))
        self.assertEqual(S.clip(), S.screen())
        S.xdo("keyup", "--window", target.xid, "ctrl+f")
        self.assertTrue(processed(target.xid, looks=True))
        self.assertEqual(S.clip(), S.screen())
        self.assertEqual(app.label(96, 152), "无")


    def test_a_key_typed_in_its_edit_is_the_free_key_and_is_written(self):
        # F typed alone into hkFree: the typing rule adds Ctrl.
        app, form_xid = open_free_key_edit(self, "free-key-typed")
        processed(form_xid)
        self.assertTrue(send_key(form_xid, "f", lambda: S.probe("hotkeys", FORM).split()[2] == str(0x246),
                                 what="hkFree"), "hkFree holds %s" % S.probe("hotkeys", FORM))
        target = self.wine_window("QvTypedFreeTarget", 200, 150, 400, 300)
        target.activate()
        want = shrunk(target.rect())
        self.assertTrue(target.key("ctrl+l", lambda: S.clip() == want), "clip %s, want %s" % (S.clip(), want))
        self.assertTrue(self.hold(target, lambda: S.clip() == S.screen()), "clip %s while held" % (S.clip(),))
        S.xdo("keyup", "--window", target.xid, "ctrl+f")
        self.assertTrue(poll(lambda: S.clip() == want, 3, 0.05), "clip %s after the release" % (S.clip(),))
        self.assertTrue(target.key("ctrl+l", lambda: S.clip() == S.screen()))
        self.assertTrue(app.exit())
        self.assertIn(b"FreeKey=Ctrl+F\r\n", app.ini())

if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
