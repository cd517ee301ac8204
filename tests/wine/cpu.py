#!/usr/bin/env python3
"""Measures the Windows screen saver's share of one core under Wine beside the Linux saver's, in
the same seconds: each program on an Xvfb of its own (1024 x 768 unless --screen), each Windows
program in a Wine prefix of its own. Counted for a Windows program: every process of its prefix
(the program, wineserver, Wine's desktop and services); for all: the X server. A measurement, not a
test.

    cpu.py --linux build/bin/vexillantine --scr build/win64/vexillantine.scr [--scr OTHER.scr ...]
           [--floor build/win64/vexillantine-present-floor.exe]
           [--linux-floor build/bin/vexillantine-present-floor]
           [--seconds 60] [--runs 3] [--screen WxH] [--detail]

--floor is the Windows saver's presentation alone under Wine, --linux-floor the Linux programs'.
Every run starts all the programs at once and measures them over the same stretch; the figures are
the medians over the runs. With --linux, each Windows program's own process and wineserver
together are also given as a multiple of the Linux saver's process. --detail also lists each Wine
process's share.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, HERE)
import e2e  # noqa: E402
from winetest import Session  # noqa: E402


def cpu_ticks(pid):
    # Fields after the command name: state is the first, utime and stime the 12th and 13th.
    try:
        fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    except OSError:
        return 0
    return int(fields[11]) + int(fields[12])


def process_name(pid):
    try:
        cmdline = open(f"/proc/{pid}/cmdline", "rb").read().split(b"\0")[0].decode(errors="replace")
    except OSError:
        return "?"
    return os.path.basename(cmdline.replace("\\", "/")) or "?"


def prefix_processes(prefix):
    """Every process started with WINEPREFIX=prefix: Wine's server and all its clients."""
    wanted = f"WINEPREFIX={prefix}".encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            environ = open(f"/proc/{entry}/environ", "rb").read().split(b"\0")
        except OSError:
            continue
        if wanted in environ:
            found.append(int(entry))
    return found


