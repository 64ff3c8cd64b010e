"""What the end-to-end suites need to run their case modules: every
cases_*.py of a suite's folder, or only the classes and tests named; how a
process they started ends; and the count of the retries that stay."""
import importlib
import os
import signal
import subprocess
import sys
import unittest


def case_modules(folder):
    """Every cases_*.py in folder, in name order, imported."""
    names = sorted(f[:-3] for f in os.listdir(folder) if f.startswith("cases_") and f.endswith(".py"))
    return [importlib.import_module(n) for n in names]


def load_cases(modules, names):
    """The suite of the given case modules, or of the named classes and tests
    (Class or Class.test_name) wherever they are."""
    loader = unittest.TestLoader()
    if not names:
        return unittest.TestSuite(loader.loadTestsFromModule(m) for m in modules)
    suite = unittest.TestSuite()
    for name in names:
        holder = next((m for m in modules if hasattr(m, name.split(".")[0])), None)
        if holder is None:
            raise SystemExit(f"no such case: {name}")
        suite.addTest(loader.loadTestsFromName(name, holder))
    return suite


def end_process(p, sig=signal.SIGTERM):
    """Ends a process the tests started, by its id: `sig`, then SIGKILL if it
    is still there after 5 s; its pipes closed."""
    if p.poll() is None:
        p.send_signal(sig)
        try:
            p.wait(5)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait(5)
    for pipe in (p.stdin, p.stdout, p.stderr):
        if pipe:
            pipe.close()


# Retries that stay, where a system really drops a first event: each is
# counted with the test it happened in, and the suite prints them at its end,
# so a retry cannot hide a fault a user would meet.
RETRIES = []
_current = {"test": None}


def retried(what):
    """Records one retry of `what` in the running test and says so at once."""
    RETRIES.append((_current["test"], what))
    print(f"\nretry {len(RETRIES)} in {_current['test']}: {what}", file=sys.stderr)


def retry_summary():
    """The line each suite prints before its last: the count and, for each
    test that needed one, its name and what was retried."""
    if not RETRIES:
        return "retries: 0"
    named = "; ".join(f"{test}: {what}" for test, what in RETRIES)
    return f"retries: {len(RETRIES)} ({named})"


class Result(unittest.TextTestResult):
    """Knows which test runs, for retried()."""

    def startTest(self, test):
        _current["test"] = test.id().split(".", 1)[-1]
        super().startTest(test)
