"""End-to-end cases: shell."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


class T05Shell(Case):
    def test_icon_comes_back_when_the_shell_restarts(self):
        app = self.app("taskbar").start()
        # A restarted shell has lost the icon and says so to every
        # window; the icon must come back.
        S.probe("tray-forget", FORM)
        self.assertTrue(poll(lambda: not tray_has_icon(), 5), "icon not removed")
        S.probe("taskbar-created")
        self.assertTrue(poll(tray_has_icon, 5), "icon not back")
        S.probe("minimize", FORM)
        self.assertTrue(poll(lambda: form_shown() is False, 5))
        click_tray_icon(1)
        self.assertTrue(poll(form_shown, 8))


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