class WineSaver:
    """A Windows program (a .scr with "/s") in its own prefix on its own X server."""

    def __init__(self, server, program, prefix, *args):
        self.server, self.prefix = server, prefix
        self.env = dict(server.env, WINEPREFIX=prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        self.process = subprocess.Popen(["wine", program, *args], env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        server.wait_for_window(f"^{e2e.WINDOW_TITLE}$", timeout=60)
        e2e.wait_for_frames(server, timeout=30)

    def pids(self):
        return prefix_processes(self.prefix)

    def stop(self):
        self.server.run("xdotool", "key", "a", check_status=False)
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        subprocess.run(["wineserver", "-k"], env=self.env, check=False, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env, check=False, timeout=60)


class LinuxSaver:
    def __init__(self, server, path, *args):
        self.server = server
        self.saver = e2e.Saver(server, path, *args)
        server.wait_for_window(f"^{e2e.WINDOW_TITLE}$")
        e2e.wait_for_frames(server)

    def pids(self):
        return [self.saver.process.pid]

    def stop(self):
        self.server.run("xdotool", "key", "a", check_status=False)
        try:
            self.saver.wait_exit(5)
        finally:
            self.saver.stop()


def measure(programs, prefixes, seconds, size):
    """One run: per program, (its share, the X server's share, {process name: share})."""
    servers, started = [], []
    try:
        for kind, path in programs:
            server = e2e.XServer(*size)
            servers.append(server)
            if kind == "scr":
                started.append(WineSaver(server, path, prefixes[len(started)], "/s"))
            elif kind == "floor":
                started.append(WineSaver(server, path, prefixes[len(started)]))
            elif kind == "linux":
                started.append(LinuxSaver(server, path, "/s"))
            else:
                started.append(LinuxSaver(server, path))
        time.sleep(2.0)  # past the start-up work
        pids = [p.pids() for p in started]
        w0 = time.monotonic()
        t0 = [{pid: cpu_ticks(pid) for pid in ps} for ps in pids]
        x0 = [cpu_ticks(s.process.pid) for s in servers]
        time.sleep(seconds)
        t1 = [{pid: cpu_ticks(pid) for pid in ps} for ps in pids]
        x1 = [cpu_ticks(s.process.pid) for s in servers]
        wall = time.monotonic() - w0
        hz = os.sysconf("SC_CLK_TCK")
        share = lambda a, b: 100.0 * (b - a) / hz / wall  # noqa: E731
        results = []
        for i, ps in enumerate(pids):
            detail = {}
            for pid in ps:
                name = process_name(pid)
                detail[name] = detail.get(name, 0.0) + share(t0[i][pid], t1[i][pid])
            results.append((sum(detail.values()), share(x0[i], x1[i]), detail))
        return results
    finally:
        for p in started:
            try:
                p.stop()
            except e2e.Failure:
                pass
        for server in servers:
            server.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--linux", help="the Linux saver, measured beside the .scr files")
    ap.add_argument("--scr", action="append", default=[])
    ap.add_argument("--floor", action="append", default=[],
                    help="the Windows saver's presentation alone (vexillantine-present-floor.exe)")
    ap.add_argument("--linux-floor", action="append", default=[],
                    help="the Linux programs' presentation alone (vexillantine-present-floor)")
    ap.add_argument("--seconds", type=float, default=60.0)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--screen", default=f"{e2e.WIDTH}x{e2e.HEIGHT}")
    ap.add_argument("--detail", action="store_true")
    args = ap.parse_args()
    size = tuple(int(v) for v in args.screen.split("x"))
    if not args.scr and not args.floor:
        ap.error("nothing to run under Wine: give --scr or --floor")
    # The Windows programs first: they take the prefixes in order.
    programs = [("scr", os.path.abspath(s)) for s in args.scr]
    programs += [("floor", os.path.abspath(f)) for f in args.floor]
    if args.linux:
        programs.append(("linux", args.linux))
    programs += [("linux-floor", f) for f in args.linux_floor]
    wine_count = len(args.scr) + len(args.floor)

    work = tempfile.mkdtemp(prefix="vex-wine-cpu-")
    try:
        # One prefix made ready once, copied for each Windows program: each gets a wineserver of its own.
        ready = os.path.join(work, "ready")
        session = Session(prefix=ready, keep_prefix=True)
        session.ready = False
        try:
            session.start()
        finally:
            session.close()
        prefixes = []
        for i in range(wine_count):
            prefixes.append(os.path.join(work, f"prefix{i}"))
            shutil.copytree(ready, prefixes[-1], symlinks=True)

        figures = [[] for _ in programs]
        for _ in range(args.runs):
            for i, result in enumerate(measure(programs, prefixes, args.seconds, size)):
                figures[i].append(result)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print(f"{args.runs} runs of {args.seconds:.0f} s at {args.screen}, % of one core, medians "
          "(all together: each run's figure in brackets)")
    print("| program | its own process | wineserver | Wine's other processes | X server | "
          "all together |")
    print("|---|---|---|---|---|---|")
    median = lambda values: f"{statistics.median(values):.2f}"  # noqa: E731
    labels = {"scr": " under Wine", "floor": " under Wine", "linux": " /s", "linux-floor": ""}
    linux_own = None
    rows = []
    for (kind, path), runs in zip(programs, figures):
        name = os.path.basename(path)
        wine = kind in ("scr", "floor")
        own = [r[2].get(name, 0.0) if wine else r[0] for r in runs]
        server = [sum(v for n, v in r[2].items() if n.startswith("wineserver")) for r in runs]
        others = [r[0] - o - w for r, o, w in zip(runs, own, server)]
        xs = [r[1] for r in runs]
        both = [r[0] + r[1] for r in runs]
        if kind == "linux":
            linux_own = statistics.median(own)
        wine_cells = f"{median(server)} | {median(others)}" if wine else "– | –"
        print(f"| `{os.path.relpath(path)}`{labels[kind]} | {median(own)} | {wine_cells} | "
              f"{median(xs)} | {median(both)} ({', '.join(f'{v:.2f}' for v in both)}) |")
        if wine:
            rows.append((path, [o + w for o, w in zip(own, server)], runs))
    for path, own_and_server, _ in rows:
        line = f"{os.path.relpath(path)}: its process and wineserver {median(own_and_server)}"
        if linux_own:
            line += f", {statistics.median(own_and_server) / linux_own:.2f} times the Linux saver"
        print(line)
    if args.detail:
        for path, _, runs in rows:
            names = sorted({n for r in runs for n in r[2]})
            parts = [f"{n} {statistics.median([r[2].get(n, 0.0) for r in runs]):.2f}"
                     for n in names]
            print(f"{os.path.relpath(path)}: " + ", ".join(parts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
