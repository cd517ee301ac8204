"""Composes the bosses of rounds 1 to 4 with all their pictures at once, for judging a sheet in
place right after the art build, without building the game: each sheet is blitted from the
committed bitmaps with the game's raster operations (mask AND, then picture OR; glows OR alone)
at the offsets the game uses, on a 400 x 600 playfield with streaks and the angel. A mock-up made
by the art tools, not a frame of the game.

Usage: preview.py OUT.png"""

import math
import os
import sys

import numpy as np
from PIL import Image, ImageDraw

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
W, H = 400, 600


def sheet(rid):
    return np.asarray(Image.open(os.path.join(REPO, "resources", "bitmaps", f"{rid}.bmp")).convert("RGB"))


class Field:
    def __init__(self, seed):
        self.px = np.zeros((H, W, 3), dtype=np.uint8)
        streak = sheet(120)
        rng = np.random.default_rng(seed)
        for i in range(15):
            x, y = int(rng.integers(0, W - 2)), int(rng.integers(-80, H))
            piece = [(0, 0, 2, 80), (0, 0, 1, 80), (0, 60, 1, 20), (0, 0, 2, 80)][i % 4]
            self.blit(streak, x, y, *piece, op="copy")

    def blit(self, src, dx, dy, sx, sy, w, h, op, mirror=False):
        part = src[sy:sy + h, sx:sx + w]  # source outside the bitmap leaves the destination alone
        if mirror:
            part = part[:, ::-1]
            dx += w - part.shape[1]
        h, w = part.shape[:2]
        x0, y0, x1, y1 = max(dx, 0), max(dy, 0), min(dx + w, W), min(dy + h, H)
        if x0 >= x1 or y0 >= y1:
            return
        p = part[y0 - dy:y1 - dy, x0 - dx:x1 - dx]
        d = self.px[y0:y1, x0:x1]
        if op == "and":
            d &= p
        elif op == "or":
            d |= p
        else:
            d[:] = p

    def masked(self, src, dx, dy, pic, mask, w, h, mirror=False):
        self.blit(src, dx, dy, *mask, w, h, "and", mirror)
        self.blit(src, dx, dy, *pic, w, h, "or", mirror)

    def angel(self, x, y, frame):
        a = sheet(117)
        dx = x - 48 if frame < 7 else x - 50
        self.masked(a, dx, y - 36, (96 * frame, 0), (96 * frame, 72), 96, 72)


def halo():
    f = Field(2)
    bx, by = 200, 160
    f.masked(sheet(121), bx - 25, by - 70, (0, 0), (50, 0), 50, 140)
    f.masked(sheet(122), bx - 50 - 30, by + 40 - 80, (0, 0), (61, 0), 60, 160)
    claw = sheet(123)

    def claw_at(x, y, hand_row):
        f.blit(claw, x - 30, y - 60, 60, 0, 60, 60, "and")
        f.blit(claw, x - 30, y, 60, hand_row, 60, 60, "and")
        f.blit(claw, x - 30, y - 60, 0, 0, 60, 60, "or")
        f.blit(claw, x - 30, y, 0, hand_row, 60, 60, "or")

    claw_at(bx + 45, by + 30, 60)
    f.angel(300, 470, 4)
    claw_at(300, 430, 120)
    f.masked(sheet(122), 60 + 40 - 60, 470 - 80, (0, 0), (61, 0), 60, 160, mirror=True)
    return f


def trio():
    f = Field(3)
    t = sheet(128)
    f.blit(t, 200 - 45, 150 - 80, 0, 0, 90, 160, "or")
    f.masked(t, 90 - 15, 390 - 55, (90, 33), (150, 33), 30, 109)
    f.masked(t, 310 - 15, 390 - 55, (120, 33), (180, 33), 30, 109)
    flame = sheet(127)
    for i, x in enumerate((150, 200, 250)):
        f.blit(np.repeat(np.repeat(flame[:, 114 + 16 * (i % 2):130 + 16 * (i % 2)], 2, 0), 3, 1),
               x - 24, 300 - 76 + 20, 0, 0, 48, 76, "or")
    f.angel(200, 530, 0)
    return f


def rifleman():
    f = Field(4)
    f.blit(sheet(131), W + 36 - 70 - 36, 190 - 75, 0, 0, 72, 150, "or")
    f.blit(sheet(133), W + 36 - 40 - 36, 420 - 75, 0, 0, 72, 150, "or")
    spheres = sheet(134)
    for k, x in enumerate((70, 150, 230)):
        f.masked(spheres, x - 30, 300 - 30, (60 * k, 0), (60 * k, 60), 60, 60)
    f.angel(150, 520, 9)
    return f


# The coat man's wing as the game outlines it: (angle from the wing angle c, radius from the
# spread s) for corners 1..13 around the pivot.
WING = (
    (lambda c: c + 210, lambda s: 25), (lambda c: c + 195, lambda s: 42),
    (lambda c: 1.05 * c + 149, lambda s: 48), (lambda c: 1.05 * c + 142, lambda s: 75),
    (lambda c: 1.28 * c + 125, lambda s: 97), (lambda c: 1.6 * c + 98, lambda s: 4 * s + 131),
    (lambda c: 1.2 * c + 122, lambda s: 81), (lambda c: 1.4 * c + 100, lambda s: 3 * s + 110),
    (lambda c: 1.1 * c + 125, lambda s: 61), (lambda c: 1.2 * c + 97, lambda s: 2 * s + 92),
    (lambda c: 1.1 * c + 133, lambda s: 40), (lambda c: 1.1 * c + 96, lambda s: s + 67),
    (lambda c: c + 155, lambda s: 24),
)


def wings(f, x, y, c, s):
    corners = [(0, 0)] + [(int(r(s) * math.cos(math.radians(a(c)))), int(r(s) * math.sin(math.radians(a(c)))))
                          for a, r in WING]
    img = Image.fromarray(f.px)
    draw = ImageDraw.Draw(img)
    draw.polygon([(x - 10 + dx, y + dy) for dx, dy in corners], fill=(255, 255, 255), outline=(255, 255, 255))
    draw.polygon([(x - dx, y + dy) for dx, dy in corners], fill=(255, 255, 255), outline=(255, 255, 255))
    f.px = np.asarray(img).copy()


def coat():
    f = Field(5)
    x, y = 200, 200
    wings(f, x, y, 40, 10.0)
    f.masked(sheet(135), x - 86, y - 59, (0, 0), (123, 0), 123, 179)
    f.blit(sheet(143), x - 102, y - 32, 0, 0, 64, 64, "or")
    f.blit(sheet(143), x - 2, y + 3, 0, 0, 64, 64, "or")
    f.blit(sheet(138), x - 5 - 24, y - 30 - 60, 0, 0, 48, 32, "or")
    flares = sheet(145)
    f.blit(flares, 60 - 32, 300 - 32, 0, 0, 64, 64, "or")
    f.blit(flares, 340 - 32, 300 - 32, 64, 0, 64, 64, "or")
    f.angel(200, 520, 2)
    return f


def main(out):
    fields = [halo(), trio(), rifleman(), coat()]
    gap, back = 8, (88, 88, 96)
    img = Image.new("RGB", (len(fields) * (W + gap) + gap, H + 2 * gap), back)
    for i, fl in enumerate(fields):
        img.paste(Image.fromarray(fl.px), (gap + i * (W + gap), gap))
    img.save(out, format="PNG", optimize=False, compress_level=9)


if __name__ == "__main__":
    main(sys.argv[1])
