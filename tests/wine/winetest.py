"""Shared set-up for the programs that run the Windows builds under Wine: a private Xvfb screen, a
fresh Wine prefix with the Japanese font substitutes, screenshots, and window lookups."""

import os
import shutil
import struct
import subprocess
import tempfile
import time

SCREEN_W, SCREEN_H = 1024, 768

# The faces the game and the dialog templates ask for, mapped to the IPA fonts Debian ships.
FONT_REPLACEMENTS = {
    "MSGOTHIC": "IPAGothic",
    "MSMINCHO": "IPAMincho",
    "ＭＳ Ｐゴシック": "IPAPGothic",
    "ＭＳ ゴシック": "IPAGothic",
    "ＭＳ 明朝": "IPAMincho",
}


class Session:
    """An Xvfb display and a Wine prefix of our own, both removed on close."""

    def __init__(self, keep_prefix=False, prefix=None):
        # A prefix made ready earlier in the same run (VEX_WINE_PREFIX, see tests/wine/run) is used
        # as it is and left in place; otherwise a fresh one is made and removed.
        prefix = prefix or os.environ.get("VEX_WINE_PREFIX")
        self.ready = bool(prefix) and os.path.exists(os.path.join(prefix, "system.reg"))
        self.keep_prefix = keep_prefix or self.ready
        self.xvfb = None
        self.prefix = prefix or tempfile.mkdtemp(prefix="vex-wine-")
        self.env = dict(os.environ)
        self.env.update({
            "WINEPREFIX": self.prefix,
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        })
        self.env.pop("WAYLAND_DISPLAY", None)

    def start(self):
        self._start_xvfb()
        if self.ready:
            return
        t0 = time.monotonic()
        subprocess.run(["wineboot", "-i"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False, timeout=240)
        self.wineserver_wait()
        # Wine draws the caption buttons with Marlett; a fresh prefix does not always find it.
        for share in ("/usr/share/wine/fonts", "/usr/lib/wine/fonts"):
            marlett = os.path.join(share, "marlett.ttf")
            if os.path.exists(marlett):
                shutil.copy(marlett, os.path.join(self.prefix, "drive_c", "windows", "Fonts"))
                break
        self._write_registry()
        print(f"wine prefix ready in {time.monotonic() - t0:.0f} s", flush=True)

    def switch_screen(self, width, height):
        """Another Xvfb screen of the given size for the same prefix (Wine is stopped first)."""
        self.wineserver_wait_kill()
        self._stop_xvfb()
        self._start_xvfb(width, height)

    def wineserver_wait_kill(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60, check=False)
        self.wineserver_wait()

    def _stop_xvfb(self):
        if self.xvfb is not None and self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()
        self.xvfb = None

    def _start_xvfb(self, width=SCREEN_W, height=SCREEN_H):
        for n in range(140, 240):
            if os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}"):
                continue
            proc = subprocess.Popen(
                ["Xvfb", f":{n}", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(100):
                if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                    break
                if proc.poll() is not None:
                    break
                time.sleep(0.05)
            if proc.poll() is None:
                self.xvfb = proc
                self.env["DISPLAY"] = f":{n}"
                return
        raise RuntimeError("no free X display for Xvfb")

    def _write_registry(self):
        lines = ["Windows Registry Editor Version 5.00", "",
                 r"[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]"]
        lines += [f'"{k}"="{v}"' for k, v in FONT_REPLACEMENTS.items()]
        # Without a window manager, Wine draws the captions and frames itself.
        lines += ["", r"[HKEY_CURRENT_USER\Software\Wine\X11 Driver]", '"Decorated"="N"']
        lines += ["", r"[HKEY_CURRENT_USER\Control Panel\Desktop]", '"FontSmoothing"="2"',
                  '"FontSmoothingType"=dword:00000001']
        # Captions use the system's UI faces, which have no Japanese: link them to the IPA face.
        link = ",".join(f"{b:02x}" for b in "ipagp.ttf,IPAPGothic\0\0".encode("utf-16-le"))
        lines += ["", r"[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion"
                  r"\FontLink\SystemLink]"]
        lines += [f'"{face}"=hex(7):{link}' for face in ("Tahoma", "MS Shell Dlg", "Microsoft Sans Serif")]
        lines += [""]
        path = os.path.join(self.prefix, "vex.reg")
        with open(path, "wb") as f:
            f.write(b"\xff\xfe" + "\r\n".join(lines).encode("utf-16-le"))
        subprocess.run(["wine", "regedit", "/S", self.winpath(path)], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        self.wineserver_wait()

    def wineserver_wait(self):
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=240, check=False)

    def winpath(self, path):
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def launch(self, exe, *args, cwd=None):
        return subprocess.Popen(["wine", exe, *args], env=self.env, cwd=cwd,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

    def run(self, exe, *args, timeout=120, cwd=None):
        return subprocess.run(["wine", exe, *args], env=self.env, cwd=cwd, timeout=timeout,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def xdotool(self, *args):
        r = subprocess.run(["xdotool", *args], env=self.env, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, timeout=30)
        return r.stdout.decode("utf-8", "replace").split()

    def find_window(self, title):
        return self.xdotool("search", "--onlyvisible", "--name", f"^{title}$")

    def wait_window(self, title, present=True, timeout=30.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if bool(self.find_window(title)) == present:
                return True
            time.sleep(0.2)
        return False

    def key(self, *keys):
        self.xdotool("key", "--delay", "60", *keys)

    def screenshot(self):
        data = subprocess.run(["xwd", "-root", "-silent"], env=self.env, stdout=subprocess.PIPE,
                              check=True, timeout=30).stdout
        return Image.from_xwd(data)

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60, check=False)
        self._stop_xvfb()
        if not self.keep_prefix:
            shutil.rmtree(self.prefix, ignore_errors=True)


class Image:
    """Pixels as 0xRRGGBB, row-major, top row first."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    @staticmethod
    def from_xwd(data):
        fields = struct.unpack(">25I", data[:100])
        header_size, width, height = fields[0], fields[4], fields[5]
        byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
        red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
        ncolors = fields[19]
        # 24 bits per pixel (packed, each line padded) when Wine has installed a DirectColor map.
        step = bits_per_pixel // 8
        if step not in (3, 4) or (red_mask, green_mask, blue_mask) != (0xFF0000, 0xFF00, 0xFF):
            raise ValueError(f"unexpected screen format {bits_per_pixel} bpp, {bytes_per_line}/line")
        if byte_order != 0:
            raise ValueError("expected a least-significant-byte-first screen")
        visual_class = fields[13]
        start = header_size + 12 * ncolors
        pixels = []
        for y in range(height):
            row = data[start + y * bytes_per_line:start + (y + 1) * bytes_per_line]
            if step == 4:
                pixels.extend(v & 0xFFFFFF for v in struct.unpack(f"<{width}I", row[:4 * width]))
            else:
                pixels.extend(int.from_bytes(row[3 * x:3 * x + 3], "little") for x in range(width))
        if visual_class == 5:
            # DirectColor (Wine may install one): each channel goes through the colour map.
            maps = [list(range(256)) for _ in range(3)]
            for i in range(min(ncolors, 256)):
                _, r, g, b, _, _ = struct.unpack(">IHHHBB", data[header_size + 12 * i:][:12])
                maps[0][i], maps[1][i], maps[2][i] = r >> 8, g >> 8, b >> 8
            rm, gm, bm = maps
            pixels = [(rm[p >> 16] << 16) | (gm[(p >> 8) & 255] << 8) | bm[p & 255] for p in pixels]
        return Image(width, height, pixels)

    def crop(self, left, top, right, bottom):
        out = []
        for y in range(top, bottom):
            out.extend(self.pixels[y * self.width + left:y * self.width + right])
        return Image(right - left, bottom - top, out)

    def count_lit(self, left, top, right, bottom):
        n = 0
        for y in range(top, bottom):
            row = self.pixels[y * self.width + left:y * self.width + right]
            n += sum(1 for p in row if p)
        return n

    def write_png(self, path):
        # Encoded by ImageMagick, that is by libpng; no time stamps, so that a retake of the same
        # picture gives the same bytes.
        raw = bytearray()
        for p in self.pixels:
            raw += bytes(((p >> 16) & 255, (p >> 8) & 255, p & 255))
        subprocess.run(["convert", "-size", f"{self.width}x{self.height}", "-depth", "8", "rgb:-",
                        "-strip", "-define", "png:exclude-chunks=date,time", f"png24:{path}"],
                       input=bytes(raw), check=True, timeout=60)

if __name__ == "__main__":
    import sys

    # tests/wine/winetest.py PREFIX: makes a fresh prefix ready for the suites of one run.
    if len(sys.argv) != 2 or os.path.exists(os.path.join(sys.argv[1], "system.reg")):
        sys.exit("usage: winetest.py NEW_PREFIX_DIR")
    os.makedirs(sys.argv[1], exist_ok=True)
    s = Session(keep_prefix=True, prefix=sys.argv[1])
    try:
        s.start()
    finally:
        s.close()
