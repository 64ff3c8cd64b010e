"""End-to-end cases: hot keys through the desktop portal's global shortcuts,
as on a Wayland session. The portal is the tests' own (qv_fakeportal) on the
tray host's bus; WAYLAND_DISPLAY and XDG_SESSION_TYPE make the program take
that way, while its lock stays X11's (Xvfb is no Xwayland)."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys
import threading

from harness import *  # noqa: F401,F403

FAKEPORTAL = os.path.join(BUILD, "tests", "e2e", "linux", "qv_fakeportal")
WAYLAND = {"WAYLAND_DISPLAY": "wayland-qv-test", "XDG_SESSION_TYPE": "wayland"}
FREE_KEY = "[HotKey]\nFreeKey=Ctrl+F\n"
REFUSED_LOCK = "Quorvelle|快捷键 Ctrl+L 无法注册，可能已被其他程序占用。"


class FakePortal:
    """The tests' desktop portal on `host`'s bus; what it printed is in lines."""

    def __init__(self, host, *args):
        self.proc = subprocess.Popen([FAKEPORTAL, *args], env=host.env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.lines = []
        first = self.proc.stdout.readline().strip()
        if first != "ready":
            self.close()
            raise RuntimeError(f"fake portal: {first!r}")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.append(line.rstrip("\n"))

    def said(self, prefix):
        return [l for l in self.lines if l.startswith(prefix)]

    def binds(self, count=1):
        """The shortcuts of the first `count` binds, each {id: trigger}, once asked."""
        got = wait_until(lambda: len(self.said("bind ")) >= count and self.said("bind "), 10,
                         f"{count} bind(s) at the portal", detail=lambda: self.lines)
        return [dict(w.split(":", 1) for w in l.split()[2:]) for l in got[:count]]

    def send(self, what, shortcut, session=""):
        """Activated or Deactivated of the shortcut, of the last session unless
        named, sent when this returns."""
        start = len(self.lines)
        self.proc.stdin.write(f"{what} {shortcut} {session}".strip() + "\n")
        self.proc.stdin.flush()
        wait_until(lambda: f"sent {what} {shortcut}" in self.lines[start:], 10, f"the portal to send {what}")

    def answer(self):
        """The bind answers held back (--hold), sent when this returns."""
        start = len(self.lines)
        self.proc.stdin.write("answer\n")
        self.proc.stdin.flush()
        wait_until(lambda: any(l.startswith("sent answer ") for l in self.lines[start:]), 10, "the held answers")

    def close(self):
        end_process(self.proc)


class PortalKeys(ProgramTest):
    def on_bus(self, portal_args=(), portal=True, env=WAYLAND, settings=None):
        """The tray host's bus with the portal on it (unless not wanted) and
        the program on that bus with `env`."""
        host = TrayHost()
        self.addCleanup(host.close)
        fake = FakePortal(host, *portal_args) if portal else None
        if fake:
            self.addCleanup(fake.close)
        q = self.program(settings=settings, extra_env=dict(env, DBUS_SESSION_BUS_ADDRESS=host.address))
        return host, fake, q

    @staticmethod
    def type_lock_key(q, key):
        """`key` typed into the lock key's edit, acted on when this returns."""
        q.focus(q.main)
        q.open_settings()
        q.click(128 + 70, 248 + 9)  # hkLock
        xdo("key", key)
        q.processed()

    def test_keys_bound_at_the_portal_lock_and_free_by_its_signals(self):
        host, portal, q = self.on_bus(settings=FREE_KEY)
        self.assertEqual(portal.binds(), [{"show": "CTRL+q", "lock": "CTRL+l", "free": "CTRL+f"}])
        # Named by its desktop file before anything else was asked.
        self.assertEqual(portal.lines[0], "registered io.github.quorvelle.Quorvelle")
        t = self.target("Game")
        t.activate()
        clip = shrink(outer_rect(t.id))
        # No X grab of its own: Ctrl+L typed on the X server reaches the game.
        xdo("key", "ctrl+l")
        q.processed()
        self.assertTrue(moves_freely(clip))
        portal.send("activate", "lock")
        wait_clipped(clip)
        # The free key held and let go, as the portal reports them.
        portal.send("activate", "free")
        wait_free(clip)
        q.processed()
        self.assertTrue(moves_freely(clip))
        portal.send("deactivate", "free")
        wait_clipped(clip)
        self.assertConfined(clip)
        portal.send("deactivate", "lock")  # a release of the lock key does nothing
        q.processed()
        self.assertConfined(clip)
        portal.send("activate", "lock")
        wait_free(clip)
        portal.send("activate", "show")
        wait_until(lambda: active_window() == q.main, 5, "the window in front")
        self.assertEqual(host.notices(), [])
        q.click_exit()
        self.assertEqual(q.wait_exit(), 0)
        session = portal.said("session ")[0].split()[1]
        wait_until(lambda: f"closed {session}" in portal.lines, 5, "the session closed at exit")

    def test_a_key_the_portal_leaves_unbound_is_named_in_the_balloon(self):
        host, portal, q = self.on_bus(["--refuse", "lock"])
        wait_until(host.notices, 10, "a notice", detail=lambda: portal.lines)
        self.assertEqual(host.notices(), [REFUSED_LOCK])
        # The other key works; the refused one is not heard even if sent.
        t = self.target("Game")
        t.activate()
        portal.send("activate", "lock")
        q.processed()
        self.assertTrue(moves_freely(shrink(outer_rect(t.id))))
        portal.send("activate", "show")
        wait_until(lambda: active_window() == q.main, 5, "the window in front")

    def test_a_binding_turned_down_names_every_key(self):
        host, portal, q = self.on_bus(["--cancel"])
        wait_until(host.notices, 10, "a notice", detail=lambda: portal.lines)
        self.assertEqual(host.notices(), ["Quorvelle|快捷键 Ctrl+Q、Ctrl+L 无法注册，可能已被其他程序占用。"])

    def test_a_key_changed_in_its_edit_is_bound_again_in_a_new_session(self):
        host, portal, q = self.on_bus()
        portal.binds()
        self.type_lock_key(q, "ctrl+k")
        first, second = portal.binds(2)
        self.assertEqual(second, {"show": "CTRL+q", "lock": "CTRL+k"})
        sessions = [l.split()[1] for l in portal.said("session ")]
        self.assertEqual(len(sessions), 2)
        wait_until(lambda: f"closed {sessions[0]}" in portal.lines, 5, "the first session closed")
        t = self.target("Game")
        t.activate()
        clip = shrink(outer_rect(t.id))
        # A signal of the closed session is not heard; one of the new one is.
        portal.send("activate", "lock", sessions[0])
        q.processed()
        self.assertTrue(moves_freely(clip))
        portal.send("activate", "lock")
        wait_clipped(clip)

    def test_a_key_changed_while_the_desktop_asks_binds_anew_and_the_first_answer_is_not_heard(self):
        host, portal, q = self.on_bus(["--hold", "--refuse-first", "lock"])
        portal.binds()
        self.type_lock_key(q, "ctrl+k")
        self.assertEqual(portal.binds(2)[1], {"show": "CTRL+q", "lock": "CTRL+k"})
        # The first answer leaves the lock key unbound, the second binds it:
        # only the second is about the keys now.
        portal.answer()
        t = self.target("Game")
        t.activate()
        portal.send("activate", "lock")
        wait_clipped(shrink(outer_rect(t.id)))
        self.assertEqual(host.notices(), [])

    def test_without_the_portal_the_keys_are_x11_grabs(self):
        self.on_bus(portal=False)
        self.lock_on(self.target("Game"))

    def test_off_wayland_the_keys_are_x11_grabs_though_a_portal_is_there(self):
        host, portal, q = self.on_bus(env={})
        self.lock_on(self.target("Game"))
        self.assertEqual(portal.said("session "), [])


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
