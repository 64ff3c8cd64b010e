"""End-to-end cases: the form's faces where the prefix has no SimSun."""
# Each case module runs alone too: python3 THIS_FILE BUILD_DIR [Class[.test] ...]
import sys

from harness import *  # noqa: F401,F403


def drop_simsun_replacement():
    """A fresh prefix's fonts: no face named for SimSun, for programs started from now on."""
    for name in ("SimSun", "宋体"):
        S.run(["wine", "reg", "delete", r"HKCU\Software\Wine\Fonts\Replacements", "/v", name, "/f"])


class T18FacesOfAFreshPrefix(Case):
    def test_every_text_is_drawn_in_a_face_that_exists_covers_it_and_fits(self):
        drop_simsun_replacement()
        self.addCleanup(lambda: S.replace_simsun(FACE))
        self.app("fresh-fonts").start()
        rows = poll(lambda: S.probe("fonts", FORM).splitlines(), 5)
        self.assertTrue(rows, "no texts read")
        bad = []
        for row in rows:
            cls, face, exists, covers, fits, text = row.split("|", 5)
            if (exists, covers, fits) != ("1", "1", "1"):
                bad.append((cls, face, "exists=%s covers=%s fits=%s" % (exists, covers, fits), text[:20]))
        self.assertEqual(bad, [])
        texts = [row.split("|", 5)[5] for row in rows]
        for text in ("Author: Ombrelin", "qv@example.org", "当前锁定窗口:"):
            self.assertIn(text, texts)


if __name__ == "__main__":
    sys.exit(run_cases([sys.modules[__name__]]))
