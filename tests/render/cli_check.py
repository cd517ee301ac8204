#!/usr/bin/env python3
"""Runs vexillantine-render end to end: argument errors, unwritable outputs, trace and PNG files."""

import json
import os
import re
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
            ["--png-every", "0"], ["--png-frames", "1,x"], ["--what"], ["--screen", "1024x"],
            ["--tick-step", "4294967296"], ["--png-frames", ","], ["--frames", "1.5"], ["--bpp"],
            ["--screen", "16384x16384", "--frames", "1"]):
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

# Options that would quietly write nothing, or one output over another, are refused before the
# run: status 2, one line, nothing made.
refused = os.path.join(out, "refused")
for bad in (["--png-frames", "5"], ["--png-every", "2"],
            ["--frames", "10", "--png", refused, "--png-frames", "3,500"],
            ["--frames", "10", "--png", refused, "--png-every", "500"],
            ["--frames", "2", "--trace", refused, "--png", refused],
            ["--frames", "2", "--trace", refused, "--png", os.path.join(out, ".", "refused")]):
    r = run(*bad)
    check(r.returncode == 2, "%s: exit %d, wanted 2" % (bad, r.returncode))
    lines = r.stderr.strip().splitlines()
    check(len(lines) == 1, "%s: wanted one line on stderr, got %r" % (bad, r.stderr))
    check(not os.path.exists(refused), "%s: left %s behind" % (bad, refused))


def partial_files(directory):
    return [n for n in os.listdir(directory) if n.endswith(".partial")]


def complete_png(path):
    data = open(path, "rb").read()
    return data[:8] == b"\x89PNG\r\n\x1a\n" and data[-12:-4] == b"\0\0\0\0IEND"


# A device is written as it is: a full one fails the run, and nothing is made beside it.
r = run("--frames", "3", "--trace", "/dev/full")
check(r.returncode == 1 and "/dev/full" in r.stderr, "/dev/full: exit %d %r" % (r.returncode, r.stderr))
check(not partial_files("/dev"), "/dev/full: a temporary file left in /dev")

# A full disk: the run fails, and what it leaves are whole files only. A small file system of our
# own where this runs as root; skipped elsewhere.
full = os.path.join(out, "full")
os.makedirs(full)
mounted = os.geteuid() == 0 and subprocess.run(
    ["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", full], capture_output=True).returncode == 0
if not mounted:
    print("full disk: skipped (cannot mount a small file system here)")
else:
    try:
        r = run("--frames", "600", "--trace", os.path.join(full, "trace.jsonl"))
        check(r.returncode == 1 and r.stderr.strip(), "full disk, trace: exit %d %r" % (r.returncode, r.stderr))
        check(os.listdir(full) == [], "full disk, trace: left %s" % os.listdir(full))
        frames_dir = os.path.join(full, "frames")
        r = run("--frames", "200", "--png", frames_dir)
        check(r.returncode == 1 and r.stderr.strip(), "full disk, PNG: exit %d %r" % (r.returncode, r.stderr))
        left = sorted(os.listdir(frames_dir))
        check(left and not partial_files(frames_dir), "full disk, PNG: left %s" % left)
        broken = [n for n in left if not complete_png(os.path.join(frames_dir, n))]
        check(not broken, "full disk, PNG: incomplete files %s" % broken)
    finally:
        subprocess.run(["umount", full])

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
    check(not partial_files(out), "a temporary file left beside the trace")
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

