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


def chinese_messages(folder):
    """Environment in which the user's interface language is Chinese while
    the character set stays as it was (C.UTF-8): a zh_CN.UTF-8 locale of the
    run's own under folder, for LC_MESSAGES, so the programs' start shows
    the Chinese texts it always showed. Wine reads the language only from a
    locale that exists; the Linux program reads the variables."""
    path = os.path.join(folder, "locale")
    if not os.path.isdir(os.path.join(path, "zh_CN.UTF-8")):
        os.makedirs(path, exist_ok=True)
        subprocess.run(["localedef", "-i", "zh_CN", "-f", "UTF-8", os.path.join(path, "zh_CN.UTF-8")],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return {"LOCPATH": path, "LANG": "C.UTF-8", "LC_MESSAGES": "zh_CN.UTF-8"}


def start_xvfb(width, height):
    """Starts Xvfb at width x height x 24 and returns (process, ":N")."""
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-noreset", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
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
