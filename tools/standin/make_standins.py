#!/usr/bin/env python3
"""Writes stand-in sprite sheets: plain shapes of the right sizes in the right regions.

They let the game run and be tested before the real artwork exists; the artwork replaces the
files one by one. All sheets share one 256-colour table with black at 0, white at 255 and the
colours that code names by index at their indexes. Masks are white where the picture is black.

Usage: make_standins.py OUTDIR   (writes OUTDIR/bitmaps/<id>.bmp and OUTDIR/icons/<id>.ico)
Only the Python standard library is used; the output is the same bytes on every run.
"""

import math
import os
import struct
import sys

FIXED = {
    47: (0, 74, 180), 81: (98, 90, 98), 96: (16, 140, 230), 131: (41, 180, 246),
    141: (164, 156, 148), 153: (107, 197, 231), 177: (99, 246, 254), 179: (239, 214, 91),
    183: (254, 222, 74), 186: (140, 254, 255), 187: (173, 238, 255), 197: (254, 246, 165),
}


def build_palette():
    free = [i for i in range(1, 255) if i not in FIXED]
    colours = []
    levels = (0, 51, 102, 153, 204, 255)
    for r in levels:
        for g in levels:
            for b in levels:
                if (r, g, b) not in ((0, 0, 0), (255, 255, 255)):
                    colours.append((r, g, b))
    step = 1
    while len(colours) < len(free):
        v = 8 * step
        colours.append((v, v, v))
        step += 1
    pal = [(0, 0, 0)] * 256
    pal[255] = (255, 255, 255)
    for i, c in FIXED.items():
        pal[i] = c
    for i, c in zip(free, colours):
        pal[i] = c
    return pal


PALETTE = build_palette()


def nearest(rgb):
    """Palette index nearest to rgb, never a pure black entry (black means transparent)."""
    if rgb == (0, 0, 0):
        return 0
    best, best_d = 255, None
    for i, c in enumerate(PALETTE):
        if c == (0, 0, 0):
            continue
        d = (c[0] - rgb[0]) ** 2 + (c[1] - rgb[1]) ** 2 + (c[2] - rgb[2]) ** 2
        if best_d is None or d < best_d:
            best, best_d = i, d
    return best


_cache = {}


def index_of(rgb):
    if rgb not in _cache:
        _cache[rgb] = nearest(rgb)
    return _cache[rgb]


class Sheet:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.px = [[0] * width for _ in range(height)]

    def put(self, x, y, rgb):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = index_of(rgb)

    def rect(self, x0, y0, w, h, rgb):
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                self.put(x, y, rgb)

    def ellipse(self, rx, ry, rw, rh, rgb, margin=2):
        """A filled ellipse inside region (rx, ry, rw, rh), leaving a black margin."""
        cx, cy = rx + rw / 2.0, ry + rh / 2.0
        ax, ay = rw / 2.0 - margin, rh / 2.0 - margin
        if ax <= 0 or ay <= 0:
            return
        for y in range(ry, ry + rh):
            for x in range(rx, rx + rw):
                dx, dy = (x + 0.5 - cx) / ax, (y + 0.5 - cy) / ay
                if dx * dx + dy * dy <= 1.0:
                    self.put(x, y, rgb)

    def glow(self, rx, ry, rw, rh, core, rim):
        """Light on black: bright core fading to exactly black at the region's edge."""
        cx, cy = rx + rw / 2.0, ry + rh / 2.0
        radius = min(rw, rh) / 2.0 - 1
        for y in range(ry, ry + rh):
            for x in range(rx, rx + rw):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) / radius
                if d >= 1.0:
                    continue
                t = 1.0 - d
                base = core if d < 0.35 else rim
                scale = min(1.0, t * 1.6)
                rgb = tuple(int(c * scale) for c in base)
                if rgb != (0, 0, 0):
                    self.put(x, y, rgb)

    def mask_from(self, sx, sy, w, h, mx, my):
        """Writes the mask of the colour region (sx, sy, w, h) at (mx, my)."""
        for y in range(h):
            for x in range(w):
                if 0 <= mx + x < self.width:
                    self.px[my + y][mx + x] = 255 if self.px[sy + y][sx + x] == 0 else 0

    def bmp(self):
        row = (self.width + 3) & ~3
        pixels = bytearray()
        for y in range(self.height - 1, -1, -1):
            pixels += bytes(self.px[y]) + bytes(row - self.width)
        table = b"".join(bytes((b, g, r, 0)) for (r, g, b) in PALETTE)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 8, 0, len(pixels),
                           2835, 2835, 256, 0)
        offset = 14 + len(info) + len(table)
        header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
        return header + info + table + bytes(pixels)


