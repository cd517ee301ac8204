#!/usr/bin/env python3
"""End-to-end tests of vexillantine-hack: each case starts its own X server (Xvfb), makes the
windows a manager would make, runs the real hack in them and looks at screenshots. One case runs
the hack under XScreenSaver itself.

    hack_e2e.py --hack build/bin/vexillantine-hack [--shots DIR] [CASE...]   all cases when none
    hack_e2e.py --list
"""

import argparse
import ctypes
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
import shared_images  # noqa: E402
from silent_display import SilentDisplay  # noqa: E402

TOOLS = ("Xvfb", "xdotool", "import")
WHITE = 0xFFFFFF


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class XServer:
    """An Xvfb of its own with a black root window, on a display number it picks itself."""

    def __init__(self, width=1024, height=768, options=()):
        self.width, self.height = width, height
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset", "-br", *options],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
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
        for name in ("WAYLAND_DISPLAY", "XSCREENSAVER_WINDOW"):
            self.env.pop(name, None)
        self.xlib = Xlib(self.display)

    def close(self):
        self.xlib.close()
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def xdotool(self, *args):
        done = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                              timeout=20)
        check(done.returncode == 0, f"xdotool {' '.join(args)}: {done.stderr.strip()}")

    def screenshot(self):
        raw = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                             env=self.env, capture_output=True, timeout=20).stdout
        check(len(raw) == self.width * self.height * 3, f"screenshot has {len(raw)} bytes")
        return Shot(raw, self.width, self.height)

    def save(self, path, crop):
        left, top, width, height = crop
        done = subprocess.run(["import", "-window", "root", "-crop",
                               f"{width}x{height}+{left}+{top}", "+repage", path],
                              env=self.env, capture_output=True, text=True, timeout=20)
        check(done.returncode == 0, f"import failed: {done.stderr.strip()}")


class XVisualInfo(ctypes.Structure):
    _fields_ = [("visual", ctypes.c_void_p), ("visualid", ctypes.c_ulong), ("screen", ctypes.c_int),
                ("depth", ctypes.c_int), ("c_class", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("colormap_size", ctypes.c_int), ("bits_per_rgb", ctypes.c_int)]


class XSetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("cursor", ctypes.c_ulong)]


class XImagePrefix(ctypes.Structure):
    """The start of Xlib's XImage, up to the fields read here."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Xlib:
    """Bare windows made the way a manager makes them, through libX11 itself (no toolkit): a
    white background, so that any part the hack leaves undrawn shows."""

    def __init__(self, display):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XCreateSimpleWindow.restype = ctypes.c_ulong
        x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                          ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        for name in ("XMapWindow", "XDestroyWindow"):
            getattr(x, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x = x
        self.dpy = x.XOpenDisplay(display.encode())
        check(self.dpy, f"cannot open {display} through libX11")

    def window(self, left, top, width, height):
        w = self.x.XCreateSimpleWindow(self.dpy, self.x.XDefaultRootWindow(self.dpy), left, top,
                                       width, height, 0, 0, WHITE)
        self.x.XMapWindow(self.dpy, w)
        self.x.XSync(self.dpy, 0)
        return w

    def resize(self, window, width, height):
        self.x.XResizeWindow(self.dpy, window, width, height)
        self.x.XSync(self.dpy, 0)

    def destroy(self, window):
        self.x.XDestroyWindow(self.dpy, window)
        self.x.XSync(self.dpy, 0)

    def argb_window(self, left, top, width, height):
        """A depth-32 window with an alpha channel, as a compositing manager's clients make them,
        its background opaque white."""
        x = self.x
        info = XVisualInfo()
        x.XMatchVisualInfo.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                       ctypes.POINTER(XVisualInfo)]
        true_colour = 4
        check(x.XMatchVisualInfo(self.dpy, 0, 32, true_colour, ctypes.byref(info)),
              "the server has no 32-bit true-colour visual")
        root = x.XDefaultRootWindow(self.dpy)
        x.XCreateColormap.restype = ctypes.c_ulong
        x.XCreateColormap.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p,
                                      ctypes.c_int]
        attributes = XSetWindowAttributes()
        attributes.colormap = x.XCreateColormap(self.dpy, root, info.visual, 0)
        attributes.background_pixel = 0xFFFFFFFF
        attributes.border_pixel = 0
        x.XCreateWindow.restype = ctypes.c_ulong
        x.XCreateWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_int,
                                    ctypes.c_uint, ctypes.c_void_p, ctypes.c_ulong,
                                    ctypes.POINTER(XSetWindowAttributes)]
        back_pixel, border_pixel, colormap = 1 << 1, 1 << 3, 1 << 13
        input_output = 1
        w = x.XCreateWindow(self.dpy, root, left, top, width, height, 0, 32, input_output,
                            info.visual, back_pixel | border_pixel | colormap,
                            ctypes.byref(attributes))
        x.XMapWindow(self.dpy, w)
        x.XSync(self.dpy, 0)
        return w

    def pixels(self, window, width, height):
        """The window's own pixel values (32 bits each, alpha included), row by row."""
        x = self.x
        x.XGetImage.restype = ctypes.POINTER(XImagePrefix)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        z_pixmap = 2
        image = x.XGetImage(self.dpy, window, 0, 0, width, height, 0xFFFFFFFF, z_pixmap)
        check(image, "cannot read the window's pixels")
        im = image.contents
        check(im.bits_per_pixel == 32, f"{im.bits_per_pixel} bits a pixel")
        raw = ctypes.string_at(im.data, im.bytes_per_line * height)
        rows = [struct.unpack_from(f"<{width}I", raw, y * im.bytes_per_line) for y in range(height)]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XFree(im.data)
        self.x.XFree(image)
        return rows

    def close(self):
        if self.dpy:
            self.x.XCloseDisplay(self.dpy)
            self.dpy = None


