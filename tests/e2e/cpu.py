#!/usr/bin/env python3
"""Measures how much of one core the running saver uses: the saver at 1024 x 768 under its own
Xvfb, its user and system time read from /proc/<pid>/stat over a stretch of seconds. A measurement,
not a test: the figure depends on the machine and on what else it is doing.

    cpu.py --saver build/bin/vexillantine [--seconds 10] [--runs 3]
"""

import argparse
import os
import sys
import time

import e2e


def cpu_ticks(pid):
    # Fields after the command name: state is the first, utime and stime the 12th and 13th.
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--saver", required=True)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    hz = os.sysconf("SC_CLK_TCK")
    figures = []
    for _ in range(args.runs):
        server = e2e.XServer()
        try:
            saver = e2e.start_saver(server, args.saver)
            time.sleep(1.0)  # past the start-up work
            t0, w0 = cpu_ticks(saver.process.pid), time.monotonic()
            time.sleep(args.seconds)
            t1, w1 = cpu_ticks(saver.process.pid), time.monotonic()
            figures.append(100.0 * (t1 - t0) / hz / (w1 - w0))
            server.xdotool("key", "a")
            saver.wait_exit(2)
        finally:
            for child in e2e.STARTED:
                child.stop()
            e2e.STARTED.clear()
            server.close()
    print("CPU use of the saver at 1024 x 768: " +
          ", ".join(f"{f:.1f} %" for f in figures) + " of one core")
    return 0


if __name__ == "__main__":
    sys.exit(main())
