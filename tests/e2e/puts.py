#!/usr/bin/env python3
"""Counts what a program sends the X server a frame: the rectangles the server reports changed in
its window (the damage extension, one a put) and their pixels, over a stretch of seconds at
1024 x 768 under an Xvfb of its own. A measurement, not a test.

    puts.py PROGRAM [OPTIONS...] [--seconds 5]

A saver (`/s` among its options) is watched in its window, a hack (`--root`) on the root window.
A frame's puts come within a millisecond or two of each other.
"""

import argparse
import statistics
import sys
import time

import e2e


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=5.0)
    parser.add_argument("program", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    server = e2e.XServer()
    try:
        program = e2e.Saver(server, *args.program)
        e2e.wait_for_frames(server)
        if "/s" in args.program:
            window = int(server.xdotool("search", "--name", f"^{e2e.WINDOW_TITLE}$").split()[0])
        else:
            window = int(server.run("xwininfo", "-root").split("Window id: ")[1].split()[0], 16)
        time.sleep(1.0)
        watch = e2e.DamageWatch(server, window)
        try:
            changes = watch.collect(args.seconds)
        finally:
            watch.close()
        program.stop()
    finally:
        for child in e2e.STARTED:
            child.stop()
        server.close()
    frames = []
    for change in sorted(changes):
        if not frames or change[0] - frames[-1][0][0] > 2:
            frames.append([change])
        else:
            frames[-1].append(change)
    e2e.check(frames, "nothing was put")
    rects = statistics.median(len(f) for f in frames)
    pixels = statistics.median(sum(c[3] * c[4] for c in f) for f in frames)
    print(f"{' '.join(args.program)}: {len(frames)} frames in {args.seconds:g} s, a median of "
          f"{rects:g} rectangles and {pixels:,.0f} pixels a frame")
    return 0


if __name__ == "__main__":
    sys.exit(main())