class Shot:
    def __init__(self, raw, width, height):
        self.raw, self.width, self.height = raw, width, height

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return (self.raw[i] << 16) | (self.raw[i + 1] << 8) | self.raw[i + 2]

    def count(self, rect, test):
        left, top, right, bottom = rect
        n = 0
        for y in range(top, bottom):
            row = self.raw[(y * self.width + left) * 3:(y * self.width + right) * 3]
            n += sum(1 for i in range(0, len(row), 3) if test(row[i], row[i + 1], row[i + 2]))
        return n

    def lit(self, rect):
        return self.count(rect, lambda r, g, b: r | g | b)

    def region(self, rect):
        left, top, right, bottom = rect
        return b"".join(self.raw[(y * self.width + left) * 3:(y * self.width + right) * 3]
                        for y in range(top, bottom))


STARTED = []


class Hack:
    def __init__(self, server, hack, *args, env=None):
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen([hack, *args], env=env or server.env,
                                        stdout=self.log, stderr=self.log)
        STARTED.append(self)

    def output(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"still running {timeout} s later") from None

    def stop(self):
        if self.running():
            self.process.kill()
            self.process.wait()


def playfield(width, height, zoom=1, origin=(0, 0)):
    """(left, top, right, bottom) on the screen of the playfield in a window at origin: the game
    is the window's size divided by the zoom, its playfield at most 400 x 600 and centred, the
    whole shown zoomed and centred."""
    gw, gh = width // zoom, height // zoom
    pw, ph = min(400, gw), min(600, gh)
    left = origin[0] + (width - gw * zoom) // 2 + (gw // 2 - pw // 2) * zoom
    top = origin[1] + (height - gh * zoom) // 2 + (gh // 2 - ph // 2) * zoom
    return (left, top, left + pw * zoom, top + ph * zoom)


