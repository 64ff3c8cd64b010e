"""End-to-end cases: a modifier or a function key alone as the free key."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403
from cases_free_key import open_free_key_edit


def hold(target, key, until, timeout=8):
    """`key` down on the test window until `until()` holds: Wine may drop
    the first key after a change of focus, so a press that did nothing is
    let go and sent again (and the retry said)."""
    end = time.monotonic() + timeout
    tries = 0
    while time.monotonic() < end:
        tries += 1
        S.xdo("keydown", "--window", target.xid, key)
        if poll(until, 2.5, 0.05):
            if tries > 1:
                print("\n%s held again %d times" % (key, tries - 1), file=sys.stderr)
            return True
        S.xdo("keyup", "--window", target.xid, key)
    return False


def free_edit_code():
    return int(S.probe("hotkeys", FORM).split()[2])


class T23FreeKeyAlone(Case):
    def test_a_modifier_alone_held_frees_the_cursor_while_locked(self):
        for name, key in (("Shift", "shift"), ("Alt", "alt"), ("Ctrl", "ctrl")):
            with self.subTest(key=name):
                app = self.app("free-" + key, ini=b"[HotKey]\r\nFreeKey=" + name.encode() + b"\r\n").start()
                target = self.wine_window("QvFreeAlone" + name, 200, 150, 400, 300)
                target.activate()
                want = shrunk(target.rect())
                self.assertTrue(target.key("ctrl+l", lambda: S.clip() == want), "clip %s" % (S.clip(),))
                self.assertTrue(hold(target, key, lambda: S.clip() == S.screen()), "clip %s while held" % (S.clip(),))
                S.xdo("keyup", "--window", target.xid, key)
                self.assertTrue(poll(lambda: S.clip() == want, 3, 0.05), "clip %s after the release" % (S.clip(),))
                self.assertEqual(app.label(96, 152), "QvFreeAlone" + name)
                self.assertTrue(target.key("ctrl+l", lambda: S.clip() == S.screen()))
                S.probe("close", FORM)
                self.assertTrue(app.wait_gone(), "did not exit")
                # Read and written back as it stands.
                self.assertIn(b"FreeKey=" + name.encode() + b"\r\n", app.ini())
                target.close()

    def test_its_edit_takes_a_function_key_or_a_modifier_alone(self):
        app, form_xid = open_free_key_edit(self, "free-edit-alone")
        # A letter alone still gets Ctrl; F9 alone stays F9; a modifier let
        # go alone is that modifier.
        for typed, code in (("k", 0x24B), ("F9", 0x78), ("ctrl", 0x11), ("shift", 0x10)):
            self.assertTrue(poll(lambda: (S.xdo("key", "--window", form_xid, typed) or True) and
                                 free_edit_code() == code, 6, 0.5),
                            "%s: hkFree holds %s" % (typed, S.probe("hotkeys", FORM)))
        # The show key's edit still adds Ctrl to a function key.
        x, y = S.probe("where-control", FORM, "1").split()
        S.click_at(int(x), int(y))
        self.assertTrue(poll(lambda: (S.xdo("key", "--window", form_xid, "F9") or True) and
                             int(S.probe("hotkeys", FORM).split()[0]) == 0x278, 6, 0.5),
                        "hkShow holds %s" % S.probe("hotkeys", FORM))
        self.assertTrue(app.exit())
        self.assertIn(b"FreeKey=Shift\r\n", app.ini())


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
