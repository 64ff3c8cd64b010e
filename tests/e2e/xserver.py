"""What both end-to-end suites need of an X server: one of the run's own, on
a display number Xvfb picks itself (-displayfd), a way to wait for an
effect instead of sleeping a fixed time, and a round trip through an X
window's client."""
import ctypes
import ctypes.util
import itertools
import os
import select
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


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


_CLIENT_MESSAGE = 33
_SUBSTRUCTURE_NOTIFY = 1 << 19
_pings = itertools.count(1)


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_lib = {}


def _xlib():
    if "x11" in _lib:
        return _lib["x11"]
    lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XDefaultRootWindow.restype = ctypes.c_ulong
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XInternAtom.restype = ctypes.c_ulong
    lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_Event)]
    lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.XPending.argtypes = [ctypes.c_void_p]
    lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Event)]
    lib.XConnectionNumber.argtypes = [ctypes.c_void_p]
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    # A window gone meanwhile is no answer, not the end of the tests (Xlib's
    # own handler exits).
    _lib["handler"] = _ERROR_HANDLER(lambda dpy, error: 0)
    lib.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
    lib.XSetErrorHandler(_lib["handler"])
    _lib["x11"] = lib
    return lib


def x_ping(display, window, timeout=5.0):
    """A round trip through the client of an X window (_NET_WM_PING): true
    once that client has answered, so it has read every event the server
    sent it before; false when no answer comes within timeout (a client
    that does not take part, or a window gone)."""
    lib = _xlib()
    dpy = lib.XOpenDisplay(display.encode())
    if not dpy:
        return False
    try:
        root = lib.XDefaultRootWindow(dpy)
        protocols = lib.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        ping = lib.XInternAtom(dpy, b"_NET_WM_PING", 0)
        # The answer comes to the root window.
        lib.XSelectInput(dpy, root, _SUBSTRUCTURE_NOTIFY)
        token = next(_pings)
        event = _Event()
        event.client.type = _CLIENT_MESSAGE
        event.client.window = int(window)
        event.client.message_type = protocols
        event.client.format = 32
        event.client.l[0] = ping
        event.client.l[1] = token
        event.client.l[2] = int(window)
        lib.XSendEvent(dpy, int(window), 0, 0, ctypes.byref(event))
        lib.XSync(dpy, 0)
        end = time.monotonic() + timeout
        fd = lib.XConnectionNumber(dpy)
        while True:
            while lib.XPending(dpy):
                got = _Event()
                lib.XNextEvent(dpy, ctypes.byref(got))
                c = got.client
                if got.type == _CLIENT_MESSAGE and c.message_type == protocols and c.l[0] == ping and c.l[1] == token:
                    return True
            left = end - time.monotonic()
            if left <= 0:
                return False
            select.select([fd], [], [], left)
    finally:
        lib.XCloseDisplay(dpy)


class KeyboardHeld:
    """An active grab of the keyboard by a client of the tests' own, for as
    long as it is open: no other client's keyboard grab succeeds meanwhile,
    so a popup of another program gets no focus by grabbing it."""

    def __init__(self, display):
        self.lib = _xlib()
        self.lib.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                           ctypes.c_ulong]
        self.lib.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.dpy = self.lib.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("no display " + display)
        root = self.lib.XDefaultRootWindow(self.dpy)
        # owner_events False, both modes asynchronous, at once.
        self.grabbed = self.lib.XGrabKeyboard(self.dpy, root, 0, 1, 1, 0) == 0
        self.lib.XSync(self.dpy, 0)

    def close(self):
        if self.dpy:
            self.lib.XUngrabKeyboard(self.dpy, 0)
            self.lib.XCloseDisplay(self.dpy)
            self.dpy = None