def wait_until(test, what, timeout=5.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if test():
            return
        time.sleep(0.1)
    raise Failure(f"{what} within {timeout} s")


def expect_game(server, window, field, hack, name=None, shots=None):
    """The playfield shows the game, the rest of the window is black (its white background is
    covered), and two screenshots apart differ (it animates)."""
    wait_until(lambda: server.screenshot().lit(field) > 300, "nothing drawn in the playfield")
    time.sleep(0.3)
    shot = server.screenshot()
    left, top, right, bottom = window
    outside = shot.lit((left, top, right, bottom)) - shot.lit(field)
    check(outside == 0, f"{outside} pixels lit outside the playfield {field} (white: undrawn)")
    check(shot.lit(field) > 300, f"only {shot.lit(field)} pixels lit in the playfield")
    time.sleep(0.2)
    check(server.screenshot().region(field) != shot.region(field), "the picture does not move")
    check(hack.running(), f"the hack ended: {hack.output()}")
    if shots and name:
        server.save(os.path.join(shots, f"{name}.png"), (left, top, right - left, bottom - top))


def expect_stop(hack, sig=signal.SIGTERM):
    hack.process.send_signal(sig)
    code = hack.wait_exit(2.0)
    check(code == 0, f"exit status {code} after {signal.Signals(sig).name}: {hack.output()}")


def expect_one_line_error(hack, status, *words):
    code = hack.wait_exit(3.0)
    out = hack.output()
    check(code == status, f"exit status {code}, not {status}: {out!r}")
    lines = out.strip().splitlines()
    check(len(lines) == 1, f"not one line: {out!r}")
    for w in words:
        check(w in lines[0], f"{lines[0]!r} does not say {w!r}")


# The cases. Each gets a fresh X server, the hack's path and where to put screenshots.

def case_preview_window(server, hack, shots):
    # A settings dialog's preview: a small window of the manager's, the game shrunk into it.
    w = server.xlib.window(40, 30, 160, 120)
    h = Hack(server, hack, "--window-id", str(w))
    expect_game(server, (40, 30, 200, 150), playfield(160, 120, origin=(40, 30)), h,
                "preview-160x120", shots)
    # Nothing outside the window is touched.
    check(server.screenshot().lit((0, 200, 1024, 768)) == 0, "drawn outside the window")
    expect_stop(h)


def case_resized_window(server, hack, shots):
    w = server.xlib.window(0, 0, 320, 240)
    h = Hack(server, hack, "--window-id", hex(w))
    for width, height in ((320, 240), (500, 700), (160, 120), (640, 480)):
        if (width, height) != (320, 240):
            server.xlib.resize(w, width, height)
        expect_game(server, (0, 0, width, height), playfield(width, height), h,
                    f"window-{width}x{height}", shots)
    expect_stop(h)


def case_exposed_window(server, hack, shots):
    # A window laid over part of the hack's and taken away leaves that part to be drawn again:
    # the white the server fills it with must not stay.
    w = server.xlib.window(0, 0, 640, 700)
    h = Hack(server, hack, "--window-id", str(w))
    expect_game(server, (0, 0, 640, 700), playfield(640, 700), h)
    cover = server.xlib.window(0, 0, 300, 700)
    time.sleep(0.3)
    server.xlib.destroy(cover)
    time.sleep(0.5)
    expect_game(server, (0, 0, 640, 700), playfield(640, 700), h)
    expect_stop(h)


def case_root_window(server, hack, shots):
    h = Hack(server, hack, "--root")
    expect_game(server, (0, 0, 1024, 768), (312, 84, 712, 684), h, "root-1024x768", shots)
    # Input is the manager's business: keys, buttons and motion leave the hack running.
    for args in (("mousemove", "100", "100"), ("mousemove", "500", "400"), ("click", "1"),
                 ("key", "a"), ("key", "Escape")):
        server.xdotool(*args)
    time.sleep(0.5)
    check(h.running(), f"the hack ended on input: {h.output()}")
    expect_stop(h, signal.SIGINT)


def case_root_zoom_auto(server, hack, shots):
    # 1000 x 1300: the whole playfield fits twice over, so the picture is shown at zoom 2.
    big = XServer(1000, 1300)
    try:
        h = Hack(big, hack, "--root", "--zoom", "auto")
        field = playfield(1000, 1300, 2)
        check(field == (100, 50, 900, 1250), f"playfield {field}")
        expect_game(big, (0, 0, 1000, 1300), field, h, "root-1000x1300-zoom-auto", shots)
        # Each game pixel is a 2 x 2 block.
        shot = big.screenshot()
        blocks = all(shot.pixel(x, y) == shot.pixel(x + 1, y) == shot.pixel(x, y + 1)
                     for y in range(field[1], field[3], 2) for x in range(field[0], field[2], 2))
        check(blocks, "the zoomed picture is not made of 2 x 2 blocks")
        expect_stop(h)
    finally:
        big.close()


def case_root_zoom_auto_on_full_hd(server, hack, shots):
    # 1920 x 1080: no whole zoom above 1 fits 600 rows twice, so one and a half: the game at
    # 1280 x 720, each 2 x 2 block of it 3 x 3 on the screen, its first column and row twice.
    big = XServer(1920, 1080)
    try:
        h = Hack(big, hack, "--root", "--zoom", "auto", "--gentle")
        field = (660, 90, 1260, 990)
        expect_game(big, (0, 0, 1920, 1080), field, h, "root-1920x1080-zoom-auto", shots)
        shot = big.screenshot()
        blocks = all(shot.pixel(x, y) == shot.pixel(x + 1, y) == shot.pixel(x, y + 1)
                     for y in range(field[1], field[3], 3) for x in range(field[0], field[2], 3))
        check(blocks, "the picture is not made of 3 x 3 blocks")
        expect_stop(h)
    finally:
        big.close()


def case_every_frame_shown_whole(server, hack, shots):
    # Each frame's puts hold only what changed since the frame before, frames held back by the
    # server too: stopped at any moment, once those are shown, the window is exactly one of the
    # hack's images, drawn in place (actual size) or scaled into its one image (zoomed).
    for size, options in (((1024, 768), ()), ((1000, 1300), ("--zoom", "auto"))):
        screen = server if size == (1024, 768) else XServer(*size)
        try:
            h = Hack(screen, hack, "--root", *options)
            wait_until(lambda: screen.screenshot().lit((0, 0, *size)) > 300, "nothing drawn")
            lag = shared_images.window_lags(screen, h.process.pid)
            check(lag is None, f"{size[0]}x{size[1]} {' '.join(options)}: {lag}")
            expect_stop(h)
        finally:
            if screen is not server:
                screen.close()


def case_servers_without_extensions(server, hack, shots):
    # Without shared memory the pixels go over the connection, zoomed copied scaled into the one
    # image; without the server's clock no put is held back, and one frame ahead waits in the
    # image. The game shows all the same, and the hack stops with 0 and nothing said.
    for extension, size, zoom in (("MIT-SHM", (1024, 768), 1), ("SYNC", (1024, 768), 1),
                                  ("MIT-SHM", (1000, 1300), 2)):
        other = XServer(*size, options=["-extension", extension])
        try:
            h = Hack(other, hack, "--root", "--zoom", str(zoom))
            field = playfield(*size, zoom)
            expect_game(other, (0, 0, *size), field, h)
            if zoom == 2:
                shot = other.screenshot()
                blocks = all(shot.pixel(x, y) == shot.pixel(x + 1, y) == shot.pixel(x, y + 1)
                             for y in range(field[1], field[3], 2)
                             for x in range(field[0], field[2], 2))
                check(blocks, "the picture is not made of 2 x 2 blocks")
            expect_stop(h)
            check(not h.output(), f"said {h.output()!r}")
        except Failure as f:
            raise Failure(f"without {extension}, zoom {zoom}: {f}") from None
        finally:
            other.close()


def case_own_window(server, hack, shots):
    # Nothing named: a 400 x 600 window of its own (no window manager here, so at the origin).
    h = Hack(server, hack)
    wait_until(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                       "^Vexillantine$"], env=server.env,
                                      capture_output=True).returncode == 0,
               "no window named Vexillantine appeared")
    expect_game(server, (0, 0, 400, 600), playfield(400, 600), h)
    check(server.screenshot().lit((400, 0, 1024, 768)) == 0, "drawn outside its window")
    expect_stop(h)


