"""End-to-end cases: settings."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


class Settings(ProgramTest):
    def exit(self, q):
        q.click_exit()
        return q.wait_exit()

    def test_mixed_case_keys_and_extra_content_kept(self):
        original = (b"; written by hand\n[other]\nname=\xe4\xbd\xa0\xe5\xa5\xbd  \n\n[HOTKEY]\nshowKEY=ctrl+w\n"
                    b"Extra=1\n[option]\nTITLEHEIGHT=10\nbORDERwIDTH=1\n[Tail]\nx = y\n")
        q = self.program(settings=original)
        q.minimize()
        xdo("key", "ctrl+w")  # the show key read from the file
        wait_until(q.main_visible, 5, "the window back after Ctrl+W")
        t = self.target()
        clip = self.lock_on(t, th=10, bw=1)
        self.assertConfined(clip)
        xdo("key", "ctrl+l")
        wait_free(clip)
        q.ShowMainWindow()
        self.assertEqual(self.exit(q), 0)
        content = q.settings()
        values = ini_values(content)
        self.assertEqual(values[("hotkey", "showkey")], "Ctrl+W")
        self.assertEqual(values[("hotkey", "lockkey")], "Ctrl+L")
        self.assertEqual(values[("option", "titleheight")], "10")
        self.assertEqual(values[("option", "borderwidth")], "1")
        # Every other byte stays where it was: without the four values'
        # lines the file is the one written by hand.
        ours = ("showkey=", "lockkey=", "titleheight=", "borderwidth=")
        def others(data):
            return [line for line in data.split(b"\n") if not line.decode().lower().startswith(ours)]
        self.assertEqual(others(content), others(original))

    def test_hot_key_texts(self):
        cases = [
            # (ShowKey, LockKey, written back ShowKey, LockKey, working hot key)
            ("alt+ctrl+shift+del", "^q", "Shift+Ctrl+Alt+Del", "Ctrl+Q", "ctrl+q"),
            ("Ctrl+Foo", "^L", "", "Ctrl+L", "ctrl+l"),
        ]
        def lock_and_release(key):
            # The key locks onto a window in front of it, and releases again.
            t = self.target()
            t.activate()
            xdo("key", key)
            clip = shrink(outer_rect(t.id))
            wait_clipped(clip)
            xdo("key", key)
            wait_free(clip)
            t.close()

        for show, lock, show_out, lock_out, working in cases:
            with self.subTest(show=show, lock=lock):
                q = self.program(home=self.new_home(), settings=f"[HotKey]\nShowKey={show}\nLockKey={lock}\n")
                if lock == "^q":
                    # Ctrl+Q is now the lock key: it locks onto the window in front.
                    lock_and_release(working)
                else:
                    # No show key; the lock key still works.
                    q.minimize()
                    q.press("ctrl+q")
                    self.assertFalse(q.main_visible())
                    lock_and_release(working)
                    q.click_tray_icon("1")
                    wait_until(q.main_visible, 5, "the window back after the tray click")
                self.assertEqual(self.exit(q), 0)
                values = ini_values(q.settings())
                self.assertEqual((values[("hotkey", "showkey")], values[("hotkey", "lockkey")]), (show_out, lock_out))

    def test_key_names_of_the_us_layout(self):
        cases = [
            # (ShowKey as written by hand, the key pressed, as written back)
            ("ctrl+;", "ctrl+semicolon", "Ctrl+;"),
            ("Alt+Num *", "alt+KP_Multiply", "Alt+Num *"),
            # "/" names the numeric pad's key first, as on Windows.
            ("Ctrl+/", "ctrl+KP_Divide", "Ctrl+/"),
            ("Shift+Ctrl+F12", "shift+ctrl+F12", "Shift+Ctrl+F12"),
        ]
        for text, pressed, written in cases:
            with self.subTest(text=text):
                q = self.program(home=self.new_home(), settings=f"[HotKey]\nShowKey={text}\n")
                q.minimize()
                xdo("key", pressed)
                wait_until(q.main_visible, 5, f"{pressed} to bring the window back")
                q.focus(q.main)
                self.assertEqual(self.exit(q), 0)
                self.assertEqual(ini_values(q.settings())[("hotkey", "showkey")], written)

    def test_read_only_file_gives_the_write_error_and_stays_untouched(self):
        original = b"[HotKey]\nShowKey=Ctrl+Q\n"
        q = self.program(settings=original)
        os.chmod(q.ini, 0o444)
        edit = (224 + 20, 296 + 10)  # edtBW: a changed value would be written
        q.open_settings()
        q.click(*edit)
        q.press("End", "5")
        q.click_exit()
        box = wait_until(q.box, 5, "the write-error box")
        self.assertEqual(q.box_text(box), ("Quorvelle", f"Unable to write to {q.ini}."))
        q.dismiss(box)
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(q.settings(), original)


    def test_a_change_made_while_running_is_kept(self):
        q = self.program(settings=b"[HotKey]\nShowKey=Ctrl+W\n")
        # An editor, or another display's instance, writes the file meanwhile.
        with open(q.ini, "wb") as f:
            f.write(b"; edited\n[HotKey]\nShowKey=Ctrl+E\n[Mine]\nx=1\n")
        q.open_settings()
        q.click(224 + 20, 296 + 10)  # edtBW, changed here
        q.press("End", "5")
        self.assertEqual(self.exit(q), 0)
        self.assertEqual(q.settings(), b"; edited\n[HotKey]\nShowKey=Ctrl+E\nLockKey=Ctrl+L\n[Mine]\nx=1\n"
                                       b"[Option]\nTitleHeight=20\nBorderWidth=35\n")

    def test_writable_file_in_a_read_only_folder_is_written_in_place(self):
        q = self.program(settings=b"[HotKey]\nShowKey=Ctrl+W\n")
        folder = os.path.dirname(q.ini)
        os.chmod(folder, 0o555)
        self.addCleanup(os.chmod, folder, 0o755)
        self.assertEqual(self.exit(q), 0)
        self.assertEqual(q.settings(), b"[HotKey]\nShowKey=Ctrl+W\nLockKey=Ctrl+L\n"
                                       b"[Option]\nTitleHeight=20\nBorderWidth=3\n")
        self.assertEqual(sorted(os.listdir(folder)), ["Quorvelle.ini"])

    def test_bytes_of_another_code_page_go_back_as_they_came(self):
        # Latin-1 and GB2312 bytes are no UTF-8: the edits show U+FFFD, and
        # the values, untouched, keep their bytes.
        original = (b"[HotKey]\nShowKey=Ctrl+Q\nLockKey=Ctrl+L\n[Option]\nTitleHeight=2\xb0\n"
                    b"BorderWidth=\xb6\xfe\xca\xae\n")
        q = self.program(settings=original)
        self.assertEqual(self.exit(q), 0)
        self.assertEqual(q.settings(), original)


class FullDisk(ProgramTest):
    """The settings folder on a small tmpfs of the test's own, filled up
    before the exit: the write fails, the box says so, and the file stays
    whole. Mounted for the test alone and unmounted after it."""

    def mounted_home(self):
        home = self.new_home()
        folder = os.path.join(home, "config", "Quorvelle")
        os.makedirs(folder)
        if os.geteuid() != 0:
            self.skipTest("mounting a tmpfs needs root")
        run("mount", "-t", "tmpfs", "-o", "size=64k,nr_inodes=32,mode=0755", "tmpfs", folder)
        self.addCleanup(run, "umount", "-l", folder)
        return home, folder

    @staticmethod
    def fill(folder):
        """Takes every inode and every block left: (files, bytes) made."""
        made, size, i = 0, 0, 0
        while True:
            try:
                open(os.path.join(folder, f"filler{i}"), "wb").close()
                made += 1
                i += 1
            except OSError:
                break
        # The blocks, into a file made before the inodes ran out.
        with open(os.path.join(folder, "filler0"), "wb", buffering=0) as f:
            chunk = b"x" * 4096
            while True:
                try:
                    size += f.write(chunk)
                except OSError:
                    break
        return made, size

    def exit_with_box(self, q):
        q.click_exit()
        box = wait_until(q.box, 5, "the write-error box", detail=q.state)
        self.assertEqual(q.box_text(box), ("Quorvelle", f"Unable to write to {q.ini}."))
        q.dismiss(box)
        self.assertEqual(q.wait_exit(), 0)

    def test_no_room_for_the_temporary_file_leaves_the_file_whole(self):
        # The exit adds the values missing from the file: the file grows.
        original = b"; mine\n" + b"; " + b"p" * 4000 + b"\n[HotKey]\nShowKey=Ctrl+W\n"
        home, folder = self.mounted_home()
        q = self.program(home=home, settings=original)
        self.fill(folder)
        self.exit_with_box(q)
        self.assertEqual(q.settings(), original)
        self.assertEqual(sorted(n for n in os.listdir(folder) if not n.startswith("filler")), ["Quorvelle.ini"])

    def test_in_place_write_with_no_room_to_grow_leaves_the_file_whole(self):
        # A folder this user may not write: written in place. Just under a
        # page, the file needs one more for the lines the exit adds.
        original = b"; " + b"p" * (4090 - 29) + b"\n[HotKey]\nShowKey=Ctrl+W\n"
        self.assertLess(len(original), 4096)
        home, folder = self.mounted_home()
        q = self.program(home=home, settings=original)
        self.fill(folder)
        os.chmod(folder, 0o555)
        self.exit_with_box(q)
        self.assertEqual(q.settings(), original)


class SharedFile(unittest.TestCase):
    """Two displays of one user share the settings file; each program changes
    a value of its own, and both are ended at once, as at a log-out of both:
    the second write makes its change in what the first wrote."""

    ROUNDS = 5

    def setUp(self):
        self.servers = [OwnServer(self, 800, 600), OwnServer(self, 800, 600)]
        self.home = tempfile.mkdtemp(prefix="home-", dir=SESSION["tmp"])
        os.makedirs(os.path.join(self.home, "run"), mode=0o700)
        self.ini = os.path.join(self.home, "config", "Quorvelle", "Quorvelle.ini")
        os.makedirs(os.path.dirname(self.ini))

    def start(self, server, output):
        env = dict(server.env, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                   XDG_RUNTIME_DIR=os.path.join(self.home, "run"))
        q = subprocess.Popen([PROGRAM], env=env, stdout=output, stderr=subprocess.STDOUT)
        self.addCleanup(end_process, q, signal.SIGKILL)
        main = wait_until(lambda: server.run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(q.pid),
                                             "--name", "^Quorvelle$").split(), 10, "the program's window mapped",
                          detail=lambda: program_state(q, output))[0]
        run(XHELPER, "ping", main, "2", env=server.env)
        return q, main

    @staticmethod
    def type_into(server, main, x, key):
        """The settings area opened, then `key` typed at the end of the edit at x."""
        server.run("xdotool", "mousemove", "--window", main, str(16 + 40), str(176 + 12), "click", "1")
        wait_until(lambda: "Height: 329" in server.run("xwininfo", "-id", main), 5, "the settings area open")
        server.run("xdotool", "mousemove", "--window", main, str(x), str(296 + 10), "click", "1")
        server.run("xdotool", "windowfocus", main)
        server.run("xdotool", "key", "--window", main, "End", key)
        run(XHELPER, "ping", main, "2", env=server.env)  # the keys are handled before the answers

    def test_two_programs_ended_at_once_keep_both_changes(self):
        output = program_output(self.home)
        self.addCleanup(output.close)
        lost = []
        for i in range(self.ROUNDS):
            with open(self.ini, "wb") as f:
                f.write(b"[HotKey]\nShowKey=Ctrl+W\n[Option]\nTitleHeight=20\nBorderWidth=3\n")
            (a, main_a), (b, main_b) = (self.start(server, output) for server in self.servers)
            self.type_into(self.servers[0], main_a, 224 + 20, "5")  # edtBW: 3 -> 35
            self.type_into(self.servers[1], main_b, 88 + 20, "7")  # edtTH: 20 -> 207
            a.send_signal(signal.SIGTERM)
            b.send_signal(signal.SIGTERM)
            for q in (a, b):
                self.assertEqual(wait_until(lambda q=q: q.poll() is not None, 10, "the program ended",
                                            detail=lambda q=q: program_state(q, output)) and q.returncode, 0)
            with open(self.ini, "rb") as f:
                values = ini_values(f.read())
            if (values[("option", "titleheight")], values[("option", "borderwidth")]) != ("207", "35"):
                lost.append((i, values[("option", "titleheight")], values[("option", "borderwidth")]))
        print(f"shared file: {len(lost)} of {self.ROUNDS} rounds lost a change", file=sys.stderr)
        self.assertEqual(lost, [])


class TerminatedUnwritable(ProgramTest):
    """SIGTERM ends a session: with the file unwritable the failure goes to
    stderr and the program ends, no box left waiting for a click."""

    def test_sigterm_with_a_read_only_file_says_it_on_stderr_and_ends(self):
        original = b"[HotKey]\nShowKey=Ctrl+Q\n"
        q = self.program(settings=original)
        os.chmod(q.ini, 0o444)
        q.proc.send_signal(signal.SIGTERM)
        self.assertEqual(wait_until(lambda: q.proc.poll() is not None, 10, "the program ended", detail=q.state)
                         and q.proc.returncode, 0)
        self.assertIn(f"quorvelle: Unable to write to {q.ini}.", q.state())
        self.assertEqual(q.settings(), original)


class SessionEnd(unittest.TestCase):
    """The X server goes away under the program, as at the end of the session:
    the settings file (which needs no X) is written all the same."""

    def test_x_server_killed_under_the_program_writes_the_settings(self):
        xvfb, display = start_xvfb(800, 600)
        self.addCleanup(end_process, xvfb, signal.SIGKILL)
        env = dict(SESSION["env"], DISPLAY=display)
        home = tempfile.mkdtemp(prefix="home-", dir=SESSION["tmp"])
        os.makedirs(os.path.join(home, "run"), mode=0o700)
        ini = os.path.join(home, "config", "Quorvelle", "Quorvelle.ini")
        os.makedirs(os.path.dirname(ini))
        with open(ini, "wb") as f:
            f.write(utf16("; \u8bbe\u7f6e\r\n[HotKey]\r\nShowKey=\"Ctrl+W\"\r\n[Option]\r\nTitleHeight=25\r\n"
                          "[Tail]\r\nx=1\r\n"))
        qenv = dict(env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                    XDG_RUNTIME_DIR=os.path.join(home, "run"))
        output = program_output(home)
        self.addCleanup(output.close)
        q = subprocess.Popen([PROGRAM], env=qenv, stdout=output, stderr=subprocess.STDOUT)
        self.addCleanup(end_process, q, signal.SIGKILL)
        here = lambda *a: run(*a, env=env, check=False)

        def main_window():
            for w in here("xdotool", "search", "--all", "--pid", str(q.pid), "--name", "^Quorvelle$").split():
                if "IsViewable" in here("xwininfo", "-id", w):
                    return w
            return None
        main = wait_until(main_window, 10, "the program's window mapped", detail=lambda: program_state(q, output))
        run(XHELPER, "ping", main, "2", env=env)
        # The settings area, then edtBW: its "3" (the default) becomes "35".
        here("xdotool", "mousemove", "--window", main, str(16 + 40), str(176 + 12), "click", "1")
        wait_until(lambda: "Height: 329" in here("xwininfo", "-id", main), 5, "the settings area open")
        here("xdotool", "mousemove", "--window", main, str(224 + 20), str(296 + 10), "click", "1")
        here("xdotool", "windowfocus", main)
        here("xdotool", "key", "--window", main, "End", "5")
        run(XHELPER, "ping", main, "2", env=env)  # the keys are handled before the answers
        end_process(xvfb, signal.SIGKILL)
        wait_until(lambda: q.poll() is not None, 10, "the program gone with its X server",
                   detail=lambda: program_state(q, output))
        self.assertIn("The X11 connection broke", program_state(q, output))
        with open(ini, "rb") as f:
            written = f.read()
        self.assertEqual(written, utf16("; \u8bbe\u7f6e\r\n[HotKey]\r\nShowKey=\"Ctrl+W\"\r\nLockKey=Ctrl+L\r\n"
                                        "[Option]\r\nTitleHeight=25\r\nBorderWidth=35\r\n[Tail]\r\nx=1\r\n"))
        # The lock file of the write stays; nothing else may.
        self.assertEqual(sorted(os.listdir(os.path.dirname(ini))), [".Quorvelle.ini.lock", "Quorvelle.ini"])


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
