"""End-to-end cases: startup."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import os
import re
import sys

from harness import *  # noqa: F401,F403


class StartUp(ProgramTest):
    def test_window_layout_and_settings_toggle(self):
        q = self.program()
        g = geometry(q.main)
        self.assertEqual((g["w"], g["h"]), (289, 215))
        hints = run("xprop", "-id", str(q.main), "WM_NORMAL_HINTS", "_NET_WM_ALLOWED_ACTIONS", "WM_NAME")
        self.assertIn("minimum size: 289 by 215", hints)
        self.assertIn("maximum size: 289 by 215", hints)
        self.assertNotIn("MAXIMIZE", hints)
        self.assertIn('"Quorvelle"', hints)
        # Centred on the screen.
        self.assertLessEqual(abs(g["x"] + g["w"] // 2 - SCREEN_W // 2), 20)
        self.assertLessEqual(abs(g["y"] + g["h"] // 2 - SCREEN_H // 2), 30)
        q.open_settings()
        q.click(16 + 40, 176 + 12)  # btnSetKey again
        wait_until(lambda: q.client_height() == 215, 5, "the settings area closed")

    def test_the_window_names_its_desktop_entry(self):
        # Docks and task switchers find the entry through StartupWMClass,
        # matched against the window's WM_CLASS.
        q = self.program()
        wm_class = run("xprop", "-id", str(q.main), "WM_CLASS")
        classes = re.findall(r'"([^"]*)"', wm_class)
        entry = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "linux",
                             "io.github.quorvelle.Quorvelle.desktop")
        with open(entry, encoding="utf-8") as f:
            keys = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertEqual(len(classes), 2, wm_class)
        self.assertEqual(keys.get("StartupWMClass"), classes[1], wm_class)
        self.assertEqual(keys.get("Categories"), "Utility;Qt;")

    def test_the_icons_come_without_loading_an_image_plugin(self):
        # The icons' PNGs are decoded by the program itself: Qt's reader would
        # load every image plugin installed to ask it first.
        q = self.program()
        q.processed()
        with open(f"/proc/{q.proc.pid}/maps", encoding="utf-8") as f:
            plugins = sorted({line.split()[-1] for line in f if "/imageformats/" in line})
        self.assertEqual(plugins, [])
        # And the window still has its icon, in every size drawn.
        icon = run("xprop", "-id", str(q.main), "_NET_WM_ICON")
        for size in (16, 22, 24, 32, 48):
            self.assertIn(f"Icon ({size} x {size})", icon)

    def test_second_start_shows_the_box_and_leaves_one_window(self):
        q = self.program()
        other = self.target("Other")
        other.activate()
        second = self.program(expect_window=False)
        box = wait_until(second.box, 10, "the already-running box")
        self.assertEqual(second.box_text(box), ("Quorvelle", "Quorvelle已经在运行！"))
        self.assertEqual(red_pixels(box), 0, "the already-running box has no icon")
        second.dismiss(box)
        self.assertEqual(second.wait_exit(10), 0, run("xwininfo", "-root", "-tree"))
        # The second start has ended; whatever it caused the first to do is done.
        q.processed()
        self.assertEqual(len([w for w in q.windows() if viewable(w)]), 1)
        # The first instance was not brought to the front.
        self.assertNotEqual(active_window(), q.main)

    def test_the_second_starts_box_speaks_the_language_of_the_settings_else_the_systems(self):
        cases = [
            ("[Option]\nLanguage=en\n", {"LC_MESSAGES": "zh_CN.UTF-8"}, "Quorvelle is already running!"),
            ("[Option]\nLanguage=zh\n", {"LC_MESSAGES": "en_US.UTF-8"}, "Quorvelle已经在运行！"),
            ("", {"LC_MESSAGES": "en_GB.UTF-8"}, "Quorvelle is already running!"),
            ("", {"LC_MESSAGES": "C", "LC_ALL": "zh_TW.UTF-8"}, "Quorvelle已经在运行！"),
        ]
        for settings, env, text in cases:
            with self.subTest(settings=settings, env=env):
                home = self.new_home()
                q = self.program(home, settings=settings)
                second = self.program(home, expect_window=False, extra_env=env)
                box = wait_until(second.box, 10, "the already-running box")
                self.assertEqual(second.box_text(box), ("Quorvelle", text))
                second.dismiss(box)
                self.assertEqual(second.wait_exit(10), 0)
                q.end()

    def test_without_display_it_says_x11_is_needed(self):
        env = {k: v for k, v in SESSION["env"].items() if k != "DISPLAY"}
        env["WAYLAND_DISPLAY"] = "wayland-0"
        r = subprocess.run([PROGRAM], env=env, capture_output=True, text=True, timeout=10)
        self.assertEqual(r.returncode, 1)
        self.assertIn("X11", r.stderr)


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
