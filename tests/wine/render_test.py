#!/usr/bin/env python3
"""The headless renderer on the real GDI (under Wine) against the native one, on the same scripted
runs: the traces must be equal line for line; the frames are compared and their differences
reported (text and a few primitives are drawn differently, see docs/windows/conformance.md).

usage: render_test.py NATIVE_RENDER WINDOWS_RENDER... [--report FILE.md] [--figures DIR]"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from winetest import Image, Session  # noqa: E402

# Scripted runs: screen, frames, start tick, tick step, bits per pixel, frames to compare.
RUNS = [
    ("1024x768", 3000, 1000, 17, 32, 500),
    ("640x480", 3000, 4294960000, 23, 32, 500),  # the tick count wraps during the run
    ("800x600", 1500, 77777, 40, 8, 500),        # a palette display
]


def decode_png(path):
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, width, height, ctype = 8, b"", 0, 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            width, height, depth, ctype = struct.unpack(">IIBB", body[:10])
            if depth != 8 or ctype not in (2, 6):
                raise ValueError(f"{path}: unsupported PNG format")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = 3 if ctype == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    prev = bytearray(stride)
    pixels = []
    for y in range(height):
        ftype = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if ftype == 1:
                line[i] = (line[i] + a) & 255
            elif ftype == 2:
                line[i] = (line[i] + b) & 255
            elif ftype == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        pixels.extend((line[x * bpp] << 16) | (line[x * bpp + 1] << 8) | line[x * bpp + 2]
                      for x in range(width))
        prev = line
    return Image(width, height, pixels)


# Frames may differ where the two drawing layers are known to: text comes from another rasteriser,
# and a few primitives are not yet exact (docs/windows/conformance.md). Reported, never failed.
def frame_verdict(differing):
    if differing == 0:
        return "matches"
    return f"differs by {differing} px (allowed: text, inexact primitives)"


def render_args(run, trace, png_dir):
    screen, frames, start, step, bpp, every = run
    return ["--screen", screen, "--frames", str(frames), "--start-tick", str(start),
            "--tick-step", str(step), "--bpp", str(bpp), "--trace", trace, "--png", png_dir,
            "--png-every", str(every)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("native")
    ap.add_argument("windows", nargs="+")
    ap.add_argument("--report")
    ap.add_argument("--figures")
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="vex-render-")
    session = Session()
    passed, failed = 0, []
    table = []
    try:
        session.start()
        for k, run in enumerate(RUNS):
            label = f"{run[0]}, {run[1]} frames, start {run[2]}, step {run[3]} ms, {run[4]} bpp"
            nat = os.path.join(work, f"run{k}-native")
            os.makedirs(nat)
            subprocess.run([args.native, *render_args(run, os.path.join(nat, "trace.jsonl"), nat)],
                           check=True, stdout=subprocess.DEVNULL, timeout=600)
            native_trace = open(os.path.join(nat, "trace.jsonl")).read().splitlines()
            for exe in args.windows:
                tag = os.path.basename(os.path.dirname(os.path.abspath(exe)))
                out = os.path.join(work, f"run{k}-{tag}")
                os.makedirs(out)
                r = session.run(exe, *render_args(run, session.winpath(os.path.join(out, "trace.jsonl")),
                                                  session.winpath(out)), timeout=900)
                name = f"{tag}: {label}: trace equals the native one"
                if r.returncode != 0:
                    failed.append(name)
                    print(f"[ FAIL ] {name}: renderer exit {r.returncode}")
                    continue
                trace = open(os.path.join(out, "trace.jsonl")).read().splitlines()
                diff = next((i for i, (a, b) in enumerate(zip(native_trace, trace)) if a != b), None)
                if diff is None and len(trace) != len(native_trace):
                    diff = min(len(trace), len(native_trace))
                if diff is None:
                    passed += 1
                    print(f"[ PASS ] {name} ({len(trace)} lines)")
                else:
                    failed.append(name)
                    print(f"[ FAIL ] {name}: first difference at line {diff + 1}")
                    print("  native: " + (native_trace[diff] if diff < len(native_trace) else "(end)")[:400])
                    print("  ours:   " + (trace[diff] if diff < len(trace) else "(end)")[:400])
                frames = sorted(f for f in os.listdir(nat) if f.endswith(".png"))
                for f in frames:
                    a = decode_png(os.path.join(nat, f))
                    b = decode_png(os.path.join(out, f))
                    n = sum(1 for p, q in zip(a.pixels, b.pixels) if p != q)
                    lit = sum(1 for p in a.pixels if p)
                    table.append((label, tag, f, n, lit))
                    if args.figures and tag == "win32" and f == frames[-1]:
                        os.makedirs(args.figures, exist_ok=True)
                        diffimg = Image(a.width, a.height,
                                        [0xFF0000 if p != q else (p >> 2) & 0x3F3F3F
                                         for p, q in zip(a.pixels, b.pixels)])
                        base = os.path.join(args.figures, f"render-run{k}")
                        b.write_png(base + "-gdi.png")
                        diffimg.write_png(base + "-diff.png")
                for t in table:
                    if t[0] == label and t[1] == tag:
                        print(f"         frame {int(t[2][6:12])} {frame_verdict(t[3])}")
    finally:
        session.close()
        shutil.rmtree(work, ignore_errors=True)

    if args.report:
        lines = ["| run | build | frame | differing px | lit px (native) |", "|---|---|---|---|---|"]
        lines += [f"| {t[0]} | {t[1]} | {int(t[2][6:12])} | {t[3]} | {t[4]} |" for t in table]
        with open(args.report, "w") as f:
            f.write("\n".join(lines) + "\n")
    differ = sum(1 for t in table if t[3])
    print(f"render: {differ} of {len(table)} frames differ from the real GDI's "
          "(allowed: text, inexact primitives)")
    print(f"render: {passed} passed, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