def case_manager_window_from_environment(server, hack, shots):
    # How XScreenSaver hands its window over: --root, with the window in XSCREENSAVER_WINDOW.
    w = server.xlib.window(100, 50, 640, 480)
    env = dict(server.env, XSCREENSAVER_WINDOW=hex(w))
    h = Hack(server, hack, "--root", env=env)
    expect_game(server, (100, 50, 740, 530), playfield(640, 480, origin=(100, 50)), h)
    check(server.screenshot().lit((0, 0, 1024, 50)) == 0, "drawn on the root window")
    expect_stop(h)


def case_several_at_once(server, hack, shots):
    # One per screen and one for the preview: no hack refuses to start beside another.
    a = server.xlib.window(0, 0, 400, 600)
    b = server.xlib.window(600, 0, 160, 120)
    ha = Hack(server, hack, "--window-id", str(a))
    hb = Hack(server, hack, "--window-id", str(b))
    expect_game(server, (0, 0, 400, 600), playfield(400, 600), ha)
    expect_game(server, (600, 0, 760, 120), playfield(160, 120, origin=(600, 0)), hb)
    expect_stop(ha)
    expect_stop(hb)


def case_fps_overlay(server, hack, shots):
    small = XServer(640, 480)
    try:
        h = Hack(small, hack, "--root", "--fps")
        field = playfield(640, 480)
        corner = (0, 480 - 36, 110, 480)  # left of the playfield (120 ..520)
        wait_until(lambda: small.screenshot().lit(field) > 300, "nothing drawn")
        wait_until(lambda: small.screenshot().lit(corner) > 40, "no frame rate in the corner")
        time.sleep(1.2)  # a reading later the text changes
        before = small.screenshot().region(corner)
        wait_until(lambda: small.screenshot().region(corner) != before, "the reading never changes",
                   timeout=3)
        if shots:
            small.save(os.path.join(shots, "root-640x480-fps.png"), (0, 0, 640, 480))
        expect_stop(h)
    finally:
        small.close()


