"""End-to-end cases: control."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import contextlib
import pwd
import socket
import stat
import sys

from harness import *  # noqa: F401,F403


def fill_queue(test, path):
    """Connections to `path` until its listen queue is full; they close at the test's end."""
    queued = []
    for _ in range(64):
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.setblocking(False)
        test.addCleanup(s.close)
        try:
            s.connect(path)
        except BlockingIOError:
            return queued
        queued.append(s)
    test.fail("the queue never filled")


class Control(ProgramTest):
    """quorvelle --toggle and the like, and one instance per user and display."""

    def test_commands_and_options_with_no_instance_running(self):
        home = self.home
        env = dict(SESSION["env"], HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"))
        def call(*args):
            r = subprocess.run([PROGRAM, *args], env=env, capture_output=True, text=True, timeout=15)
            return r.returncode, r.stdout, r.stderr
        for option in ("--lock", "--unlock", "--toggle", "--exit"):
            with self.subTest(option=option):
                self.assertEqual(call(option), (1, "", "Quorvelle is not running\n"))
        status, out, err = call("--help")
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("Usage: quorvelle [OPTION]\n"), out)
        self.assertIn("  --toggle ", out)
        self.assertEqual(call("-h"), (0, out, ""))
        status, version, err = call("--version")
        self.assertEqual((status, version.split("\n")[0], err), (0, "quorvelle 0.3", ""))
        self.assertEqual(call("-V"), (0, version, ""))
        for wrong in (["--bogus"], ["--lock", "--unlock"], ["-display", ":0"]):
            with self.subTest(wrong=wrong):
                status, out, err = call(*wrong)
                self.assertEqual((status, out), (2, ""))
                lines = err.split("\n")
                self.assertTrue(lines[0].startswith("quorvelle: "), err)
                self.assertEqual(lines[1:], ["Try 'quorvelle --help'.", ""], err)
        # None of these started anything.
        self.assertEqual(instance_sockets(), [])

    def test_a_lock_command_that_takes_no_lock_says_why_and_fails(self):
        # The insets leave nothing of a 400x300 window, then are no number:
        # each --lock answers 1 with the reason, and nothing is held.
        for settings, reason in (("[Option]\nTitleHeight=400\n",
                                  "No lock: the title bar height and border width leave nothing of the window\n"),
                                 ("[Option]\nTitleHeight=abc\n",
                                  "No lock: the title bar height or border width is not a number\n")):
            with self.subTest(settings=settings):
                q = self.program(settings=settings)
                t = self.target()
                t.activate()
                q.processed()
                for command in ("--lock", "--toggle"):
                    self.assertEqual(q.command(command), (1, "", reason))
                    q.processed()
                    self.assertTrue(moves_freely(shrink(outer_rect(t.id))))
                    while q.box():
                        q.dismiss(q.box())
                self.assertEqual(q.command("--exit"), (0, "", ""))
                self.assertEqual(q.wait_exit(), 0)
                t.close()

    def test_toggle_lock_unlock_and_exit_drive_the_running_instance(self):
        q = self.program()
        t = self.target()
        t.activate()
        clip = shrink(outer_rect(t.id))
        l, top, r, b = clip
        self.assertEqual(q.command("--toggle"), (0, "", ""))
        wait_clipped(clip)  # --toggle took the lock
        self.assertEqual(confined_to(clip), (l, top, r - 1, b - 1))
        self.assertEqual(q.command("--lock")[0], 0)  # a lock in force stays
        self.assertFalse(moves_freely(clip))
        self.assertEqual(q.command("--unlock")[0], 0)
        wait_free(clip)  # --unlock released it
        self.assertEqual(q.command("--unlock")[0], 0)  # none in force: nothing to do
        self.assertEqual(q.command("--lock")[0], 0)
        wait_clipped(clip)  # --lock took it
        # --exit ends it as the Exit button does: the pointer freed, the settings written.
        self.assertFalse(os.path.exists(q.ini))
        self.assertEqual(q.command("--exit"), (0, "", ""))
        self.assertEqual(q.wait_exit(), 0)
        wait_free(clip)
        self.assertEqual(q.settings(),
                         b"[HotKey]\nShowKey=Ctrl+Q\nLockKey=Ctrl+L\n[Option]\nTitleHeight=20\nBorderWidth=3\n")

    def test_show_starts_one_or_brings_the_running_one_back(self):
        q = self.program(expect_window=False, args=("--show",))
        q.main = wait_until(q.find_main, 10, "--show to start an instance", detail=q.state)
        q.minimize()
        t = self.target()
        t.activate()
        self.assertEqual(q.command("--show")[0], 0)
        wait_until(q.main_visible, 5, "--show to bring the window back")
        wait_until(lambda: active_window() == q.main, 5, "the window in front after --show")

    def test_minimized_start_shows_only_the_tray_icon(self):
        q = self.program(expect_window=False, args=("--minimized",))
        wait_until(q.tray_icon, 10, "the tray icon", detail=q.state)
        self.assertIsNone(q.find_main())
        self.assertNotIn(active_window(), q.windows())
        # The session starting us a second time changes nothing and says nothing.
        status, _, _ = q.command("--minimized")
        self.assertEqual(status, 0)
        self.assertIsNone(q.box())
        xdo("mousemove", "--window", str(q.tray_icon()), "5", "5")
        xdo("click", "1")
        q.main = wait_until(q.find_main, 5, "the window brought by the tray icon")
        g = geometry(q.main)
        self.assertLessEqual(abs(g["x"] * 2 + g["w"] - SCREEN_W), 40, g)  # centred, frame aside

    def test_one_instance_per_user_and_display_whatever_the_environment(self):
        q = self.program()
        number = SESSION["env"]["DISPLAY"].lstrip(":")
        sockets = instance_sockets()
        self.assertEqual(sockets, [instance_path()])
        # The same display spelled otherwise, without XDG_RUNTIME_DIR: the box.
        env = dict(q.env, DISPLAY=f":{number}.0")
        del env["XDG_RUNTIME_DIR"]
        second = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(end_process, second, signal.SIGKILL)
        box = wait_until(lambda: [w for w in xdo("search", "--all", "--pid", str(second.pid), "--name", "^Quorvelle$",
                                                  check=False).split() if viewable(int(w))], 10,
                         "the already-running box")
        probe = Quorvelle.__new__(Quorvelle)
        probe.proc, probe.main = second, None
        self.assertEqual(probe.box_text(int(box[0])), ("Quorvelle", "Quorvelle已经在运行！"))
        probe.dismiss(int(box[0]))
        self.assertEqual(second.wait(5), 0)
        # unix:N is the same display: the command reaches the running one.
        self.assertEqual(q.command("--show", DISPLAY=f"unix:{number}")[0], 0)

        # Another display of the same user: an instance of its own.
        xvfb, other = start_xvfb(640, 480)
        self.addCleanup(end_process, xvfb)
        env2 = dict(q.env, DISPLAY=other)
        self.assertEqual(subprocess.run([PROGRAM, "--exit"], env=env2, capture_output=True, text=True,
                                        timeout=15).returncode, 1)
        there = subprocess.Popen([PROGRAM], env=env2, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(end_process, there, signal.SIGKILL)
        wait_until(lambda: run("xdotool", "search", "--onlyvisible", "--pid", str(there.pid), "--name", "^Quorvelle$",
                               env=env2, check=False).strip(), 10, "a window on the second display")
        self.assertEqual(sorted(instance_sockets(f":{number}", other)),
                         sorted(sockets + [instance_path(other)]))
        # Each display's command goes to its own instance.
        self.assertEqual(subprocess.run([PROGRAM, "--exit"], env=env2, timeout=15).returncode, 0)
        self.assertEqual(there.wait(5), 0)
        self.assertIsNone(q.proc.poll())

    def test_a_peer_of_another_user_is_refused(self):
        q = self.program()
        name = instance_sockets()[0]
        # The other user's own command looks for its own instance, and finds none.
        r = other_user(PROGRAM, "--exit", env=q.env)
        self.assertEqual((r.returncode, r.stderr), (1, "Quorvelle is not running\n"))
        # Straight at our socket: its folder keeps the other user out, the command not run.
        r = other_user("/usr/bin/python3", "-c", PEER, name, "exit")
        self.assertEqual(r.stdout.strip(), "PermissionError", r.stderr)
        # Our own user is heard, and the refused exit never ran before it.
        q.minimize()
        r = subprocess.run(["/usr/bin/python3", "-c", PEER, name, "show"], capture_output=True, text=True, timeout=15)
        self.assertEqual(r.stdout.strip(), "b'ok\\n'")
        wait_until(q.main_visible, 5, "the window shown for our own user")
        self.assertIsNone(q.proc.poll())
        # Nor does a line that names no command do anything.
        r = subprocess.run(["/usr/bin/python3", "-c", PEER, name, "reboot"], capture_output=True, text=True,
                           timeout=15)
        self.assertEqual(r.stdout.strip(), "b''")
        self.assertIsNone(q.proc.poll())


    def test_the_socket_lives_in_a_folder_only_the_user_can_reach(self):
        self.program()
        path = instance_path()
        self.assertEqual(instance_sockets(), [path])
        folder = os.lstat(os.path.dirname(path))
        self.assertEqual((folder.st_uid, stat.S_IMODE(folder.st_mode)), (os.getuid(), 0o700))
        self.assertTrue(stat.S_ISDIR(folder.st_mode))

    def test_another_user_holding_the_old_name_stops_nothing(self):
        # Another local user binds the name an instance of ours would once
        # have taken, without listening (a false "already running") and ...
        number = SESSION["env"]["DISPLAY"].lstrip(":")
        squatter = subprocess.Popen(
            ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c",
             SQUAT, f"quorvelle-{os.getuid()}-:{number}"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(end_process, squatter)
        self.assertEqual(squatter.stdout.readline().strip(), "bound")
        # ... Quorvelle starts all the same, and its commands reach it.
        q = self.program()
        q.minimize()
        self.assertEqual(q.command("--show"), (0, "", ""))
        wait_until(q.main_visible, 5, "the window shown by --show")
        self.assertEqual(q.command("--exit"), (0, "", ""))
        self.assertEqual(q.wait_exit(), 0)

    def test_a_socket_left_by_a_killed_instance_keeps_no_one_out(self):
        q = self.program()
        path = instance_path()
        q.end()  # SIGKILL: the socket file stays behind
        self.assertTrue(os.path.exists(path))
        self.assertEqual(q.command("--toggle"), (1, "", "Quorvelle is not running\n"))
        again = self.program()
        self.assertEqual(instance_sockets(), [path])
        self.assertEqual(again.command("--exit"), (0, "", ""))
        self.assertEqual(again.wait_exit(), 0)
        self.assertFalse(os.path.exists(path))  # an instance that ends removes its socket

    def test_silent_connections_hold_a_few_slots_for_a_second_each(self):
        q = self.program()
        path = instance_path()
        holders = [socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) for _ in range(12)]
        for h in holders:
            self.addCleanup(h.close)
            h.connect(path)
        wait_until(lambda: instance_connections(path) == CommandListener_MAX, 5, "the first few let in",
                   detail=lambda: f"{instance_connections(path)} held")
        q.processed()
        self.assertEqual(instance_connections(path), CommandListener_MAX)
        # Each is dropped unheard once its second is up; the rest are let in after.
        for h in holders:
            h.settimeout(10)
            self.assertEqual(h.recv(16), b"")
        wait_until(lambda: instance_connections(path) == 0, 5, "every silent connection dropped")
        # Meanwhile and after, commands are heard.
        self.assertEqual(q.command("--show"), (0, "", ""))
        self.assertIsNone(q.proc.poll())

    def test_an_instance_that_does_not_answer_is_reported_after_a_while(self):
        q = self.program()
        path = instance_path()
        # Stopped: the system queues a connection for it, and nothing answers.
        os.kill(q.proc.pid, signal.SIGSTOP)
        self.addCleanup(os.kill, q.proc.pid, signal.SIGCONT)
        self.assertEqual(q.command("--unlock"), (1, "", "Quorvelle did not answer\n"))
        # Its queue full: the connect itself is refused for a while.
        queued = fill_queue(self, path)
        self.assertEqual(q.command("--unlock"), (1, "", "Quorvelle did not answer\n"))
        # Gone before it wakes (silent, each would hold a slot for its second).
        for s in queued:
            s.close()
        os.kill(q.proc.pid, signal.SIGCONT)
        self.assertEqual(q.command("--unlock"), (0, "", ""))


class CommandDeadline(unittest.TestCase):
    """A command waits 2 s in all: to be let in and for the answer together."""

    def test_a_slow_connect_leaves_no_fresh_wait_for_the_answer(self):
        server = OwnServer(self, 640, 480)
        path = instance_path(server.env["DISPLAY"])
        os.makedirs(os.path.dirname(path), mode=0o700, exist_ok=True)
        # An instance of ours, stuck: its queue full for 1.5 s, then one
        # connection taken and never answered.
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.addCleanup(listener.close)
        if os.path.exists(path):
            os.unlink(path)  # a socket left by an earlier server of that number: nobody listens
        listener.bind(path)
        self.addCleanup(os.unlink, path)
        listener.listen(0)
        queued = fill_queue(self, path)
        taken = []
        later = threading.Timer(1.5, lambda: taken.append(listener.accept()[0]))
        later.start()
        self.addCleanup(later.cancel)
        begun = time.monotonic()
        r = subprocess.run([PROGRAM, "--unlock"], env=server.env, capture_output=True, text=True, timeout=15)
        took = time.monotonic() - begun
        later.join()
        for peer in taken:
            peer.close()
        self.assertEqual((r.returncode, r.stdout, r.stderr), (1, "", "Quorvelle did not answer\n"))
        print(f"command with a slow connect: {took:.2f} s", file=sys.stderr)
        # 2 s and the program's own start; a fresh 2 s for the answer would be 3.5.
        self.assertLess(took, 2.9)


class SquattedFolder(unittest.TestCase):
    """A user without /run/user/<uid> finds /tmp/quorvelle-<uid> taken by
    another user (here root): a folder, a link, a FIFO or a file. The program
    keeps its guard and its commands through a folder in the user's own
    home, which the commands find the same way."""

    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            raise unittest.SkipTest("making a user, and running as another, needs root")
        cls.user = "qvsq" + os.urandom(4).hex()
        run("useradd", "--system", "--no-create-home", "--user-group", "--shell", "/usr/sbin/nologin", cls.user)
        entry = pwd.getpwnam(cls.user)
        cls.uid, cls.gid = entry.pw_uid, entry.pw_gid

    @classmethod
    def tearDownClass(cls):
        run("userdel", cls.user, check=False)

    def test_the_program_and_its_commands_meet_in_the_home_folder(self):
        server = OwnServer(self, 640, 480)
        for kind in ("folder", "link", "fifo", "file"):
            with self.subTest(kind=kind), contextlib.ExitStack() as cleanup:
                self.squatted_case(server, kind, cleanup.callback)

    def squatted_case(self, server, kind, later):
        home = tempfile.mkdtemp(prefix="qv-squat-home-")
        later(shutil.rmtree, home, ignore_errors=True)
        os.chown(home, self.uid, self.gid)
        place = f"/tmp/quorvelle-{self.uid}"
        self.assertFalse(os.path.lexists(place), f"{place} is there already")
        if kind == "folder":
            os.mkdir(place, 0o755)
            later(shutil.rmtree, place)
        else:
            if kind == "link":
                os.symlink("/tmp", place)
            elif kind == "fifo":
                os.mkfifo(place, 0o600)
            else:
                open(place, "wb").close()
            later(os.unlink, place)
        env = {"PATH": os.environ["PATH"], "HOME": home, "DISPLAY": server.env["DISPLAY"], "LANG": "C.UTF-8"}
        as_user = dict(env=env, user=self.uid, group=self.gid, extra_groups=[], cwd=home)
        output = program_output(home)
        later(output.close)
        q = subprocess.Popen([PROGRAM], stdout=output, stderr=subprocess.STDOUT, **as_user)
        later(end_process, q, signal.SIGKILL)
        main = wait_until(lambda: server.run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(q.pid),
                                             "--name", "^Quorvelle$").split(), 10, "the program's window mapped",
                          detail=lambda: program_state(q, output))
        run(XHELPER, "ping", main[0], "2", env=server.env)
        folder = os.path.join(home, ".cache", "quorvelle")
        self.assertTrue(os.path.isdir(folder), program_state(q, output))
        st = os.lstat(folder)
        self.assertEqual((stat.S_ISDIR(st.st_mode), stat.S_IMODE(st.st_mode), st.st_uid), (True, 0o700, self.uid))
        self.assertIn(f"quorvelle-{self.uid}-{server.env['DISPLAY']}", os.listdir(folder))
        # The planted thing stays as it was, nothing put in it.
        self.assertEqual(os.lstat(place).st_uid, 0)
        if kind == "folder":
            self.assertEqual(os.listdir(place), [])
        r = subprocess.run([PROGRAM, "--unlock"], capture_output=True, text=True, timeout=15, **as_user)
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, "", ""))
        r = subprocess.run([PROGRAM, "--exit"], capture_output=True, text=True, timeout=15, **as_user)
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        self.assertEqual(q.wait(10), 0)


# Binds an abstract socket name and holds it, listening on it or not.
SQUAT = """
import socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind("\\0" + sys.argv[1])
print("bound", flush=True)
time.sleep(60)
"""

# The most command connections an instance holds at a time.
CommandListener_MAX = 8


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
