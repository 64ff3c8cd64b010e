"""End-to-end cases: autolock."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


class T10AutoLock(Case):
    INI = b"[AutoLock]\r\ngame.exe=Client\r\n"

    def test_a_listed_program_is_locked_as_it_comes_in_front_and_freed_for_good_by_ctrl_l(self):
        app = self.app("autolock", self.INI).start()
        screen = S.screen()
        other = self.wine_window("QvAutoOther", 650, 420, 300, 200)
        game = self.wine_window("QvAutoGame", 200, 150, 400, 300, exe=program_named("Game.exe"))
        game.activate()  # no key
        client = game.client()
        self.assertTrue(poll(lambda: S.clip() == client, 5, 0.05), "clip %s, want %s" % (S.clip(), client))
        self.assertEqual(app.label(96, 152), "QvAutoGame")
        other.activate()
        self.assertTrue(poll(lambda: S.clip() == screen, 3, 0.05), "still clipped: %s" % (S.clip(),))
        game.activate()
        self.assertTrue(poll(lambda: S.clip() == client, 3, 0.05), "not clipped again: %s" % (S.clip(),))
        # Ctrl+L: released, and it stays released while the window lives.
        self.assertTrue(game.key("ctrl+l", lambda: S.clip() == screen))
        other.activate()
        game.activate()
        self.assertTrue(processed(looks=True))  # the program has looked at the window in front since
        self.assertEqual(S.clip(), screen, "locked again")
        self.assertEqual(app.label(96, 152), "无")
        # Closed and started again: a new window of the program is locked.
        game.close()
        again = self.wine_window("QvAutoGame2", 250, 180, 350, 250, exe=program_named("GAME.EXE"))
        again.activate()
        self.assertTrue(poll(lambda: S.clip() == again.client(), 5, 0.05), "clip %s" % (S.clip(),))
        # The lock ends with its window.
        again.close()
        self.assertTrue(poll(lambda: app.label(96, 152) == "无", 5), "label %s" % app.label(96, 152))
        self.assertEqual(S.clip(), screen)

    def test_an_unlisted_program_is_left_alone(self):
        app = self.app("autolock-other", self.INI).start()
        notes = self.wine_window("QvAutoNotes", 200, 150, 400, 300, exe=program_named("notes.exe"))
        notes.activate()
        self.assertTrue(processed(looks=True))  # the program has looked at the window in front since
        self.assertEqual(S.clip(), S.screen(), "locked")
        self.assertEqual(app.label(96, 152), "无")


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
