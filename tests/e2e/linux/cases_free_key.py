"""End-to-end cases: the key held to free the cursor."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403

FREE_KEY = "[HotKey]\nFreeKey=Ctrl+F\n"


def typed_free_key_holds(case, key):
    """A new program with `key` typed into its free key's edit, a game
    locked, and the key held and let go: free while held, clipped again
    after. (program, game window, clip)."""
    q = case.program()
    q.focus(q.main)
    q.open_settings()
    q.click(128 + 70, 272 + 9)  # hkFree
    xdo("key", key)
    q.processed()
    t = case.target("Game")
    clip = case.lock_on(t)
    xdo("keydown", key)
    wait_free(clip)
    xdo("keyup", key)
    wait_clipped(clip)
    return q, t, clip


class FreeKey(ProgramTest):
    def test_held_frees_the_cursor_and_let_go_clips_again(self):
        q = self.program(settings=FREE_KEY)
        t = self.target("Game")
        clip = self.lock_on(t)
        xdo("keydown", "ctrl+f")
        wait_free(clip)
        # Still held, still free: the lock's tick does not take it back.
        q.processed()
        self.assertTrue(moves_freely(clip))
        xdo("keyup", "f")
        wait_clipped(clip)
        self.assertConfined(clip)
        xdo("keyup", "ctrl")
        # Again, the modifier let go first: the key's own release counts.
        xdo("keydown", "ctrl+f")
        wait_free(clip)
        xdo("keyup", "ctrl")
        q.processed()
        self.assertTrue(moves_freely(clip))
        xdo("keyup", "f")
        wait_clipped(clip)
        # The lock was never ended: Ctrl+L releases it.
        xdo("key", "ctrl+l")
        wait_free(clip)
        q.exit_by_button()
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(q.settings(), b"[HotKey]\nFreeKey=Ctrl+F\nShowKey=Ctrl+Q\nLockKey=Ctrl+L\n[Option]\n"
                                       b"TitleHeight=20\nBorderWidth=3\n")

    def test_with_no_lock_it_does_nothing_and_takes_none(self):
        q = self.program(settings=FREE_KEY)
        t = self.target("Game")
        t.activate()
        clip = shrink(outer_rect(t.id))
        xdo("keydown", "ctrl+f")
        xdo("keyup", "ctrl+f")
        q.processed()
        self.assertTrue(moves_freely(clip))
        # And Ctrl+L then locks as always.
        xdo("key", "ctrl+l")
        wait_clipped(clip)

    def test_let_go_while_another_window_is_in_front_leaves_the_cursor_free(self):
        q = self.program(settings=FREE_KEY)
        t = self.target("Game", 100, 100, 400, 300)
        other = self.target("Other", 600, 400, 300, 200)
        clip = self.lock_on(t)
        xdo("keydown", "ctrl+f")
        wait_free(clip)
        other.activate()
        xdo("keyup", "ctrl+f")
        q.processed()
        self.assertTrue(moves_freely(clip))
        # The game back in front: held again, as any lock is.
        t.activate()
        wait_clipped(clip)

    def test_a_free_key_another_client_holds_is_refused_with_the_notice(self):
        rival = Rival("f", "ctrl")
        self.addCleanup(rival.close)
        self.assertEqual(rival.answer, "grabbed")
        host = TrayHost()
        self.addCleanup(host.close)
        q = self.program(settings=FREE_KEY, extra_env={"DBUS_SESSION_BUS_ADDRESS": host.address})
        wait_until(host.notices, 5, "a notice")
        self.assertEqual(host.notices(), ["Quorvelle|快捷键 Ctrl+F 无法注册，可能已被其他程序占用。"])
        self.assertIsNone(q.proc.poll())


    def test_a_key_typed_in_its_edit_is_the_free_key_and_is_written(self):
        q, _, _ = typed_free_key_holds(self, "ctrl+f")
        q.focus(q.main)
        q.click_exit()
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(ini_values(q.settings())[("hotkey", "freekey")], "Ctrl+F")

if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
