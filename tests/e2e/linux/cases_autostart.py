"""End-to-end cases: autostart."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


class Autostart(ProgramTest):
    def choose_autostart(self, q):
        q.open_tray_menu()
        xdo("key", "Down", "Down", "Down", "Return")  # 呼出, 锁定范围, 开机启动: separators are skipped

    def test_tray_item_writes_and_removes_the_entry(self):
        q = self.program()
        entry = os.path.join(q.config, "autostart", "quorvelle.desktop")
        self.assertFalse(os.path.exists(entry))
        self.choose_autostart(q)
        wait_until(lambda: os.path.exists(entry), 5, "the autostart entry written")
        with open(entry) as f:
            text = f.read()
        self.assertIn(f"\nExec={PROGRAM} --minimized\n", text)
        self.assertTrue(text.startswith("[Desktop Entry]\nType=Application\n"), text)
        self.choose_autostart(q)
        wait_until(lambda: not os.path.exists(entry), 5, "the entry removed")
        # One written by someone else counts as there: the item removes it.
        os.makedirs(os.path.dirname(entry), exist_ok=True)
        with open(entry, "w") as f:
            f.write("[Desktop Entry]\nType=Application\nExec=/somewhere/quorvelle\n")
        self.choose_autostart(q)
        wait_until(lambda: not os.path.exists(entry), 5, "the hand-written entry removed")
        # One that turns itself off does not: the item writes ours over it.
        with open(entry, "w") as f:
            f.write("[Desktop Entry]\nExec=/somewhere/quorvelle\nHidden=true\n")
        self.choose_autostart(q)
        wait_until(lambda: "--minimized" in open(entry).read(), 5, "ours written over it")
        self.assertIsNone(q.proc.poll())

    def test_entry_for_a_path_that_needs_quoting(self):
        folder = os.path.join(self.home, "my games $1")
        os.makedirs(folder)
        binary = os.path.join(folder, "quorvelle")
        shutil.copy(PROGRAM, binary)
        q = self.program(program=binary)
        entry = os.path.join(q.config, "autostart", "quorvelle.desktop")
        self.choose_autostart(q)
        wait_until(lambda: os.path.exists(entry), 5, "the entry written")
        with open(entry) as f:
            exec_line = [line for line in f.read().splitlines() if line.startswith("Exec=")]
        self.assertEqual(exec_line, ['Exec="' + binary.replace("$", "\\\\$") + '" --minimized'])

    def test_an_upgrade_while_running_keeps_the_path(self):
        folder = os.path.join(self.home, "bin")
        os.makedirs(folder)
        binary = os.path.join(folder, "quorvelle")
        shutil.copy(PROGRAM, binary)
        q = self.program(program=binary)
        entry = os.path.join(q.config, "autostart", "quorvelle.desktop")

        def exec_line():
            with open(entry) as f:
                return [line for line in f.read().splitlines() if line.startswith("Exec=")]
        # A package manager's upgrade: the new file put in place of the old by a rename.
        shutil.copy(PROGRAM, binary + ".new")
        os.rename(binary + ".new", binary)
        self.assertTrue(os.readlink(f"/proc/{q.proc.pid}/exe").endswith(" (deleted)"))
        self.choose_autostart(q)
        wait_until(lambda: os.path.exists(entry), 5, "the entry written")
        self.assertEqual(exec_line(), [f"Exec={binary} --minimized"])
        # Removed with no file in its place: the path it was started by.
        self.choose_autostart(q)
        wait_until(lambda: not os.path.exists(entry), 5, "the entry removed")
        os.rename(binary, os.path.join(folder, "elsewhere"))
        self.choose_autostart(q)
        wait_until(lambda: os.path.exists(entry), 5, "the entry written")
        self.assertEqual(exec_line(), [f"Exec={binary} --minimized"])


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
