#!/usr/bin/env python3
"""Runs vexillantine-render end to end: argument errors, unwritable outputs, trace and PNG files."""

import json
import os
import shutil
import struct
import subprocess
import sys
import zlib

render, out = sys.argv[1], sys.argv[2]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(*args):
    return subprocess.run([render, *args], capture_output=True, text=True, timeout=240)


shutil.rmtree(out, ignore_errors=True)
os.makedirs(out)

for bad in (["--bpp", "16"], ["--tick-step", "16"], ["--frames"], ["--frames", "-1"],
            ["--screen", "800"], ["--screen", "0x600"], ["--start-tick", "4294967296"],
            ["--png-every", "0"], ["--png-frames", "1,x"], ["--what"]):
    r = run(*bad)
    check(r.returncode == 2, "%s: exit %d, wanted 2" % (bad, r.returncode))
    lines = r.stderr.strip().splitlines()
    check(len(lines) == 1, "%s: wanted one line on stderr, got %r" % (bad, r.stderr))

blocker = os.path.join(out, "a-file")
open(blocker, "w").close()
for args in (["--trace", os.path.join(blocker, "t.jsonl")], ["--png", os.path.join(blocker, "d")]):
    r = run("--frames", "2", *args)
    check(r.returncode == 1, "%s: exit %d, wanted 1" % (args, r.returncode))
    check(r.stderr.strip() != "", "%s: no error message" % args)

# A short run across a tick wrap, with a trace and two PNGs.
trace = os.path.join(out, "trace.jsonl")
frames = os.path.join(out, "frames")
start = 4294967295 - 40
r = run("--screen", "640x480", "--frames", "6", "--start-tick", str(start), "--tick-step", "20",
        "--trace", trace, "--png", frames, "--png-frames", "2,5")
check(r.returncode == 0, "run failed: %d %s" % (r.returncode, r.stderr))
if r.returncode == 0:
    with open(trace) as f:
        lines = [json.loads(line) for line in f]
    check([l["frame"] for l in lines] == list(range(7)), "frames 0..6 in order")
    check([l["tick"] for l in lines] == [(start + 20 * k) % 2**32 for k in range(7)], "ticks wrap")
    check(lines[0]["globals"]["PlayfieldWidth"] == 400 and lines[0]["globals"]["PlayfieldHeight"] == 480,
          "playfield clamped at 640x480")
    check(lines[0]["bullets"][-1]["slot"] == 119, "backdrop mover in bullet slot 119")
    check(len(lines[0]["streaks"]) == 15, "fifteen streaks")
    check([l["globals"]["FrameParity"] for l in lines] == [0, 1, 0, 1, 0, 1, 0], "one frame per paint")
    check(sorted(os.listdir(frames)) == ["frame-000002.png", "frame-000005.png"], "PNG names")
    for name in os.listdir(frames):
        data = open(os.path.join(frames, name), "rb").read()
        check(data[:8] == b"\x89PNG\r\n\x1a\n", name + ": signature")
        width, height = struct.unpack(">II", data[16:24])
        check((width, height) == (640, 480), name + ": whole screen size")
        pos, idat = 8, b""
        while pos < len(data):
            length, kind = struct.unpack(">I4s", data[pos:pos + 8])
            idat += data[pos + 8:pos + 8 + length] if kind == b"IDAT" else b""
            pos += 12 + length
        raw = zlib.decompress(idat)
        check(len(raw) == height * (1 + 3 * width), name + ": decompressed size")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("renderer end to end: ok")
