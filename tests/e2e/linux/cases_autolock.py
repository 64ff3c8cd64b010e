"""End-to-end cases: autolock."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


class AutoLocking(ProgramTest):
    SETTINGS = "[AutoLock]\ngame.exe=Client\n"

    def test_a_listed_program_is_locked_as_it_comes_in_front(self):
        host = TrayHost()
        self.addCleanup(host.close)
        q = self.program(settings=self.SETTINGS, extra_env={"DBUS_SESSION_BUS_ADDRESS": host.address})
        other = self.target("Other", 600, 400, 300, 200)
        game = self.target("Game", 100, 100, 400, 300, instance="Game.exe")
        game.activate()  # no key
        client = client_rect(game.id)
        self.assertTrue(wait_for(lambda: held_to(client), 2), confined_to(client))
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle - 已锁定: Game", 3), host.tip())
        # Freed while away, held while in front.
        other.activate()
        self.assertTrue(wait_for(lambda: moves_freely(client), 2))
        game.activate()
        self.assertTrue(wait_for(lambda: held_to(client), 2), confined_to(client))
        # Its end ends the lock; a new window of the program is locked again.
        game.close()
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle", 3), host.tip())
        other.activate()
        self.assertTrue(moves_freely(client))
        again = self.target("Game again", 150, 150, 300, 250, instance="GAME.EXE")
        again.activate()
        second = client_rect(again.id)
        self.assertTrue(wait_for(lambda: held_to(second), 2), confined_to(second))
        self.assertIsNone(q.proc.poll())

    def test_ctrl_l_frees_an_auto_locked_window_for_good(self):
        q = self.program(settings=self.SETTINGS)
        other = self.target("Other", 600, 400, 300, 200)
        game = self.target("Game", 100, 100, 400, 300, instance="game.exe")
        game.activate()
        client = client_rect(game.id)
        self.assertTrue(wait_for(lambda: held_to(client), 2), confined_to(client))
        xdo("key", "ctrl+l")
        self.assertTrue(wait_for(lambda: moves_freely(client), 2))
        for _ in range(2):
            other.activate()
            game.activate()
            # The program has heard of the change and taken no lock.
            q.processed()
            self.assertTrue(moves_freely(client), "locked again")
        # Ctrl+L still takes an ordinary lock on it, in the chosen mode (Window).
        clip = self.lock_on(game)
        self.assertTrue(wait_for(lambda: held_to(clip), 2), confined_to(clip))

    def test_an_unlisted_program_is_left_alone(self):
        q = self.program(settings=self.SETTINGS)
        t = self.target("Notes", 100, 100, 400, 300, instance="notes.exe")
        t.activate()
        q.processed()
        self.assertTrue(moves_freely(client_rect(t.id)), "locked")


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
