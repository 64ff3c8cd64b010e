"""What both end-to-end suites need of an X server: one of the run's own, on
a display number Xvfb picks itself (-displayfd), and a way to wait for an
effect instead of sleeping a fixed time."""
import os
import subprocess
import time


def wait_for(predicate, timeout=5.0, step=0.05):
    """predicate's first truthy result within timeout, else its last result."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() > end:
            return value
        time.sleep(step)


def wait_until(predicate, timeout, what, step=0.02, detail=None):
    """predicate's first truthy result within timeout seconds; past the
    deadline an AssertionError that says what was waited for (so a test
    reports it as a failure), the last result seen and detail(), if given."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            more = f"; {detail()}" if detail else ""
            raise AssertionError(f"timed out after {timeout:g} s waiting for {what} (last: {value!r}){more}")
        time.sleep(step)


def start_xvfb(width, height):
    """Starts Xvfb at width x height x 24 and returns (process, ":N")."""
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            os.close(read_fd)
            xvfb.wait()
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_fd)
    return xvfb, ":" + number.decode().strip()
