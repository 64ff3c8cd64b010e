#!/usr/bin/env python3
"""Runs every end-to-end case module (cases_*.py) of this folder, or the
named classes and tests: e2e.py BUILD_DIR [Class[.test_name] ...]. The
last line is "N passed, N failed". See harness.py for what they share."""
import sys

import harness

if __name__ == "__main__":
    sys.exit(harness.run_cases(harness.case_modules()))