def case_window_with_alpha(server, hack, shots):
    # In a depth-32 window the byte beyond the colours is alpha: every pixel the hack writes is
    # opaque, or a compositing manager would show the window transparent.
    w = server.xlib.argb_window(0, 0, 320, 240)
    h = Hack(server, hack, "--window-id", str(w))
    expect_game(server, (0, 0, 320, 240), playfield(320, 240), h)
    rows = server.xlib.pixels(w, 320, 240)
    clear = sum(1 for row in rows for p in row if p >> 24 != 0xFF)
    check(clear == 0, f"{clear} of {320 * 240} pixels are not opaque")
    lit = sum(1 for row in rows for p in row if p & 0xFFFFFF)
    check(lit > 300, f"only {lit} pixels lit")
    expect_stop(h)


def case_missing_window(server, hack, shots):
    h = Hack(server, hack, "--window-id", "0x1fffff0")
    expect_one_line_error(h, 1, "0x1fffff0", "does not exist")
    env = dict(server.env, XSCREENSAVER_WINDOW="0x1fffff0")
    h = Hack(server, hack, "--root", env=env)
    expect_one_line_error(h, 1, "0x1fffff0", "does not exist")


def case_window_goes_away(server, hack, shots):
    w = server.xlib.window(0, 0, 320, 240)
    h = Hack(server, hack, "--window-id", str(w))
    expect_game(server, (0, 0, 320, 240), playfield(320, 240), h)
    server.xlib.destroy(w)
    expect_one_line_error(h, 1, hex(w), "went away")


