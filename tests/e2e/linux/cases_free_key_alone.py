"""End-to-end cases: a modifier or a function key alone as the free key."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403
from cases_free_key import typed_free_key_holds


class FreeKeyAlone(ProgramTest):
    def test_a_modifier_alone_held_frees_the_cursor_while_locked(self):
        for name, key in (("Shift", "shift"), ("Ctrl", "ctrl"), ("Alt", "alt")):
            with self.subTest(key=name):
                q = self.program(settings="[HotKey]\nFreeKey=%s\n" % name)
                t = self.target("Game" + name)
                clip = self.lock_on(t)
                xdo("keydown", key)
                wait_free(clip)
                q.processed()
                self.assertTrue(moves_freely(clip))
                xdo("keyup", key)
                wait_clipped(clip)
                self.assertConfined(clip)
                xdo("key", "ctrl+l")
                wait_free(clip)
                q.exit_by_button()
                self.assertEqual(q.wait_exit(), 0)
                self.assertEqual(ini_values(q.settings())[("hotkey", "freekey")], name)
                t.close()

    def test_shift_held_as_the_free_key_takes_no_key_from_the_game(self):
        # A key grab on Shift would hand Quorvelle the whole keyboard while
        # Shift is down: the game would lose Shift+W, a sprint forward.
        q = self.program(settings="[HotKey]\nFreeKey=Shift\n")
        game = KeyLog("Game")
        self.addCleanup(game.close)
        clip = self.lock_on(game)
        xdo("keydown", "shift")
        self.addCleanup(xdo, "keyup", "shift")  # never left down for the next case
        wait_free(clip)
        xdo("key", "w")
        self.assertTrue(game.got("AD02", mods=1), "Shift+W did not reach the game")
        xdo("keyup", "shift")
        wait_clipped(clip)
        # Unlocked, Shift is nobody's but the game's.
        xdo("key", "ctrl+l")
        wait_free(clip)
        q.processed()
        self.assertIsNone(q.proc.poll())

    def test_its_edit_takes_a_function_key_or_a_modifier_alone(self):
        # F9 alone is the free key, not Ctrl+F9.
        q, _, clip = typed_free_key_holds(self, "F9")
        xdo("key", "ctrl+l")
        wait_free(clip)
        # Shift let go alone is the free key then.
        q.focus(q.main)
        q.click(128 + 70, 272 + 9)
        xdo("key", "shift")
        q.processed()
        q.click_exit()
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(ini_values(q.settings())[("hotkey", "freekey")], "Shift")


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