# The defaults: 1024x768, 600 frames from tick 1000 in steps of 17.
r = run("--trace", trace)
check(r.returncode == 0, "default run failed: %d %s" % (r.returncode, r.stderr))
if r.returncode == 0:
    with open(trace) as f:
        lines = [json.loads(line) for line in f]
    check([l["tick"] for l in lines] == [1000 + 17 * k for k in range(601)], "default frames and ticks")
    g = lines[0]["globals"]
    check((g["PlayfieldCenterX"], g["PlayfieldCenterY"], g["ShotGauge"]) == (512, 384, 20),
          "default screen 1024x768, player spawned")
    actors = {a["slot"]: a for a in lines[0]["actors"]}
    check(sorted(actors) == [0, 1, 2, 3, 4, 5], "six seeded actors")
    check((actors[1]["x"], actors[1]["y"], actors[1]["hp"]) == (512, 234, 40), "first boss post")
    check((actors[4]["behavior"], actors[4]["x"], actors[4]["y"], actors[4]["hp"]) == ("PlayerAngel", 512, 584, 100),
          "player in slot 4")
    check(actors[5]["behavior"] == "ScorePanel", "score panel in slot 5")


def written(*args):
    d = os.path.join(out, "chosen")
    shutil.rmtree(d, ignore_errors=True)
    r = run("--screen", "420x620", "--png", d, *args)
    check(r.returncode == 0, "%s: exit %d %s" % (args, r.returncode, r.stderr))
    return sorted(os.listdir(d)) if os.path.isdir(d) else []


check(written("--frames", "3") == ["frame-00000%d.png" % k for k in (1, 2, 3)], "--png alone writes every frame")
check(written("--frames", "5", "--png-every", "2") == ["frame-000002.png", "frame-000004.png"], "--png-every")
check(written("--frames", "5", "--png-every", "2", "--png-frames", "1,0") ==
      ["frame-000000.png", "frame-000001.png", "frame-000002.png", "frame-000004.png"], "--png-every with --png-frames")

# 32 bits per pixel unless asked. The depth shows only where the game asks for it (the boss
# entrance picks its colours by it, within the first round), so a whole run is compared.
pictures = {}
for name, extra in (("default", []), ("32", ["--bpp", "32"]), ("8", ["--bpp", "8"])):
    d = os.path.join(out, "bpp-" + name)
    r = run("--screen", "420x620", "--png", d, "--png-every", "25", *extra)
    check(r.returncode == 0, "bpp %s: exit %d %s" % (name, r.returncode, r.stderr))
    if r.returncode == 0:
        pictures[name] = [open(os.path.join(d, f), "rb").read() for f in sorted(os.listdir(d))]
if len(pictures) == 3:
    check(pictures["default"] == pictures["32"], "the default is 32 bits per pixel")
    check(pictures["8"] != pictures["32"], "8 bits per pixel draws differently")

# --help names every default, and a run with none of the options given does what it says.
r = run("--help")
check(r.returncode == 0 and r.stdout.startswith("usage: vexillantine-render"),
      "--help: exit %d %r" % (r.returncode, r.stdout[:80]))
said = dict(re.findall(r"^  (--[a-z-]+) .*\(default ([^)]+)\)$", r.stdout, re.M))
for option in ("--screen", "--frames", "--start-tick", "--tick-step", "--bpp", "--trace", "--png",
               "--png-every"):
    check(option in said, "--help gives no default for %s" % option)
if all(o in said for o in ("--screen", "--frames", "--start-tick", "--tick-step")):
    check(said["--bpp"] == "32", "--help: the default depth is 32, as the pictures above show")
    trace = os.path.join(out, "defaults.jsonl")
    r = run("--trace", trace)
    check(r.returncode == 0, "default run failed: %d %s" % (r.returncode, r.stderr))
    if r.returncode == 0:
        with open(trace) as f:
            lines = [json.loads(line) for line in f]
        width, height = (int(v) for v in said["--screen"].split("x"))
        start, step = int(said["--start-tick"]), int(said["--tick-step"])
        check(len(lines) == int(said["--frames"]) + 1, "default run: %d lines" % len(lines))
        check([l["tick"] for l in lines[:3]] == [start, start + step, start + 2 * step],
              "default run: ticks %s" % [l["tick"] for l in lines[:3]])
        g = lines[0]["globals"]
        check((g["PlayfieldCenterX"], g["PlayfieldCenterY"]) == (width // 2, height // 2),
              "default run: not centred on a %s screen" % said["--screen"])

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("renderer end to end: ok")
