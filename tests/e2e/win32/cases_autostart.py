"""End-to-end cases: autostart."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


class T05Autostart(unittest.TestCase):
    def test_tray_item_writes_and_removes_the_run_value(self):
        app = App("autostart").start()
        try:
            self.assertIsNone(run_value())
            menu, unchecked = open_menu_and_read_mark()
            choose(menu, "middle")
            want = '"%s" --minimized' % S.winpath(app.exe)
            self.assertTrue(poll(lambda: run_value() == want, 5), "Run value %r" % run_value())

            menu, mark = open_menu_and_read_mark()
            self.assertLess(mark, unchecked - 0.03, "no check mark")
            choose(menu, "middle")
            self.assertTrue(poll(lambda: run_value() is None, 5), "the value stayed")

            # Written by someone else: the mark shows it, the item removes it.
            S.run(["wine", "reg", "add", RUN_KEY, "/v", "Quorvelle", "/t", "REG_SZ", "/d", r"C:\elsewhere.exe",
                   "/f"])
            menu, mark = open_menu_and_read_mark()
            self.assertLess(mark, unchecked - 0.03, "a value written by another shows no mark")
            choose(menu, "middle")
            self.assertTrue(poll(lambda: run_value() is None, 5), "the other value stayed")

            menu, mark = open_menu_and_read_mark()
            self.assertGreater(mark, unchecked - 0.03, "a mark with no value")
            choose(menu, "first")  # 呼出
            self.assertTrue(app.running())
        finally:
            app.kill()
            S.run(["wine", "reg", "delete", RUN_KEY, "/v", "Quorvelle", "/f"])


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
