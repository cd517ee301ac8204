#!/usr/bin/env python3
"""End-to-end tests of the Linux saver: each case starts its own X server (Xvfb), runs the real
program in it, sends real input with xdotool and looks at screenshots taken with ImageMagick.

    e2e.py --saver build/bin/vexillantine [CASE...]    all cases when none is named
    e2e.py --list
"""

import argparse
import atexit
import copy
import ctypes
import functools
import os
import re
import shutil
import select
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

import shared_images
from silent_display import SilentDisplay

WIDTH, HEIGHT = 1024, 768
WINDOW_TITLE = "Vexillantine00"
TOOLS = ("Xvfb", "xdotool", "import", "xwininfo", "xprop", "xlogo", "xrandr", "xdpyinfo")


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


@functools.lru_cache(maxsize=None)
def leak_options(given):
    """LSAN_OPTIONS for the saver: the given ones, with this folder's suppressions added to any
    suppressions file they name (the leak checker reads only one)."""
    ours = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
    options, files = [], [ours]
    for option in filter(None, given.split(":")):
        if option.startswith("suppressions="):
            files.insert(0, option[len("suppressions="):])
        else:
            options.append(option)
    if len(files) > 1:
        merged = tempfile.NamedTemporaryFile("w", prefix="vex-lsan-", suffix=".supp", delete=False)
        for f in files:
            with open(f) as part:
                merged.write(part.read() + "\n")
        merged.close()
        atexit.register(os.remove, merged.name)
        ours = merged.name
    if not any(o.startswith("print_suppressions=") for o in options):
        options.append("print_suppressions=0")
    return ":".join(options + [f"suppressions={ours}"])


class XServer:
    """An Xvfb of its own, on a free display number that the server picks itself."""

    def __init__(self, width=WIDTH, height=HEIGHT, depth=24, options=(), user=None, under=()):
        """options: more of the server's own switches; user: the (uid, gid) it runs as; under: a
        command the server runs under (such as unshare)."""
        self.width, self.height = width, height
        read_end, write_end = os.pipe()
        # -noreset: the server must not start afresh whenever its last client leaves, or the
        # pointer would jump back to the centre between two xdotool calls.
        command = ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                   f"{width}x{height}x{depth}", "-nolisten", "tcp", "-noreset", *options]
        if user is not None:
            command = ["setpriv", f"--reuid={user[0]}", f"--regid={user[1]}", "--clear-groups",
                       *command]
        command = [*under, *command]
        self.process = subprocess.Popen(
            command, pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 10
        with os.fdopen(read_end, "rb", buffering=0) as pipe:
            while not number.endswith(b"\n"):
                check(time.monotonic() < deadline, "Xvfb did not report its display")
                chunk = pipe.read(16)
                check(chunk, "Xvfb exited before reporting its display")
                number += chunk
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)
        # For sanitizer builds of the saver; ignored by the others.
        self.env["LSAN_OPTIONS"] = leak_options(os.environ.get("LSAN_OPTIONS", ""))

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def run(self, *args, check_status=True):
        done = subprocess.run(list(args), env=self.env, capture_output=True, text=True, timeout=20)
        if check_status:
            check(done.returncode == 0, f"{' '.join(args)} failed: {done.stderr.strip()}")
        return done.stdout

    def xdotool(self, *args):
        return self.run("xdotool", *args)

    def playfield(self):
        """(left, top, right, bottom) of the playfield: at most 400 x 600, centred."""
        width, height = min(400, self.width), min(600, self.height)
        left, top = self.width // 2 - width // 2, self.height // 2 - height // 2
        return (left, top, left + width, top + height)

    def screenshot(self):
        raw = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                             env=self.env, capture_output=True, timeout=20).stdout
        check(len(raw) == self.width * self.height * 3, f"screenshot has {len(raw)} bytes")
        return Shot(raw, self.width, self.height)

    def save_screenshot(self, path, crop=None):
        """A PNG of the screen, or of the part crop = (left, top, width, height) of it."""
        args = ["import", "-window", "root"]
        if crop:
            left, top, width, height = crop
            args += ["-crop", f"{width}x{height}+{left}+{top}", "+repage"]
        # No time stamps: a retake of the same picture gives the same bytes.
        self.run(*args, "-strip", "-define", "png:exclude-chunks=date,time", path)

    def windows(self, name):
        """Ids of visible windows whose title matches name (a regular expression)."""
        done = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                              env=self.env, capture_output=True, text=True, timeout=20)
        return [int(w) for w in done.stdout.split()]

    def wait_for_window(self, name, timeout=5.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.windows(name)
            if found:
                return found[0]
            time.sleep(0.05)
        raise Failure(f"no window named {name!r} appeared within {timeout} s")

    def top_level_count(self):
        out = self.run("xwininfo", "-root", "-children")
        for line in out.splitlines():
            line = line.strip()
            if line.endswith("children.") or line.endswith("child."):
                return int(line.split()[0])
        return 0


class Shot:
    """A screenshot: width * height (r, g, b) byte triples, top row first."""

    def __init__(self, raw, width, height):
        self.raw, self.width, self.height = raw, width, height

    def __eq__(self, other):
        return self.raw == other.raw

    def black(self):
        return not any(self.raw)

    def row(self, y, left=0, right=None):
        right = self.width if right is None else right
        return self.raw[(y * self.width + left) * 3:(y * self.width + right) * 3]

    def colours(self, left, top, right, bottom):
        """The distinct colours in a rectangle."""
        found = set()
        for y in range(top, bottom):
            row = self.row(y, left, right)
            found.update(row[i:i + 3] for i in range(0, len(row), 3))
        return len(found)

    def lit_pixels(self, left, top, right, bottom):
        count = 0
        for y in range(top, bottom):
            row = self.row(y, left, right)
            count += sum(1 for i in range(0, len(row), 3) if row[i] | row[i + 1] | row[i + 2])
        return count

    def black_outside(self, rect):
        left, top, right, bottom = rect
        for y in range(self.height):
            if top <= y < bottom:
                if any(self.row(y, 0, left)) or any(self.row(y, right)):
                    return False
            elif any(self.row(y)):
                return False
        return True


class FakeInput:
    """Input sent over a connection opened beforehand (the XTest extension through Xlib), so
    that a timing starts when the request leaves, not when a helper program has started."""

    def __init__(self, server):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = self.xtst.XTestFakeKeyEvent.argtypes
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(server.display.encode())
        check(self.display, f"cannot open {server.display}")

    def close(self):
        self.x11.XCloseDisplay(self.display)

    def key(self, name, down=True):
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.display, code, 1 if down else 0, 0)
        self.x11.XFlush(self.display)

    def button(self, number, down=True):
        self.xtst.XTestFakeButtonEvent(self.display, number, 1 if down else 0, 0)
        self.x11.XFlush(self.display)

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XFlush(self.display)


