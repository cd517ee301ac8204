#!/usr/bin/env python3
"""Measures how much of one core the running saver uses: the saver at 1024 x 768 (or --screen)
under its own Xvfb, its user and system time read from /proc/<pid>/stat over a stretch of seconds.
A measurement, not a test: the figure depends on the machine and on what else it is doing.

    cpu.py --saver build/bin/vexillantine [--against OTHER ...] [--seconds 10] [--runs 3] [--hack]
           [--screen WxH]

With --against, every run starts all the savers at once, each under an Xvfb of its own, and
measures them over the same seconds, so that what else the machine does weighs on all of them
alike. A whole cycle of the game's five rounds takes about 205 seconds. build/bin/
vexillantine-present-floor, measured the same way, is the saver's frame loop with nothing drawn.
With --hack the programs are builds of vexillantine-hack, drawing on the root window. Each program
may carry options of its own after its path, in one word: --against "build/bin/vexillantine-hack
--zoom auto" beside --saver build/bin/vexillantine-hack compares the zoom with actual size.
"""

import argparse
import os
import shlex
import signal
import statistics
import sys
import time

import e2e


def cpu_ticks(pid):
    # Fields after the command name: state is the first, utime and stime the 12th and 13th.
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def start_hack(server, command):
    path, *options = shlex.split(command)
    hack = e2e.Saver(server, path, "--root", *options)
    e2e.wait_for_frames(server)
    e2e.check(hack.running(), "the hack ended on its own")
    return hack


def start_saver(server, command):
    path, *options = shlex.split(command)
    saver = e2e.Saver(server, path, "/s", *options)
    server.wait_for_window(f"^{e2e.WINDOW_TITLE}$")
    e2e.wait_for_frames(server)
    e2e.check(saver.running(), "the saver ended on its own")
    return saver


def measure(savers, seconds, hz, hack, size):
    """One run: the figures of all the savers, measured together."""
    servers, started = [], []
    try:
        for path in savers:
            server = e2e.XServer(*size)
            servers.append(server)
            started.append(start_hack(server, path) if hack else start_saver(server, path))
        time.sleep(1.0)  # past the start-up work
        w0 = time.monotonic()
        t0 = [cpu_ticks(s.process.pid) for s in started]
        time.sleep(seconds)
        t1 = [cpu_ticks(s.process.pid) for s in started]
        w1 = time.monotonic()
        for server, saver in zip(servers, started):
            if hack:
                saver.process.send_signal(signal.SIGTERM)
            else:
                server.xdotool("key", "a")
            saver.wait_exit(2)
        return [100.0 * (b - a) / hz / (w1 - w0) for a, b in zip(t0, t1)]
    finally:
        for child in e2e.STARTED:
            child.stop()
        e2e.STARTED.clear()
        for server in servers:
            server.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--saver", required=True)
    parser.add_argument("--against", action="append", default=[])
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--hack", action="store_true", help="measure builds of the hack instead")
    parser.add_argument("--screen", default=f"{e2e.WIDTH}x{e2e.HEIGHT}", help="the screens' size")
    args = parser.parse_args()
    hz = os.sysconf("SC_CLK_TCK")
    savers = [args.saver] + args.against
    figures = [[] for _ in savers]
    for _ in range(args.runs):
        size = tuple(int(v) for v in args.screen.split("x"))
        for i, f in enumerate(measure(savers, args.seconds, hz, args.hack, size)):
            figures[i].append(f)
    for path, fs in zip(savers, figures):
        print(f"CPU use of {path} at {args.screen}: " + ", ".join(f"{f:.1f} %" for f in fs) +
              f" of one core (median {statistics.median(fs):.1f} %)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
