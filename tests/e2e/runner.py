"""What the end-to-end suites need to run their case modules: every
cases_*.py of a suite's folder, or only the classes and tests named; and
how a process they started ends."""
import importlib
import os
import signal
import subprocess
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