def latency_budget_ms():
    """Release builds must close within one frame (20 ms). A sanitizer build runs the leak check
    on the way out, which takes longer; ctest passes its own budget for that build."""
    return float(os.environ.get("VEX_E2E_LATENCY_MS", "20"))


# Every program a case started, so that a failing case leaves nothing behind.
STARTED = []


class Saver:
    def __init__(self, server, saver, *args):
        self.server = server
        self.args = args
        # What the program says goes to a file, shown when the case fails.
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen([saver, *args], env=server.env,
                                        stdout=self.log, stderr=self.log)
        STARTED.append(self)

    def output(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace").strip()

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout):
        """The exit code, or a failure if the program is still running after timeout seconds."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"still running {timeout} s later") from None

    def stop(self):
        if self.running():
            self.process.kill()
            self.process.wait()


class DamageWatch:
    """When the server changes a window's pixels, from the damage extension's reports: each put is
    one rectangle, stamped with the server's milliseconds."""

    EVENT_SIZE = 192  # an XEvent on a 64-bit machine

    def __init__(self, server, window):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.damage = ctypes.CDLL("libXdamage.so.1")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XPending", "XConnectionNumber", "XFlush", "XCloseDisplay"):
            getattr(self.x11, name).argtypes = [ctypes.c_void_p]
        self.x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p,
                                                      ctypes.POINTER(ctypes.c_int),
                                                      ctypes.POINTER(ctypes.c_int)]
        self.damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.damage.XDamageCreate.restype = ctypes.c_ulong
        self.display = self.x11.XOpenDisplay(server.display.encode())
        check(self.display, f"cannot open {server.display}")
        base, error = ctypes.c_int(), ctypes.c_int()
        check(self.damage.XDamageQueryExtension(self.display, ctypes.byref(base),
                                                ctypes.byref(error)), "no damage extension")
        self.notify = base.value
        raw_rectangles = 0
        self.damage.XDamageCreate(self.display, window, raw_rectangles)
        self.x11.XFlush(self.display)

    def close(self):
        self.x11.XCloseDisplay(self.display)

    def collect(self, seconds):
        """(server milliseconds, x, y, width, height) of every change over the seconds."""
        event = ctypes.create_string_buffer(self.EVENT_SIZE)
        fd = self.x11.XConnectionNumber(self.display)
        changes, deadline = [], time.monotonic() + seconds
        while time.monotonic() < deadline:
            select.select([fd], [], [], 0.05)
            while self.x11.XPending(self.display):
                self.x11.XNextEvent(self.display, event)
                raw = event.raw
                if int.from_bytes(raw[0:4], "little") != self.notify:
                    continue
                # type, serial, send_event, display, drawable, damage, level and more, then the
                # timestamp and the rectangle.
                stamp = int.from_bytes(raw[56:64], "little")
                x, y, w, h = struct.unpack_from("<hhHH", raw, 64)
                changes.append((stamp, x, y, w, h))
        return changes


def start_saver(server, saver, switch="/s"):
    s = Saver(server, saver, switch)
    server.wait_for_window(f"^{WINDOW_TITLE}$")
    # Let the first frames be drawn and the start-up events be handled.
    wait_for_frames(server)
    check(s.running(), "the saver ended on its own")
    return s


def start_saver_drawing(server, saver, playfield):
    """start_saver for a playfield that is not the screen's centre."""
    s = Saver(server, saver, "/s")
    server.wait_for_window(f"^{WINDOW_TITLE}$")
    deadline = time.monotonic() + 5
    while server.screenshot().lit_pixels(*playfield) == 0:
        if time.monotonic() > deadline:
            shot = server.screenshot()
            raise Failure(f"nothing drawn in {playfield}; {shot.lit_pixels(0, 0, shot.width, shot.height)} pixels lit on the screen")
        time.sleep(0.1)
    check(s.running(), "the saver ended on its own")
    return s