def exit_and_peak_mb(hack, timeout):
    """The exit status and the largest resident size the hack reached, in MB."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        pid, status, usage = os.wait4(hack.process.pid, os.WNOHANG)
        if pid:
            hack.process.returncode = os.waitstatus_to_exitcode(status)
            return hack.process.returncode, usage.ru_maxrss / 1024
        time.sleep(0.05)
    raise Failure(f"still running {timeout} s later")


def case_huge_window_refused(server, hack, shots):
    # Refused with one line before its image is made, on start and when a window grows that big.
    for start in ((16000, 16000), (320, 240)):
        w = server.xlib.window(0, 0, *start)
        h = Hack(server, hack, "--window-id", str(w))
        if start == (320, 240):
            expect_game(server, (0, 0, 320, 240), playfield(320, 240), h)
            server.xlib.resize(w, 16000, 16000)
        code, peak = exit_and_peak_mb(h, 3.0)
        lines = h.output().strip().splitlines()
        what = f"from {start[0]} x {start[1]}"
        check(code == 1, f"{what}: exit status {code}: {h.output()!r}")
        check(len(lines) == 1 and "too large" in lines[0] and "16000 x 16000" in lines[0],
              f"{what}: said {h.output()!r}")
        check(peak < 300, f"{what}: {peak:.0f} MB resident at the peak")
        server.xlib.destroy(w)


def case_command_line(server, hack, shots):
    done = subprocess.run([hack, "--version"], capture_output=True, text=True, timeout=10)
    check(done.returncode == 0 and done.stdout.startswith("vexillantine-hack "),
          f"--version: {done.returncode} {done.stdout!r}")
    check(len(done.stdout.split()) == 2 and done.stdout.split()[1][0].isdigit(),
          f"--version says {done.stdout!r}")
    done = subprocess.run([hack, "--help"], capture_output=True, text=True, timeout=10)
    check(done.returncode == 0 and "--window-id" in done.stdout, f"--help: {done.returncode}")
    for bad in (["--zoom", "0"], ["--window-id", "nope"], ["--bogus"]):
        h = Hack(server, hack, *bad)
        expect_one_line_error(h, 2, bad[-1])
    # Without a display: one line, status 1.
    env = {k: v for k, v in server.env.items() if k != "DISPLAY"}
    h = Hack(server, hack, "--root", env=env)
    expect_one_line_error(h, 1, "cannot open display")


def case_display_never_answers(server, hack, shots):
    # A server that takes the connection and never answers: the manager's signal still ends the
    # hack while it waits, and left alone it gives up after the bounded wait (5 s) with one line.
    silent = SilentDisplay()
    try:
        env = dict(server.env, DISPLAY=silent.display)
        h = Hack(server, hack, "--root", env=env)
        time.sleep(0.5)
        check(h.running(), f"ended before the signal: {h.output()!r}")
        expect_stop(h)
        h = Hack(server, hack, "--root", env=env)
        code = h.wait_exit(8.0)
        lines = h.output().strip().splitlines()
        check(code == 1, f"exit status {code} after the wait: {h.output()!r}")
        check(len(lines) == 1 and silent.display in lines[0] and "did not answer" in lines[0],
              f"said {h.output()!r}")
    finally:
        silent.close()


def case_stop_while_the_server_is_stopped(server, hack, shots):
    # Stopped mid-run, the server answers nothing; the hack, blocked on it, still stops.
    w = server.xlib.window(0, 0, 320, 240)
    h = Hack(server, hack, "--window-id", str(w))
    expect_game(server, (0, 0, 320, 240), playfield(320, 240), h)
    server.process.send_signal(signal.SIGSTOP)
    try:
        time.sleep(0.3)
        expect_stop(h)
    finally:
        server.process.send_signal(signal.SIGCONT)


def as_unprivileged(cmd):
    """XScreenSaver refuses to run hacks as root: run it as nobody when the tests run as root."""
    if os.geteuid() != 0:
        return cmd, None
    return ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", *cmd], "nobody"


def hack_processes(hack, display):
    """Pids of the hack running on this display."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                cmd = f.read().split(b"\0")
            with open(f"/proc/{pid}/environ", "rb") as f:
                env = f.read().split(b"\0")
        except OSError:
            continue
        if cmd and cmd[0] == hack.encode() and any(
                e in (f"DISPLAY={display}".encode(), f"DISPLAY={display}.0".encode()) for e in env):
            found.append((int(pid), env))
    return found