IVORY, GOLD, STEEL, VIOLET = (250, 244, 220), (239, 214, 91), (120, 130, 150), (120, 80, 160)
RED, BONE, CYAN, ORANGE = (200, 40, 40), (220, 210, 180), (99, 246, 254), (255, 150, 40)


def angel():
    s = Sheet(1344, 144)
    for k in range(14):
        x0 = 96 * k
        beat = abs(3 - (k % 7)) * 4
        s.ellipse(x0 + 8, 14 + beat // 2, 32, 30 - beat // 2, GOLD)
        s.ellipse(x0 + 56, 14 + beat // 2, 32, 30 - beat // 2, GOLD)
        if k < 7:
            s.ellipse(x0 + 36, 8, 24, 58, IVORY)
        else:
            s.ellipse(x0 + 40, 8, 16, 58, IVORY)
        s.mask_from(x0, 0, 96, 72, x0, 72)
    return s


def masked(width, height, colour_regions, colour):
    """Sheets whose colour regions each have a mask at a fixed offset."""
    s = Sheet(width, height)
    for (x, y, w, h, mx, my) in colour_regions:
        s.ellipse(x, y, w, h, colour)
        s.mask_from(x, y, w, h, mx, my)
    return s


def panel():
    s = Sheet(132, 32)
    s.rect(0, 0, 132, 32, (150, 160, 190))
    s.rect(2, 2, 128, 28, (30, 32, 52))
    return s


def streak():
    s = Sheet(2, 80)
    for y in range(80):
        v = 40 + (200 * y) // 79
        s.rect(0, y, 2, 1, (v // 2, v // 2, v))
    return s


def blade_arm():
    s = Sheet(120, 160)
    # Colour column 59 stays black: the mask is drawn one column narrower when mirrored.
    s.ellipse(0, 0, 59, 160, STEEL)
    s.mask_from(0, 0, 60, 160, 61, 0)
    return s


def sparks():
    s = Sheet(168, 48)
    for k in range(7):
        size = 6 + 2 * (3 - abs(3 - k)) * 3
        off = (24 - size) // 2
        s.glow(24 * k + off, off, size, size, (255, 240, 200), ORANGE)
        s.glow(24 * k + off, 24 + off, size, size, (255, 255, 255), (150, 200, 255))
    return s


def bursts():
    s = Sheet(64, 96)
    s.glow(0, 0, 64, 64, (255, 200, 180), RED)
    for k in range(4):
        s.glow(16 * k, 64, 16, 16, (255, 255, 255), (255, 120, 200) if k % 2 else (200, 120, 255))
        s.glow(8 * k, 80, 8, 8, (255, 255, 200), ORANGE)
    s.glow(32, 80, 16, 16, (255, 255, 255), CYAN)
    s.glow(48, 80, 16, 16, (255, 255, 255), (255, 90, 90))
    return s


def wave():
    s = Sheet(152, 38)
    s.ellipse(0, 0, 38, 38, (180, 100, 220))
    s.glow(38, 0, 38, 38, (255, 255, 255), (255, 120, 120))
    s.glow(76, 0, 38, 38, (255, 255, 255), (255, 180, 120))
    s.ellipse(114, 0, 16, 38, (140, 160, 220))
    s.ellipse(130, 0, 16, 38, (140, 160, 220))
    return s


def trio():
    s = Sheet(210, 160)
    s.ellipse(0, 0, 90, 160, (150, 110, 90))
    for x, mx in ((90, 150), (120, 180)):
        s.ellipse(x, 33, 30, 109, (190, 150, 120))
        s.mask_from(x, 33, 30, 109, mx, 33)
    return s


def rifleman(colour):
    s = Sheet(72, 150)
    s.ellipse(0, 0, 72, 150, colour)
    return s


def spheres():
    s = Sheet(180, 120)
    for k, c in enumerate(((200, 80, 80), (80, 200, 120), (90, 120, 220))):
        s.ellipse(60 * k, 0, 60, 60, c)
        s.mask_from(60 * k, 0, 60, 60, 60 * k, 60)
    return s


def torso():
    s = Sheet(116, 76)
    s.rect(2, 2, 54, 72, STEEL)
    s.rect(0, 0, 58, 2, (90, 96, 110))
    s.rect(0, 74, 58, 2, (90, 96, 110))
    s.rect(0, 0, 2, 76, (90, 96, 110))
    s.rect(56, 0, 2, 76, (90, 96, 110))
    # The mask is entirely black: the torso sits on a black box.
    return s


def glow_sheet(width, height, core, rim):
    s = Sheet(width, height)
    s.glow(0, 0, width, height, core, rim)
    return s


def flares():
    s = Sheet(128, 64)
    s.glow(0, 0, 64, 64, (255, 255, 240), (255, 200, 120))
    s.glow(64, 0, 64, 64, (255, 255, 255), (150, 220, 255))
    return s


def tile():
    s = Sheet(64, 32)
    s.rect(2, 2, 60, 28, (40, 60, 120))
    s.rect(6, 6, 52, 20, (16, 140, 230))
    return s


SHEETS = {
    117: angel,
    118: lambda: glow_sheet(64, 64, (255, 255, 255), ORANGE),
    119: panel,
    120: streak,
    121: lambda: masked(100, 140, [(0, 0, 50, 140, 50, 0)], VIOLET),
    122: blade_arm,
    123: lambda: masked(120, 180, [(0, 0, 60, 60, 60, 0), (0, 60, 60, 60, 60, 60)], BONE),
    124: sparks,
    125: bursts,
    127: wave,
    128: trio,
    131: lambda: rifleman((170, 120, 90)),
    133: lambda: rifleman((120, 150, 170)),
    134: spheres,
    135: lambda: masked(246, 179, [(0, 0, 123, 179, 123, 0)], (90, 70, 110)),
    138: lambda: glow_sheet(48, 32, (255, 255, 255), (220, 220, 230)),
    143: lambda: glow_sheet(64, 64, (230, 250, 255), (40, 120, 255)),
    144: torso,
    145: flares,
    150: tile,
}


def icon(colour):
    """A 32 x 32 icon, 8-bit, with the shared colour table and an all-opaque AND mask."""
    s = Sheet(32, 32)
    s.ellipse(0, 0, 32, 32, colour)
    xor = bytearray()
    for y in range(31, -1, -1):
        xor += bytes(s.px[y])
    and_mask = bytes(4 * 32)
    table = b"".join(bytes((b, g, r, 0)) for (r, g, b) in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 8, 0, len(xor) + len(and_mask), 0, 0, 256, 0)
    image = info + table + bytes(xor) + and_mask
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 8, len(image), 6 + 16)
    return header + entry + image


ICONS = {126: GOLD, 152: CYAN, 153: VIOLET}


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: make_standins.py OUTDIR\n")
        return 2
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "bitmaps"), exist_ok=True)
    os.makedirs(os.path.join(out, "icons"), exist_ok=True)
    for rid, make in SHEETS.items():
        with open(os.path.join(out, "bitmaps", "%d.bmp" % rid), "wb") as f:
            f.write(make().bmp())
    for rid, colour in ICONS.items():
        with open(os.path.join(out, "icons", "%d.ico" % rid), "wb") as f:
            f.write(icon(colour))
    return 0


if __name__ == "__main__":
    sys.exit(main())