def wait_for_frames(server, timeout=5.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if server.screenshot().lit_pixels(*server.playfield()) > 0:
            return
        time.sleep(0.1)
    raise Failure("nothing was drawn in the playfield")


def expect_still_running(saver, seconds, why):
    time.sleep(seconds)
    check(saver.running(), f"the saver ended after {why}")


def expect_ends(saver, why):
    code = saver.wait_exit(1.0)
    check(code == 0, f"exit code {code} after {why}")


# The cases. Each takes a fresh X server and the saver's path.

def check_playfield(server, expected):
    check(server.playfield() == expected, f"playfield {server.playfield()}, not {expected}")
    shot = server.screenshot()
    check(shot.black_outside(expected), f"something was drawn outside the playfield {expected}")
    lit = shot.lit_pixels(*expected)
    check(lit > 500, f"only {lit} pixels lit inside the playfield")


def case_playfield_centred(server, saver):
    s = start_saver(server, saver)
    time.sleep(0.5)
    check_playfield(server, (312, 84, 712, 684))
    server.xdotool("key", "space")
    expect_ends(s, "a key press")


def case_window_covers_the_screen(server, saver):
    # The window asks for full-screen state and to stay on top before it is mapped, so a window
    # manager keeps panels below it; it also covers the screen where no manager runs.
    s = start_saver(server, saver)
    window = server.wait_for_window(f"^{WINDOW_TITLE}$")
    state = server.run("xprop", "-id", str(window), "_NET_WM_STATE")
    for atom in ("_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR"):
        check(atom in state, f"{atom} missing from {state.strip()}")
    geometry = window_geometry(server, window)
    check(geometry == (0, 0, server.width, server.height), f"window at {geometry}")
    server.xdotool("key", "space")
    expect_ends(s, "a key press")


def case_screen_resized(server, saver):
    # The game keeps its coordinates; the window follows the screen and shows the same playfield
    # centred in it, black around it, and again when the screen grows back.
    big = XServer(1920, 1080)
    try:
        s = start_saver(big, saver)
        check_playfield(big, (760, 240, 1160, 840))
        for width, height, expected in ((1024, 768, (312, 84, 712, 684)),
                                        (1920, 1080, (760, 240, 1160, 840))):
            # Xvfb's one output keeps its mode, which xrandr reports; the screen is resized all
            # the same.
            big.run("xrandr", "--fb", f"{width}x{height}", check_status=False)
            big.width, big.height = width, height
            time.sleep(0.5)
            check_playfield(big, expected)
        check(s.running(), "the saver ended on the resize")
        big.xdotool("key", "a")
        expect_ends(s, "a key press")
    finally:
        big.close()


def case_monitors_of_one_screen(server, saver):
    # A 2048 x 768 screen made of two 1024 x 768 monitors: the game is laid out for the primary
    # one (the first where none is primary) and drawn there; the window covers both, the other
    # black.
    layouts = [
        ("none primary", ["L 1024/270x768/200+0+0 screen", "R 1024/270x768/200+1024+0 none"],
         (312, 84, 712, 684), []),
        ("the right one primary",
         ["L 1024/270x768/200+0+0 screen", "*R 1024/270x768/200+1024+0 none"],
         (1336, 84, 1736, 684), []),
        ("the right one primary, no shared memory",
         ["L 1024/270x768/200+0+0 screen", "*R 1024/270x768/200+1024+0 none"],
         (1336, 84, 1736, 684), ["-extension", "MIT-SHM"]),
    ]
    for why, monitors, expected, options in layouts:
        wide = XServer(2048, 768, options=options)
        try:
            for monitor in monitors:
                wide.run("xrandr", "--setmonitor", *monitor.split())
            s = start_saver_drawing(wide, saver, expected)
            window = wide.wait_for_window(f"^{WINDOW_TITLE}$")
            geometry = window_geometry(wide, window)
            check(geometry == (0, 0, 2048, 768), f"{why}: window at {geometry}")
            time.sleep(0.3)
            shot = wide.screenshot()
            check(shot.black_outside(expected), f"{why}: drawn outside the playfield {expected}")
            lit = shot.lit_pixels(*expected)
            check(lit > 500, f"{why}: only {lit} pixels lit in the playfield {expected}")
            wide.xdotool("key", "a")
            expect_ends(s, f"a key press ({why})")
        finally:
            wide.close()


def case_playfield_on_small_screens(server, saver):
    # The window takes the screen's size; the playfield is as large as it can be up to 400 x 600.
    for width, height, expected in ((640, 480, (120, 0, 520, 480)), (320, 240, (0, 0, 320, 240))):
        small = XServer(width, height)
        try:
            s = start_saver(small, saver)
            time.sleep(0.3)
            check_playfield(small, expected)
            small.xdotool("key", "a")
            expect_ends(s, "a key press")
        finally:
            small.close()


def one_and_a_half_blocks(shot, field):
    """Whether every 3 x 3 block of the field shows its first column and row twice."""
    left, top, right, bottom = field
    for y in range(top, bottom, 3):
        row, below = shot.row(y, left, right), shot.row(y + 1, left, right)
        if row != below:
            return False
        if any(row[i:i + 3] != row[i + 3:i + 6] for i in range(0, len(row), 9)):
            return False
    return True


def case_zoom_auto_on_full_hd(server, saver):
    # No whole zoom above 1 fits the playfield in 1080 rows: one and a half, the game at
    # 1280 x 720 and its playfield 600 x 900 in the middle of the screen.
    big = XServer(1920, 1080)
    try:
        s = Saver(big, saver, "/s", "--zoom", "auto")
        big.wait_for_window(f"^{WINDOW_TITLE}$")
        wait_for_frames(big)
        time.sleep(0.5)
        field = (660, 90, 1260, 990)
        shot = big.screenshot()
        check(shot.black_outside(field), f"something was drawn outside the playfield {field}")
        check(shot.lit_pixels(*field) > 2000, "too little lit in the zoomed playfield")
        check(one_and_a_half_blocks(shot, field), "the picture is not made of 3 x 3 blocks")
        check(animates(big), "the zoomed picture does not move")
        # A cover over the left of the playfield and taken away: nothing of it may stay, frames
        # held back for their ticks or not.
        cover = subprocess.Popen(["xlogo", "-geometry", "760x1080+0+0", "-bg", "white"],
                                 env=big.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            big.wait_for_window("^xlogo$")
            time.sleep(0.3)
            check(big.screenshot().lit_pixels(660, 90, 760, 990) > 60000, "the cover never showed")
        finally:
            cover.kill()
            cover.wait()
        time.sleep(0.3)
        shot = big.screenshot()
        check(shot.black_outside(field), "something of the cover stayed outside the playfield")
        check(shot.lit_pixels(660, 90, 760, 990) < 30000, "the cover stayed in the playfield")
        check(one_and_a_half_blocks(shot, field), "the picture is not made of 3 x 3 blocks")
        big.xdotool("key", "a")
        expect_ends(s, "a key press")
    finally:
        big.close()


def case_gentle_runs(server, saver):
    s = Saver(server, saver, "/s", "--gentle")
    server.wait_for_window(f"^{WINDOW_TITLE}$")
    wait_for_frames(server)
    check_playfield(server, (312, 84, 712, 684))
    check(animates(server), "the gentle picture does not move")
    server.xdotool("key", "space")
    expect_ends(s, "a key press")


def case_every_frame_shown_whole(server, saver):
    # Each frame's puts hold only what changed since the frame before, frames drawn ahead too:
    # stopped at any moment, once the server has shown what it holds back, the window is exactly
    # one of the saver's images, unzoomed (drawn in place) and zoomed (scaled copies).
    for size, options in (((1024, 768), ()), ((1920, 1080), ("--zoom", "auto"))):
        screen = XServer(*size)
        try:
            s = Saver(screen, saver, "/s", *options)
            screen.wait_for_window(f"^{WINDOW_TITLE}$")
            wait_for_frames(screen)
            lag = shared_images.window_lags(screen, s.process.pid)
            check(lag is None, f"{size[0]}x{size[1]} {' '.join(options)}: {lag}")
            screen.xdotool("key", "a")
            expect_ends(s, "a key press")
        finally:
            screen.close()


def case_key_ends(server, saver):
    for key in ("a", "Escape", "shift", "Alt_L", "alt+x", "F10"):
        s = start_saver(server, saver)
        server.xdotool("key", key)
        try:
            expect_ends(s, f"key {key}")
        except Failure as f:
            raise Failure(f"key {key}: {f}") from None


def case_pointer_motion(server, saver):
    server.xdotool("mousemove", "100", "100")
    # The window appears under the pointer: that first motion report must not end the saver.
    s = start_saver(server, saver)
    expect_still_running(s, 0.5, "the pointer's first report")
    server.xdotool("mousemove", "100", "100")
    expect_still_running(s, 0.5, "a motion to the same place")
    server.xdotool("mousemove", "140", "100")
    expect_ends(s, "a motion to a new place")


def case_button_ends(server, saver):
    # 8 and 9 are the side (X1, X2) buttons.
    for button in ("1", "2", "3", "8", "9"):
        s = start_saver(server, saver)
        server.xdotool("click", button)
        try:
            expect_ends(s, f"button {button}")
        except Failure as f:
            raise Failure(f"button {button}: {f}") from None


def case_wheel_ignored(server, saver):
    s = start_saver(server, saver)
    for button in ("4", "5", "6", "7"):  # the wheel, both ways, both directions
        server.xdotool("click", button)
    expect_still_running(s, 0.5, "turning the wheel")
    for button in ("8", "9"):
        # A release alone never ends the saver.
        server.xdotool("mouseup", button)
    expect_still_running(s, 0.5, "a side button's release")
    server.xdotool("click", "1")
    expect_ends(s, "a button press after the wheel")


def case_exposed_after_a_cover(server, saver):
    # A window laid over part of the saver's and taken away leaves that part to be drawn again,
    # frames held back for their ticks or not: nothing of the cover may stay.
    s = start_saver(server, saver)
    cover = subprocess.Popen(["xlogo", "-geometry", "500x768+0+0", "-bg", "white"], env=server.env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        server.wait_for_window("^xlogo$")
        time.sleep(0.3)
        check(not server.screenshot().black_outside(server.playfield()), "the cover never showed")
    finally:
        cover.kill()
        cover.wait()
    time.sleep(0.3)
    check(s.running(), "the saver ended when the cover went")
    check_playfield(server, (312, 84, 712, 684))
    server.xdotool("key", "space")
    expect_ends(s, "a key press")


def case_focus_loss_ends(server, saver):
    s = start_saver(server, saver)
    other = subprocess.Popen(["xlogo", "-geometry", "100x100+0+0"], env=server.env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = server.wait_for_window("^xlogo$")
        server.xdotool("windowfocus", "--sync", str(window))
        expect_ends(s, "the focus moved to another window")
    finally:
        other.kill()
        other.wait()


def case_window_destroyed_by_another_client(server, saver):
    # The window's destruction closes the saver like any closing message: 0, nothing said.
    for attempt in range(3):
        s = start_saver(server, saver)
        server.xdotool("windowclose", str(server.wait_for_window(f"^{WINDOW_TITLE}$")))
        code = s.wait_exit(1.0)
        check(code == 0, f"exit code {code} after the window was destroyed ({s.output()!r})")
        check(not s.output(), f"said {s.output()!r}")


def case_close_signals(server, saver):
    # Hang-up, quit, interrupt and termination all go through the normal close: exit code 0,
    # nothing said (a sanitizer build would report a leak or an error here).
    for sig in (signal.SIGHUP, signal.SIGQUIT, signal.SIGTERM, signal.SIGINT):
        s = start_saver(server, saver)
        s.process.send_signal(sig)
        code = s.wait_exit(1.0)
        check(code == 0, f"exit code {code} after {sig.name}")
        check(not s.output(), f"{sig.name}: said {s.output()!r}")
        check(not server.windows(f"^{WINDOW_TITLE}$"), f"{sig.name} left the window")


def closing_inputs(fake):
    """(name, action) for every input that ends the saver; each action sends one input."""
    inputs = [(f"key {k}", lambda k=k: fake.key(k)) for k in ("a", "Escape", "Alt_L", "F10")]
    inputs += [(f"button {b}", lambda b=b: fake.button(b)) for b in (1, 2, 3, 8, 9)]
    inputs.append(("pointer motion", lambda: fake.move(140, 100)))
    return inputs


def timed_close(server, saver, fake, name, action, send_signal=None):
    """Starts a saver, sends one closing input, returns the milliseconds from the input leaving
    to the process having exited."""
    fake.move(100, 100)
    s = start_saver(server, saver)
    fake.move(100, 100)  # the window's first report of the pointer, which never closes it
    time.sleep(0.1)
    check(s.running(), f"{name}: the saver ended before the input")
    started = time.monotonic()
    if send_signal is not None:
        s.process.send_signal(send_signal)
    else:
        action()
    # A blocking wait, so that the exit is seen when it happens: a wait with a timeout polls with
    # growing sleeps (0.5, 1, 2, 4, 8 ms...), which would round every time up to the next step.
    watchdog = threading.Timer(2.0, s.stop)
    watchdog.start()
    try:
        code = s.process.wait()
        elapsed = (time.monotonic() - started) * 1000
    finally:
        watchdog.cancel()
    check(elapsed < 2000, f"{name}: still running 2 s later")
    check(code == 0, f"{name}: exit code {code}")
    return elapsed


def case_frames_shown_at_their_ticks(server, saver):
    # Frames drawn ahead reach the server at once and are held back until their ticks: the
    # playfield changes once per frame period, never two frames at once, and keeps changing.
    s = start_saver(server, saver)
    window = server.wait_for_window(f"^{WINDOW_TITLE}$")
    watch = DamageWatch(server, window)
    try:
        changes = watch.collect(1.5)
    finally:
        watch.close()
    # A frame's puts are the parts of the playfield it changed, one after another: within a
    # millisecond or two of the first.
    left, top, right, bottom = server.playfield()
    stamps = []
    for stamp in sorted(c[0] for c in changes
                        if left <= c[1] and top <= c[2] and c[1] + c[3] <= right and
                        c[2] + c[4] <= bottom):
        if not stamps or stamp - stamps[-1] > 2:
            stamps.append(stamp)
    gaps = sorted(b - a for a, b in zip(stamps, stamps[1:]))
    check(len(stamps) >= 45, f"only {len(stamps)} frames shown in 1.5 s")
    # The server stamps its reports with a clock it reads now and then: a millisecond or two off.
    # A server that loses the processor to other jobs may show one late frame beside the next; a
    # saver that shows frames two at a time does it every wake-up.
    short = [g for g in gaps if g < 12]
    check(len(short) <= 2, f"{len(short)} frames shown under 12 ms after the last: {gaps}")
    median = gaps[len(gaps) // 2]
    check(16 <= median <= 18, f"frames shown a median {median} ms apart: {gaps}")
    server.xdotool("key", "space")
    expect_ends(s, "a key press")


def case_closing_input_latency(server, saver):
    # Every closing input ends the process within one frame period.
    budget = latency_budget_ms()
    fake = FakeInput(server)
    slow, report = [], []
    try:
        cases = closing_inputs(fake)
        cases += [(sig.name, None, sig) for sig in
                  (signal.SIGHUP, signal.SIGQUIT, signal.SIGTERM, signal.SIGINT)]
        for entry in cases:
            name, action = entry[0], entry[1]
            sig = entry[2] if len(entry) > 2 else None
            # Three runs each, the median judged: one run can lose the processor to another job.
            times = []
            for _ in range(3):
                times.append(timed_close(server, saver, fake, name, action, sig))
                # Keys and buttons are released again, so that the next saver starts with none held.
                if name.startswith("key "):
                    fake.key(name[4:], down=False)
                elif name.startswith("button "):
                    fake.button(int(name[7:]), down=False)
            median = sorted(times)[1]
            report.append(f"{name} {median:.1f} (max {max(times):.1f}) ms")
            if median >= budget:
                slow.append(f"{name} took {median:.1f} ms")
    finally:
        fake.close()
    print("latency: " + ", ".join(report))
    check(not slow, f"over {budget:g} ms: " + ", ".join(slow))


def refusal_line(line):
    return f"vexillantine: nothing to do for '{line}' (see vexillantine --help)"


def case_no_match_exits(server, saver):
    for switch in ("/p 123", "/c:123", "/x", "--bogus", "-h", "/?"):
        started = time.monotonic()
        s = Saver(server, saver, *switch.split(" "))
        code = s.wait_exit(1.0)
        check(code == 0, f"{switch!r}: exit code {code}")
        check(s.output() == refusal_line(switch), f"{switch!r} said {s.output()!r}")
        check(time.monotonic() - started < 1.0, f"{switch!r} took too long")
        check(server.top_level_count() == 0, f"{switch!r} left a window")
        check(server.screenshot().black(), f"{switch!r} drew something")


def case_upper_case_switch(server, saver):
    s = start_saver(server, saver, "/S")
    server.xdotool("key", "a")
    expect_ends(s, "a key press")


def animates(server):
    before = server.screenshot()
    time.sleep(0.2)
    return server.screenshot() != before


def servers_refusing_shared_memory():
    """(why, server) for servers that will not read the saver's pixels from shared memory: one
    without the extension, and, where this runs as root, one run by another user, which cannot
    attach the saver's segment and answers with an error, as a server on another machine does."""
    yield "MIT-SHM switched off", XServer(options=["-extension", "MIT-SHM"])
    if os.geteuid() == 0 and shutil.which("setpriv"):
        yield "a server run by another user", XServer(user=(65534, 65534))


def case_shared_memory_refused(server, saver):
    # The saver shows the same pictures over the connection instead: the playfield in the middle,
    # moving, black around it, also once the screen is resized; no error ends it.
    for why, other in servers_refusing_shared_memory():
        try:
            s = start_saver(other, saver)
            time.sleep(0.3)
            check_playfield(other, (312, 84, 712, 684))
            check(animates(other), f"{why}: the picture does not move")
            other.run("xrandr", "--fb", "800x600", check_status=False)
            other.width, other.height = 800, 600
            time.sleep(0.5)
            check_playfield(other, (200, 0, 600, 600))
            other.run("xrandr", "--fb", f"{WIDTH}x{HEIGHT}", check_status=False)
            other.width, other.height = WIDTH, HEIGHT
            time.sleep(0.5)
            check_playfield(other, (312, 84, 712, 684))
            check(animates(other), f"{why}: the picture stopped after the resize")
            other.xdotool("key", "a")
            expect_ends(s, f"a key press with {why}")
            check(not s.output(), f"{why}: said {s.output()!r}")
        except Failure as f:
            raise Failure(f"{why}: {f}") from None
        finally:
            other.close()


def case_servers_without_extensions(server, saver):
    # Each extension the saver can use may be missing: it runs all the same, and ends with 0 and
    # nothing said (under the sanitizers, no leak report either).
    for extension in ("RANDR", "SYNC", "DAMAGE", "XTEST"):
        other = XServer(options=["-extension", extension])
        try:
            s = start_saver(other, saver)
            time.sleep(0.3)
            check_playfield(other, (312, 84, 712, 684))
            check(animates(other), f"without {extension}: the picture does not move")
            os.kill(s.process.pid, signal.SIGTERM)
            code = s.wait_exit(5.0)
            check(code == 0, f"without {extension}: exit code {code}")
            check(not s.output(), f"without {extension}: said {s.output()!r}")
            if extension == "XTEST":
                continue  # no key to close the dialog with
            d = Saver(other, saver, "/c")
            other.wait_for_window(INFO_TITLE)
            time.sleep(0.3)
            other.xdotool("key", "Escape")
            code = d.wait_exit(5.0)
            check(code == 0, f"without {extension}: the dialog's exit code {code}")
            check(not d.output(), f"without {extension}: the dialog said {d.output()!r}")
        finally:
            other.close()


def shared_segments(pid):
    """{shmid: marked for removal} for the System V segments the process created."""
    found = {}
    with open("/proc/sysvipc/shm") as f:
        next(f)
        for line in f:
            fields = line.split()
            if int(fields[4]) == pid:
                found[int(fields[1])] = bool(int(fields[2], 8) & 0o1000)
    return found


def case_shared_memory_gone_after_a_kill(server, saver):
    # The segment the saver draws into is marked for removal as soon as both sides hold it: a
    # saver killed outright leaves nothing behind once the server lets go.
    s = start_saver(server, saver)
    check(animates(server), "the picture does not move")
    segments = shared_segments(s.process.pid)
    check(segments, "the saver made no shared segment")
    check(all(segments.values()), f"segments not marked for removal: {segments}")
    s.process.kill()
    s.process.wait()
    deadline = time.monotonic() + 2
    while shared_segments(s.process.pid):
        check(time.monotonic() < deadline, f"segments left: {shared_segments(s.process.pid)}")
        time.sleep(0.05)


def case_second_saver_exits(server, saver):
    first = start_saver(server, saver)
    second = Saver(server, saver, "/s")
    code = second.wait_exit(1.0)
    check(code == 0, f"the second saver's exit code is {code}")
    expect_still_running(first, 0.3, "a second saver started")
    check(len(server.windows(f"^{WINDOW_TITLE}$")) == 1, "two saver windows")
    check(animates(server), "the first saver stopped animating")
    server.xdotool("key", "a")
    expect_ends(first, "a key press")
    # The claim goes with the process: a new saver starts at once.
    again = start_saver(server, saver)
    server.xdotool("key", "a")
    expect_ends(again, "a key press")


def case_oversized_screen_refused(server, saver):
    # Above 2^26 pixels the drawing layer makes no screen: the saver says so and fails.
    big = XServer(8193, 8192, depth=8)
    try:
        s = Saver(big, saver, "/s")
        code = s.wait_exit(5.0)
        lines = s.output().splitlines()
        check(code != 0, "exit code 0 on a screen too large to draw on")
        check(len(lines) == 1 and "8193x8192" in lines[0], f"said {lines!r}")
        check(big.top_level_count() == 0, "a window was left")
    finally:
        big.close()


def expect_second_refused(saver, env):
    """A second saver, started with env, exits at once with 0."""
    second = subprocess.Popen([saver, "/s"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        code = second.wait(1.0)
    except subprocess.TimeoutExpired:
        second.kill()
        second.wait()
        raise Failure(f"a second saver runs on {env['DISPLAY']}") from None
    check(code == 0, f"{env['DISPLAY']}: the second saver's exit code is {code}")


def case_local_socket_spelled_otherwise(server, saver):
    # "unix:N" is the same server as ":N": still one saver.
    first = start_saver(server, saver)
    expect_second_refused(saver, dict(server.env, DISPLAY="unix" + server.display))
    check(len(server.windows(f"^{WINDOW_TITLE}$")) == 1, "two saver windows")
    server.xdotool("key", "a")
    expect_ends(first, "a key press")


def screen_of(server, number, width, height):
    """The server seen through another of its screens (DISPLAY=:N.number)."""
    view = copy.copy(server)
    view.display = f"{server.display}.{number}"
    view.env = dict(server.env, DISPLAY=view.display)
    view.width, view.height = width, height
    return view


def case_other_screen_of_the_display(server, saver):
    # DISPLAY names screen 1: the saver covers that screen, at its size and in its visual (8 bits
    # too), and the claim is that screen's: another on screen 1 exits, one on screen 0 starts.
    for depth in (24, 8):
        two = XServer(options=["-screen", "1", f"800x600x{depth}"])
        try:
            second = screen_of(two, 1, 800, 600)
            s = start_saver(second, saver)
            time.sleep(0.3)
            window = second.wait_for_window(f"^{WINDOW_TITLE}$")
            check(window_geometry(second, window) == (0, 0, 800, 600),
                  f"{depth} bits: window at {window_geometry(second, window)}")
            check_playfield(second, (200, 0, 600, 600))
            check(two.top_level_count() == 0, f"{depth} bits: a window on screen 0")
            check(two.screenshot().black(), f"{depth} bits: something drawn on screen 0")
            again = Saver(second, saver, "/s")
            check(again.wait_exit(1.0) == 0, f"{depth} bits: a second saver on screen 1 ran")
            check(s.running(), f"{depth} bits: the first saver ended")
            # Screen 0 is claimed apart; starting there takes the focus, which ends the first.
            first = start_saver(two, saver)
            check_playfield(two, (312, 84, 712, 684))
            two.xdotool("key", "a")
            expect_ends(first, f"a key press on screen 0 ({depth} bits)")
        finally:
            two.close()


def case_local_server_over_tcp(server, saver):
    # The local server reached over TCP, however spelled, is the one the local socket reaches:
    # still one saver.
    tcp = XServer(options=["-listen", "tcp"])
    try:
        first = start_saver(tcp, saver)
        number = tcp.display[1:]
        hosts = ["localhost", "127.0.0.1", "[::1]"]
        # The machine's own name, where it names this machine (a bare chroot's /etc/hosts may
        # not know it, and then no client reaches the server by it).
        try:
            socket.getaddrinfo(socket.gethostname(), None)
            hosts.append(socket.gethostname())
        except OSError:
            print(f"local_server_over_tcp: {socket.gethostname()} does not resolve; not tried")
        for host in hosts:
            env = dict(tcp.env, DISPLAY=f"{host}:{number}")
            check(subprocess.run(["xdpyinfo"], env=env, capture_output=True).returncode == 0,
                  f"{host}:{number} does not reach the server")
            expect_second_refused(saver, env)
            check(first.running(), f"the first saver ended beside {host}:{number}")
        tcp.xdotool("key", "a")
        expect_ends(first, "a key press")
    finally:
        tcp.close()


def case_other_display_not_blocked(server, saver):
    first = start_saver(server, saver)
    other = XServer()
    try:
        second = start_saver(other, saver)
        other.xdotool("key", "a")
        expect_ends(second, "a key press on the other display")
    finally:
        other.close()
    check(first.running(), "the saver on the first display ended")
    server.xdotool("key", "a")
    expect_ends(first, "a key press")


def case_colour_mapped_and_deep_screens(server, saver):
    # SDL has no window surface for 8- and 30-bit screens; the saver and the dialog must still draw
    # in colour there, not leave the screen one flat colour.
    for depth in (8, 30):
        other = XServer(depth=depth)
        try:
            s = start_saver(other, saver)
            time.sleep(0.3)
            shot = other.screenshot()
            check(shot.black_outside(other.playfield()), f"{depth} bits: drawn outside the playfield")
            colours = shot.colours(*other.playfield())
            check(colours >= 8, f"{depth} bits: only {colours} colours in the playfield")
            other.xdotool("key", "a")
            expect_ends(s, f"a key press on {depth} bits")
            d = Saver(other, saver, "/c")
            other.wait_for_window(INFO_TITLE)
            time.sleep(0.3)
            lit = dialog_is_drawn(other)
            check(lit > 1000, f"{depth} bits: the dialog is not drawn ({lit} pixels lit)")
            other.xdotool("key", "Escape")
            check(d.wait_exit(1.0) == 0, f"{depth} bits: the dialog's exit code")
        finally:
            other.close()


def unused_display():
    """A display name no server answers on."""
    n = 900
    while os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
        n += 1
    return f":{n}"


def run_alone(saver, args, env):
    started = time.monotonic()
    try:
        done = subprocess.run([saver, *args], env=env, capture_output=True, text=True, timeout=3)
    except subprocess.TimeoutExpired:
        raise Failure(f"{' '.join(args) or 'no switch'}: still running 3 s later") from None
    return done, time.monotonic() - started


def case_no_display_refused(server, saver):
    without = dict(server.env)
    without.pop("DISPLAY")
    settings = [
        ("no DISPLAY", without),
        ("an unreachable display", dict(server.env, DISPLAY=unused_display())),
        # These two still name the case's server: a window would show up on it.
        ("SDL_VIDEODRIVER=offscreen", dict(server.env, SDL_VIDEODRIVER="offscreen")),
        ("SDL_VIDEODRIVER=dummy", dict(server.env, SDL_VIDEODRIVER="dummy")),
    ]
    for why, env in settings:
        for args in (["/s"], ["/c"], []):
            what = f"{' '.join(args) or 'no switch'} with {why}"
            done, took = run_alone(saver, args, env)
            check(done.returncode != 0, f"{what}: exit code {done.returncode}")
            lines = done.stderr.splitlines()
            check(len(lines) == 1 and lines[0].startswith("vexillantine: no display"),
                  f"{what}: said {done.stderr!r}")
            check(took < 2.0, f"{what} took {took:.1f} s")
            check(server.top_level_count() == 0, f"{what} left a window")
    # The switches that exit at once still exit at once, with 0 and the one line, display or not.
    for args in (["/p", "123"], ["/x"]):
        done, _ = run_alone(saver, args, without)
        check(done.returncode == 0 and done.stderr == refusal_line(" ".join(args)) + "\n",
              f"{args}: {done.returncode} {done.stderr!r}")


def case_display_never_answers(server, saver):
    # A server that takes the connection and never answers: one line and status 1 after the
    # bounded wait (5 s), not a silent wait for ever.
    silent = SilentDisplay()
    try:
        env = dict(server.env, DISPLAY=silent.display)
        for args in (["/s"], ["/c"]):
            started = time.monotonic()
            try:
                done = subprocess.run([saver, *args], env=env, capture_output=True, text=True,
                                      timeout=10)
            except subprocess.TimeoutExpired:
                raise Failure(f"{args[0]}: still waiting 10 s later") from None
            took = time.monotonic() - started
            lines = done.stderr.splitlines()
            check(done.returncode == 1, f"{args[0]}: exit code {done.returncode}")
            check(len(lines) == 1 and lines[0].startswith("vexillantine: no display")
                  and "did not answer" in lines[0], f"{args[0]}: said {done.stderr!r}")
            check(took < 8, f"{args[0]}: took {took:.1f} s")
    finally:
        silent.close()


def project_version():
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "CMakeLists.txt")
    with open(top) as f:
        found = re.search(r"project\(vexillantine VERSION ([0-9.]+)", f.read())
    check(found is not None, "no project version in CMakeLists.txt")
    return found.group(1)


def case_help_and_version(server, saver):
    without = dict(server.env)
    without.pop("DISPLAY")
    # Neither needs a display.
    for env in (server.env, without):
        done, _ = run_alone(saver, ["--help"], env)
        check(done.returncode == 0, f"--help: exit code {done.returncode}")
        check(done.stdout.startswith("usage: vexillantine"), f"--help printed {done.stdout!r}")
        check("/s" in done.stdout and "/c" in done.stdout, f"--help names no switches: {done.stdout!r}")
        done, _ = run_alone(saver, ["--version"], env)
        check(done.returncode == 0, f"--version: exit code {done.returncode}")
        check(done.stdout == f"vexillantine {project_version()}\n", f"--version printed {done.stdout!r}")
    check(server.top_level_count() == 0, "--help or --version opened a window")


INFO_TITLE = "^Vexillantine Ver_1.21$"
# "Vexillantine スタッフ": xdotool matches the window's legacy title property, which holds the
# UTF-8 bytes as if they were Latin-1, so the Japanese part is matched loosely.
STAFF_TITLE = "^Vexillantine [^V].+$"


# Both dialogs are centred on the screen; this takes them with a margin of black.
DIALOG_CROP = (WIDTH // 2 - 180, HEIGHT // 2 - 130, 360, 260)


def dialog_is_drawn(server):
    # The dialog sits in the middle of the black screen.
    return server.screenshot().lit_pixels(WIDTH // 2 - 100, HEIGHT // 2 - 20, WIDTH // 2 + 100,
                                          HEIGHT // 2 + 20)


def case_dialog_opens_and_escape_closes(server, saver):
    for args in ([], ["/c"], ["-C"]):
        d = Saver(server, saver, *args)
        server.wait_for_window(INFO_TITLE)
        time.sleep(0.3)
        check(dialog_is_drawn(server) > 1000, f"{args}: the dialog is not drawn")
        check(not server.windows(f"^{WINDOW_TITLE}$"), f"{args}: a saver window opened")
        server.xdotool("key", "Escape")
        code = d.wait_exit(1.0)
        check(code == 0, f"{args}: exit code {code}")


def case_dialog_enter_closes(server, saver):
    d = Saver(server, saver)
    server.wait_for_window(INFO_TITLE)
    time.sleep(0.3)
    server.xdotool("key", "Return")
    code = d.wait_exit(1.0)
    check(code == 0, f"exit code {code} after Enter")


def case_staff_dialog(server, saver):
    d = Saver(server, saver)
    server.wait_for_window(INFO_TITLE)
    time.sleep(0.3)
    for attempt in range(2):
        # Tab moves the focus from "→ EXIT" to "Staff", where it stays when the staff dialog
        # closes; Enter presses the focused button.
        server.xdotool("key", *(["Tab", "Return"] if attempt == 0 else ["Return"]))
        server.wait_for_window(STAFF_TITLE)
        time.sleep(0.3)
        server.xdotool("key", "Escape")
        deadline = time.monotonic() + 2
        while server.windows(STAFF_TITLE):
            check(time.monotonic() < deadline, "the staff dialog did not close")
            time.sleep(0.05)
        check(d.running(), "closing the staff dialog closed the information dialog")
        check(server.windows(INFO_TITLE), "the information dialog is gone")
    server.xdotool("key", "Escape")
    code = d.wait_exit(1.0)
    check(code == 0, f"exit code {code} after Escape")


def window_geometry(server, window):
    """(x, y, width, height) of a window on the screen."""
    values = {}
    for line in server.run("xwininfo", "-id", str(window)).splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
            int(values["Width"]), int(values["Height"]))


def click_at(server, x, y):
    server.xdotool("mousemove", str(x), str(y))
    server.xdotool("click", "1")


def case_dialog_mouse(server, saver):
    # The close box sits at the right end of the caption; the buttons are at the bottom right.
    d = Saver(server, saver)
    x, y, w, h = window_geometry(server, server.wait_for_window(INFO_TITLE))
    time.sleep(0.3)
    staff_button = (x + w * 115 // 187, y + h - 12)
    click_at(server, *staff_button)
    staff = server.wait_for_window(STAFF_TITLE)
    sx, sy, sw, sh = window_geometry(server, staff)
    time.sleep(0.3)
    click_at(server, sx + sw - 15, sy + 10)  # the staff dialog's close box
    deadline = time.monotonic() + 2
    while server.windows(STAFF_TITLE):
        check(time.monotonic() < deadline, "the staff dialog's close box did not close it")
        time.sleep(0.05)
    check(d.running(), "closing the staff dialog closed the information dialog")
    click_at(server, x + w - 15, y + 10)  # the information dialog's close box
    code = d.wait_exit(1.0)
    check(code == 0, f"exit code {code} after the close box")

    d = Saver(server, saver)
    x, y, w, h = window_geometry(server, server.wait_for_window(INFO_TITLE))
    time.sleep(0.3)
    click_at(server, x + w - 30, y + h - 12)  # "→ EXIT"
    code = d.wait_exit(1.0)
    check(code == 0, f"exit code {code} after the exit button")


CASES = {name[len("case_"):]: fn for name, fn in sorted(globals().items())
         if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--saver")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("cases", nargs="*")
    args = parser.parse_args()
    if args.list:
        print("\n".join(CASES))
        return 0
    if not args.saver:
        parser.error("--saver is required")
    unknown = [c for c in args.cases if c not in CASES]
    if unknown:
        parser.error("no such case: " + ", ".join(unknown))
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        print("missing programs: " + ", ".join(missing) + " (tools/install-deps test installs them)")
        return 1
    failed = 0
    for name in args.cases or CASES:
        server = XServer()
        started = time.monotonic()
        try:
            CASES[name](server, args.saver)
            print(f"ok   {name} ({time.monotonic() - started:.1f} s)")
        except Failure as f:
            failed += 1
            print(f"FAIL {name}: {f}")
            for child in STARTED:
                if child.output():
                    print(f"  output of {child.args}: {child.output()}")
        finally:
            for child in STARTED:
                child.stop()
            STARTED.clear()
            server.close()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
