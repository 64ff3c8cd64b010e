"""End-to-end cases: tray."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import struct
import sys

from harness import *  # noqa: F401,F403


class TrayRelease(ProgramTest):
    def test_icon_acts_when_the_button_is_released_over_it(self):
        q = self.program()
        q.minimize()
        icon = wait_until(q.tray_icon, 5, "the tray icon")
        q.processed()  # the program has heard its icon is embedded
        xdo("mousemove", "--window", str(icon), "5", "5")
        xdo("mousedown", "1")
        q.processed()
        self.assertFalse(q.main_visible(), "the press alone showed the window")
        xdo("mouseup", "1")
        wait_until(q.main_visible, 5, "the window shown on the release")
        # Pressed on the icon and released elsewhere: given up.
        q.minimize()
        xdo("mousemove", "--window", str(icon), "5", "5")
        xdo("mousedown", "1")
        xdo("mousemove", str(SCREEN_W // 2), str(SCREEN_H // 2))
        xdo("mouseup", "1")
        q.processed()
        self.assertFalse(q.main_visible(), "a click given up showed the window")
        # The right button opens the menu on release too.
        xdo("mousemove", "--window", str(icon), "5", "5")
        xdo("mousedown", "3")
        q.processed()
        self.assertIsNone(q.menu(), "the press alone opened the menu")
        xdo("mouseup", "3")
        wait_until(q.menu, 5, "the menu open on the release", detail=q.windows_state)
        xdo("key", "Escape")
        wait_until(lambda: not q.menu(), 5, "the menu closed by Escape")


class TrayState(ProgramTest):
    def test_the_tip_and_the_picture_follow_the_lock(self):
        host = TrayHost()
        self.addCleanup(host.close)
        q = self.program(extra_env={"DBUS_SESSION_BUS_ADDRESS": host.address})
        self.assertTrue(host.item(), "no icon registered")
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle", 5), host.tip())
        plain = host.picture()
        t = self.target("Game 游戏")
        self.lock_on(t)
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle - 已锁定: Game 游戏", 3), host.tip())
        locked = host.picture()
        self.assertNotEqual(locked, plain, "the picture shows no lock")
        xdo("key", "ctrl+l")
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle", 3), host.tip())
        self.assertEqual(host.picture(), plain)
        # A lock that ends by itself, its window closed, says so too.
        self.lock_on(t)
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle - 已锁定: Game 游戏", 3), host.tip())
        t.close()
        self.assertTrue(wait_for(lambda: host.tip() == "Quorvelle", 3), host.tip())
        self.assertEqual(host.picture(), plain)
        self.assertEqual(host.notices(), [])  # both keys were free
        self.assertIsNone(q.proc.poll())


class TrayChoices(ProgramTest):
    def test_the_menu_chooses_the_mode_and_lists_the_program_and_both_are_written_at_exit(self):
        q = self.program()
        q.open_tray_menu()
        xdo("key", "Down", "Down", "Right", "Down", "Return")  # 呼出, 锁定范围 ▸ 窗口, 客户区
        game = self.target("Game", 120, 110, 400, 300, instance="Game.exe")
        other = self.target("Other", 600, 450, 300, 200)
        game.activate()
        xdo("key", "ctrl+l")
        client = client_rect(game.id)
        wait_until(lambda: held_to(client), 5, "the client area held")
        other.activate()  # the pointer free to reach the tray, the lock in force
        wait_free(client)
        q.open_tray_menu()
        xdo("key", "Down", "Down", "Down", "Return")  # 呼出, 锁定范围, 自动锁定此程序
        q.processed()
        q.open_tray_menu()
        xdo("key", "Down", "Down", "Down", "Down", "Down", "Down", "Return")  # ..., 开机启动, 语言, 退出
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(q.settings(), b"[HotKey]\nShowKey=Ctrl+Q\nLockKey=Ctrl+L\n[Option]\nTitleHeight=20\n"
                                       b"BorderWidth=3\nClipTo=Client\n[AutoLock]\nGame.exe=Client\n")


class TrayHostMenu(ProgramTest):
    """A StatusNotifierItem host shows our menu itself, over dbusmenu."""

    def menu_of(self, host):
        path, entries = host.menu()
        self.assertIsNotNone(path, "the item exports no menu")
        # (depth, type, toggle type, toggle state, label); ids are the host's to use.
        return {e[5]: e[0] for e in entries if e[5]}, [e[1:] for e in entries]

    def test_the_host_gets_the_menu_with_its_marks_and_its_items_run(self):
        host = TrayHost()
        self.addCleanup(host.close)
        q = self.program(extra_env={"DBUS_SESSION_BUS_ADDRESS": host.address})
        self.assertTrue(host.item(), "no icon registered")
        ids, layout = self.menu_of(host)
        self.assertEqual(layout, [
            (1, "", "", "", "呼出"),
            (1, "separator", "", "", ""),
            (1, "", "", "", "锁定范围"),
            (2, "", "radio", "1", "窗口"),
            (2, "", "radio", "0", "客户区"),
            (2, "", "radio", "0", "显示器"),
            (1, "", "checkmark", "0", "开机启动"),
            (1, "", "", "", "语言 Language"),
            (2, "", "radio", "1", "中文"),
            (2, "", "radio", "0", "English"),
            (1, "separator", "", "", ""),
            (1, "", "", "", "退出"),
        ])
        # The choices run: a clip mode, the autostart entry, showing the window.
        host.click(ids["客户区"])
        host.click(ids["开机启动"])
        entry = os.path.join(q.config, "autostart", "quorvelle.desktop")
        wait_until(lambda: os.path.exists(entry), 5, "the autostart entry written")
        ids, layout = self.menu_of(host)
        self.assertIn((2, "", "radio", "1", "客户区"), layout)
        self.assertIn((1, "", "checkmark", "1", "开机启动"), layout)
        q.minimize()
        host.click(ids["呼出"])
        wait_until(q.main_visible, 5, "the window shown by 呼出")
        # While locked on a program, its auto-lock item is there, and only then.
        game = self.target("Game", 120, 110, 400, 300, instance="Game.exe")
        game.activate()
        xdo("key", "ctrl+l")
        client = client_rect(game.id)
        wait_until(lambda: held_to(client), 5, "the client area held")
        ids, layout = self.menu_of(host)
        self.assertIn((1, "", "checkmark", "0", "自动锁定此程序"), layout)
        host.click(ids["自动锁定此程序"])
        xdo("key", "ctrl+l")
        wait_free(client)
        ids, layout = self.menu_of(host)
        self.assertNotIn("自动锁定此程序", ids)
        host.click(ids["退出"])
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(ini_values(q.settings())[("autolock", "game.exe")], "Client")
        self.assertEqual(ini_values(q.settings())[("option", "clipto")], "Client")


class Icons(ProgramTest):
    ICON_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "linux", "icon")

    def test_every_size_of_both_states_is_rgba_drawn_from_the_svg(self):
        for name in ("quorvelle", "quorvelle-locked"):
            self.assertTrue(os.path.exists(os.path.join(self.ICON_DIR, name + ".svg")))
            for size in (16, 22, 24, 32, 48, 256):
                with self.subTest(name=name, size=size):
                    with open(os.path.join(self.ICON_DIR, f"{name}-{size}.png"), "rb") as f:
                        head = f.read(26)
                    # IHDR: width, height, bit depth, colour type (6: RGBA).
                    width, height, depth, colour = struct.unpack(">IIBB", head[16:26])
                    self.assertEqual((width, height, depth, colour), (size, size, 8, 6))

    def test_the_window_offers_the_sizes_a_panel_and_a_task_list_use(self):
        q = self.program()
        out = run("xprop", "-id", str(q.main), "_NET_WM_ICON", check=False)
        sizes = sorted({int(w) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", out) if w == h})
        self.assertEqual(sizes, [16, 22, 24, 32, 48])  # the 256 px image is the theme's, for docks


def popups(pid, env=None):
    """The viewable override-redirect windows of a process wider than an icon
    (its menus and balloons), as geometry() gives them."""
    out = run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), env=env, check=False)
    found = []
    for w in (int(v) for v in out.split()):
        info = run("xwininfo", "-id", str(w), env=env, check=False)
        g = {k: v.strip() for k, v in (l.strip().split(":", 1) for l in info.splitlines() if ":" in l)}
        if g.get("Map State") == "IsViewable" and g.get("Override Redirect State") == "yes" and \
                int(g.get("Width", 0)) > 64:
            found.append(dict(x=int(g["Absolute upper-left X"]), y=int(g["Absolute upper-left Y"]),
                              w=int(g["Width"]), h=int(g["Height"])))
    return found


class TrayNotice(ProgramTest):
    def test_the_refused_key_notice_stands_by_the_icon_in_an_xembed_tray(self):
        rival = Rival("l", "ctrl")
        self.addCleanup(rival.close)
        self.assertEqual(rival.answer, "grabbed")
        q = self.program()
        wait_until(q.tray_icon, 5, "the tray icon")

        def by_the_icon():
            # Below the icon of the tray at the top, and across from it, once both are in place.
            icon = geometry(q.tray_icon())
            found = popups(q.proc.pid)
            return found and all(icon["y"] + icon["h"] <= n["y"] <= icon["y"] + icon["h"] + 16 and
                                 n["x"] <= icon["x"] + icon["w"] // 2 <= n["x"] + n["w"] for n in found) and found[0]
        notice = wait_until(by_the_icon, 5, "the refused key's notice by the icon",
                            detail=lambda: f"icon {geometry(q.tray_icon())}, popups {popups(q.proc.pid)}")
        # A click puts it away.
        xdo("mousemove", str(notice["x"] + 10), str(notice["y"] + 10), "click", "1")
        wait_until(lambda: not popups(q.proc.pid), 5, "the notice gone at a click")
        self.assertIsNone(q.proc.poll())


def openbox_server(test):
    """An X server of the test's own with openbox and no tray."""
    srv = OwnServer(test, 800, 600)
    srv.start(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_until(lambda: int(srv.run(XHELPER, "owner", "WM_S0") or 0) and
               "_NET_SUPPORTING_WM_CHECK(WINDOW)" in srv.run("xprop", "-root"), 10, "openbox on its own server")
    return srv


def main_window_of(srv, pid, mapped=True):
    shown = ["--onlyvisible"] if mapped else []
    return next(int(w) for w in srv.run("xdotool", "search", "--all", *shown, "--pid", str(pid),
                                        "--name", "^Quorvelle$").split()
                if "Width: 289" in srv.run("xwininfo", "-id", w))


def wm_state(srv, window):
    out = srv.run("xprop", "-id", str(window), "WM_STATE")
    return next((l.split(":", 1)[1].strip() for l in out.splitlines() if "window state" in l), None)


def listed(srv, window):
    return f"{window:#x}" in srv.run("xprop", "-root", "_NET_CLIENT_LIST")


def start_tray(srv):
    srv.start(["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
               "--heighttype", "pixel", "--height", "24", "--SetDockType", "true"],
              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class NoTray(ProgramTest):
    """A desktop with no notification area at all: minimizing keeps the
    window in the task list until a tray comes."""

    def test_minimized_stays_iconic_until_a_tray_comes_then_hides_to_it(self):
        srv = openbox_server(self)
        # A key refused at start: the notice has no icon to stand by.
        rival = srv.start([XHELPER, "grab", "l", "ctrl"], stdout=subprocess.PIPE, text=True)
        self.assertEqual(rival.stdout.readline().strip(), "grabbed")
        q = srv.program()
        notice = wait_until(lambda: popups(q.pid, srv.env), 5, "the refused key's notice")[0]
        self.assertEqual((notice["x"] + notice["w"], notice["y"] + notice["h"]), (800 - 8, 600 - 8),
                         "not at the bottom-right corner")
        main = main_window_of(srv, q.pid)

        def settled():
            srv.run(XHELPER, "ping", str(main), "2")
            srv.run(XHELPER, "wmsync")

        for round_ in ("first", "again after a restore"):
            with self.subTest(round_):
                srv.run("xdotool", "windowminimize", "--sync", str(main))
                wait_until(lambda: wm_state(srv, main) == "Iconic", 5, "the window iconic")
                settled()
                self.assertEqual(wm_state(srv, main), "Iconic", "minimized into nowhere")
                self.assertTrue(listed(srv, main), "the window left the task list")
                # Restored from the task list: a normal window again.
                srv.run("xdotool", "windowactivate", str(main))
                wait_until(lambda: wm_state(srv, main) == "Normal" and "IsViewable" in srv.run("xwininfo", "-id", str(main)),
                           5, "the window restored")
        srv.run("xdotool", "windowminimize", "--sync", str(main))
        wait_until(lambda: wm_state(srv, main) == "Iconic", 5, "the window iconic")
        # A tray comes: the icon goes there, and the window with it.
        start_tray(srv)
        wait_until(lambda: not listed(srv, main) and "IsUnMapped" in srv.run("xwininfo", "-id", str(main)), 10,
                   "the window hidden to the tray that came")
        self.assertIsNone(q.poll())


class FormMenu(ProgramTest):
    def test_a_right_click_on_the_window_opens_the_tray_menu_there(self):
        q = self.program()
        self.assertIsNone(q.menu())
        q.click(200, 205, "3")  # below the buttons, on the form itself
        menu = wait_until(q.menu, 5, "the menu at the click")
        # Its choices are the tray menu's: Down, Down, Right opens 锁定范围.
        xdo("key", "Escape")
        wait_until(lambda: q.menu() is None, 5, "the menu closed")
        self.assertNotEqual(menu, q.main)


class NoTrayMinimizedStart(ProgramTest):
    """`--minimized` (the autostart entry's start) on a desktop with no
    notification area: an iconic window in the task list, not nothing."""

    def test_a_minimized_start_waits_iconic_for_a_tray_unless_opened(self):
        for opened in (False, True):
            with self.subTest(opened=opened):
                srv = openbox_server(self)
                q = srv.program("--minimized", mapped=False)
                main = main_window_of(srv, q.pid, mapped=False)

                wait_until(lambda: wm_state(srv, main) == "Iconic" and listed(srv, main), 5, "an iconic window in the task list")
                if opened:
                    srv.run("xdotool", "windowactivate", str(main))
                    wait_until(lambda: wm_state(srv, main) == "Normal", 5, "the window opened from the task list")
                start_tray(srv)
                if opened:
                    # Opened meanwhile, it stays where the user put it.
                    wait_until(lambda: srv.run(XHELPER, "owner", "_NET_SYSTEM_TRAY_S0") not in ("", "0"), 10,
                               "the tray")
                    srv.run(XHELPER, "ping", str(main), "2")
                    self.assertEqual(wm_state(srv, main), "Normal")
                    self.assertTrue(listed(srv, main))
                else:
                    wait_until(lambda: not listed(srv, main) and "IsUnMapped" in srv.run("xwininfo", "-id", str(main)), 10,
                               "the window put away to the tray that came")
                self.assertIsNone(q.poll())


class TrayMenuRightAfterMinimizing(ProgramTest):
    def test_the_menu_opened_as_the_window_goes_to_the_tray_stays_open(self):
        # Minimized, the window has lost the focus, and Qt deactivates the
        # program only when its own wait for another window to take the focus
        # (400 ms) ends, closing every popup then. The menu opens within that
        # wait; with the keyboard held elsewhere the menu takes no focus of
        # its own, which would end the wait early.
        q = self.program()
        q.minimize()
        held = KeyboardHeld(SESSION["env"]["DISPLAY"])
        self.addCleanup(held.close)
        self.assertTrue(held.grabbed, "the keyboard could not be held")
        q.click_tray_icon("3")
        q.processed()
        time.sleep(0.6)  # the scenario's time: past Qt's own wait, which sends nothing out to wait on
        q.processed()
        self.assertIsNotNone(q.menu(), f"the menu closed again; {q.windows_state()}")


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
