#!/usr/bin/env python3
"""Measures how much of one core the running saver uses, and its X server beside it: each program
at 1024 x 768 (or --screen) under an Xvfb of its own, the user and system time of both read from
/proc/<pid>/stat over a stretch of seconds. A measurement, not a test: the figures depend on the
machine and on what else it is doing.

    cpu.py --saver build/bin/vexillantine [--against OTHER ...] [--hack HACK ...]
           [--floor FLOOR ...] [--peer NAME ...] [--seconds 10] [--runs 3] [--screen WxH]

Every run starts all the programs at once, each under an Xvfb of its own, and measures them over
the same seconds, so that what else the machine does weighs on all of them alike. A whole cycle
of the game's five rounds takes about 205 seconds. --saver and --against are builds of the saver
(run with /s); --hack, builds of vexillantine-hack, drawing on the root window; --floor, builds of
vexillantine-present-floor, the presentation path with nothing drawn; --peer, hacks of Debian's
xscreensaver-data packages by name (tools/install-deps bench), drawing on the root window. Each
program may carry options of its own after its path, in one word: --hack
"build/bin/vexillantine-hack --zoom auto" beside --hack build/bin/vexillantine-hack compares the
zoom with actual size.
"""

import argparse
import os
import shlex
import signal
import statistics
import sys
import time

import e2e

PEERS = "/usr/libexec/xscreensaver"


def cpu_ticks(pid):
    # Fields after the command name: state is the first, utime and stime the 12th and 13th.
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def start(server, kind, command):
    path, *options = shlex.split(command)
    if kind == "saver":
        program = e2e.Saver(server, path, "/s", *options)
        server.wait_for_window(f"^{e2e.WINDOW_TITLE}$")
    elif kind == "floor":
        program = e2e.Saver(server, path, *options)
        server.wait_for_window(f"^{e2e.WINDOW_TITLE}$")
    elif kind == "hack":
        program = e2e.Saver(server, path, "--root", *options)
    else:
        program = e2e.Saver(server, os.path.join(PEERS, path), "-root", *options)
    if kind != "peer":
        e2e.wait_for_frames(server)
    e2e.check(program.running(), f"{command} ended on its own")
    return program


def measure(programs, seconds, hz, size):
    """One run: (program, X server) figures of all the programs, measured together."""
    servers, started = [], []
    try:
        for kind, command in programs:
            server = e2e.XServer(*size)
            servers.append(server)
            started.append(start(server, kind, command))
        time.sleep(1.0)  # past the start-up work
        pids = [p.process.pid for p in started] + [s.process.pid for s in servers]
        w0 = time.monotonic()
        t0 = [cpu_ticks(pid) for pid in pids]
        time.sleep(seconds)
        t1 = [cpu_ticks(pid) for pid in pids]
        w1 = time.monotonic()
        for program in started:
            program.process.send_signal(signal.SIGTERM)
            program.wait_exit(2)
        shares = [100.0 * (b - a) / hz / (w1 - w0) for a, b in zip(t0, t1)]
        n = len(started)
        return list(zip(shares[:n], shares[n:]))
    finally:
        for child in e2e.STARTED:
            child.stop()
        e2e.STARTED.clear()
        for server in servers:
            server.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--saver", action="append", default=[])
    parser.add_argument("--against", action="append", default=[], help="another saver")
    parser.add_argument("--hack", action="append", default=[])
    parser.add_argument("--floor", action="append", default=[])
    parser.add_argument("--peer", action="append", default=[])
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--screen", default=f"{e2e.WIDTH}x{e2e.HEIGHT}", help="the screens' size")
    args = parser.parse_args()
    hz = os.sysconf("SC_CLK_TCK")
    programs = ([("saver", c) for c in args.saver + args.against] +
                [("hack", c) for c in args.hack] + [("floor", c) for c in args.floor] +
                [("peer", c) for c in args.peer])
    if not programs:
        parser.error("nothing to measure")
    size = tuple(int(v) for v in args.screen.split("x"))
    figures = [[] for _ in programs]
    for _ in range(args.runs):
        for i, f in enumerate(measure(programs, args.seconds, hz, size)):
            figures[i].append(f)
    print(f"% of one core at {args.screen}, {args.runs} runs of {args.seconds:g} s: "
          "program, X server, together (medians)")
    for (kind, command), fs in zip(programs, figures):
        own = statistics.median(f[0] for f in fs)
        xs = statistics.median(f[1] for f in fs)
        both = statistics.median(f[0] + f[1] for f in fs)
        runs = "; ".join(f"{a:.2f} + {b:.2f}" for a, b in fs)
        print(f"{kind} {command}: {own:.2f} | {xs:.2f} | {both:.2f}   ({runs})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