def case_under_xscreensaver(server, hack, shots):
    check(shutil.which("xscreensaver"), "xscreensaver is not installed (tools/install-deps)")
    home = tempfile.mkdtemp(prefix="vex-xss-")
    daemon_cmd, user = as_unprivileged(["xscreensaver", "--no-splash", "--verbose"])
    try:
        if user:
            # The unprivileged user may not be able to enter the tree the build is in (a clone
            # in root's home, mode 700): it runs a copy of the hack from its own home.
            hack = shutil.copy2(hack, home)
        # The manager stops the hack with a signal and does not say how it ended: a wrapper
        # passes the signal on and writes the hack's exit status down.
        status = os.path.join(home, "status")
        wrapper = os.path.join(home, "run-hack")
        with open(wrapper, "w") as f:
            f.write(f'#!/bin/sh\n"{hack}" "$@" &\npid=$!\n'
                    'trap \'kill -TERM $pid\' TERM INT\n'
                    'wait $pid\nwait $pid\n'
                    f'echo $? > "{status}"\n')
        os.chmod(wrapper, 0o755)
        with open(os.path.join(home, ".xscreensaver"), "w") as f:
            f.write("mode: one\nselected: 0\ntimeout: 0:30:00\nlock: False\nsplash: False\n"
                    "fade: False\nunfade: False\n"
                    f'programs: "Vexillantine" {wrapper} --root \\n\n')
        if user:
            for f in (home, wrapper, os.path.join(home, ".xscreensaver")):
                shutil.chown(f, user)
        env = dict(server.env, HOME=home)
        log = tempfile.TemporaryFile()
        daemon = subprocess.Popen(daemon_cmd, env=env, stdout=log, stderr=log,
                                  start_new_session=True)

        def command(*args):
            cmd, _ = as_unprivileged(["xscreensaver-command", *args])
            return subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=20)

        def daemon_log():
            log.seek(0)
            return log.read().decode(errors="replace")

        try:
            wait_until(lambda: command("-time").returncode == 0, "xscreensaver did not start",
                       timeout=10)
            check(command("-activate").returncode == 0, "xscreensaver-command -activate failed")
            wait_until(lambda: hack_processes(hack, server.display),
                       f"xscreensaver started no hack: {daemon_log()}", timeout=10)
            [(pid, henv)] = hack_processes(hack, server.display)
            check(any(e.startswith(b"XSCREENSAVER_WINDOW=") for e in henv),
                  "the hack was not given the manager's window")
            field = (312, 84, 712, 684)
            wait_until(lambda: server.screenshot().lit(field) > 300,
                       "the manager's window does not show the game")
            shot = server.screenshot()
            check(shot.lit((0, 0, 1024, 768)) == shot.lit(field), "drawn outside the playfield")
            if shots:
                server.save(os.path.join(shots, "xscreensaver-1024x768.png"), (0, 0, 1024, 768))
            # Unblanking stops the hack with a signal; it must end at once and cleanly.
            check(command("-deactivate").returncode == 0, "xscreensaver-command -deactivate failed")
            wait_until(lambda: not os.path.exists(f"/proc/{pid}/cmdline") or
                       open(f"/proc/{pid}/stat").read().split()[2] == "Z",
                       "the hack outlived the blanking", timeout=10)
            wait_until(lambda: os.path.exists(status) and open(status).read().strip(),
                       "the hack's exit status was not written")
            code = open(status).read().strip()
            check(code == "0", f"the hack ended with status {code} when the manager stopped it")
        finally:
            command("-exit")
            try:
                daemon.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(daemon.pid, signal.SIGKILL)
                daemon.wait()
    finally:
        shutil.rmtree(home, ignore_errors=True)


CASES = {name[len("case_"):]: f for name, f in sorted(globals().items())
         if name.startswith("case_")}


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--hack")
    ap.add_argument("--shots", help="folder for the screenshots of each size")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("cases", nargs="*")
    args = ap.parse_args()
    if args.list:
        print("\n".join(CASES))
        return 0
    if not args.hack:
        ap.error("--hack is needed")
    missing = [t for t in TOOLS if not shutil.which(t)]
    if missing:
        print(f"missing tools: {' '.join(missing)} (tools/install-deps installs them)",
              file=sys.stderr)
        return 1
    hack = os.path.abspath(args.hack)
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    failed = 0
    for name in args.cases or CASES:
        server = XServer()
        try:
            CASES[name](server, hack, args.shots)
            print(f"ok   {name}")
        except Failure as f:
            failed += 1
            print(f"FAIL {name}: {f}")
            for h in STARTED:
                if h.output().strip():
                    print(f"     hack said: {h.output().strip()}")
        finally:
            for h in STARTED:
                h.stop()
            STARTED.clear()
            server.close()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
