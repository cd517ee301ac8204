#!/usr/bin/env python3
"""vexillantine-wayland beside the X11 saver, in one run on the same machine: processor use over
the same seconds (a whole cycle of the five rounds is about 205 s), the time from a closing input
or signal to the process's end, and from exec to the first frame. A measurement, not a test.

The Wayland saver runs under sway (headless, one 1280 x 720 output), the X11 saver under Xvfb at
1280 x 720, both started at once. Processor use is the saver process's own (user and system, from
/proc/PID/stat), with the display server's beside it. Exit latency: from SIGTERM sent, or from the key
tool's start (wtype, xdotool: their own start-up counts in), to the process's end, seen through a
pidfd. First frame: for the X11
saver tests/e2e/startup.py's measure (exec to the first non-black shared-image put answered by the
server, at 1024 x 768); for the Wayland saver, exec to the commit of the first frame the game drew,
read from the client library's own log (WAYLAND_DEBUG), at 1280 x 720.

    bench/wayland_beside_x11.py --wayland build/bin/vexillantine-wayland \
        --x11 build/bin/vexillantine --poke build/bin/wayland-poke [--seconds 205] [--runs 5] \
        [--wayland-before OTHER-BUILD/vexillantine-wayland]

--wayland-before runs another build of the Wayland saver too, under a sway of its own, over the
same seconds: a change's before and after in one run.
"""

import argparse
import os
import re
import select
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "platform", "wayland"))

import e2e  # noqa: E402
import startup  # noqa: E402
import wayland_e2e as wl  # noqa: E402

WIDTH, HEIGHT = 1280, 720


def cpu_ticks(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def ended_after(pid, act, from_start, timeout=3):
    """Milliseconds to the end of process pid from act()'s start (a key tool, whose own start-up
    is then counted in) or its return (a signal)."""
    fd = os.pidfd_open(pid)
    try:
        before = time.monotonic()
        act()
        sent = before if from_start else time.monotonic()
        poller = select.poll()
        poller.register(fd, select.POLLIN)
        if not poller.poll(timeout * 1000):
            raise e2e.Failure(f"{pid} still running {timeout} s later")
        return max(0.0, time.monotonic() - sent) * 1000
    finally:
        os.close(fd)


def wayland_session(user, programs):
    session = wl.Session(user, programs)
    sway = wl.Sway(session, outputs=1)
    return session, sway


def start_wayland(sway):
    saver = wl.Saver(sway)
    wl.wait_until(lambda: wl.saver_shown(sway.screenshot()), "the Wayland saver's picture")
    return saver


def cpu(user, programs, seconds, before=None):
    """The savers at once over the same seconds: (wayland, sway, x11, xvfb[, wayland before,
    its sway]) in % of one core."""
    hz = os.sysconf("SC_CLK_TCK")
    session, sway = wayland_session(user, programs)
    other = wayland_session(user, dict(programs, saver=before)) if before else None
    server = e2e.XServer(WIDTH, HEIGHT)
    try:
        wsaver = start_wayland(sway)
        xsaver = e2e.start_saver(server, programs["x11"])
        pids = [wsaver.process.pid, sway.process.pid, xsaver.process.pid, server.process.pid]
        if other:
            pids += [start_wayland(other[1]).process.pid, other[1].process.pid]
        time.sleep(1.0)  # past the start-up work
        w0 = time.monotonic()
        t0 = [cpu_ticks(p) for p in pids]
        time.sleep(seconds)
        t1 = [cpu_ticks(p) for p in pids]
        w1 = time.monotonic()
        return [100.0 * (b - a) / hz / (w1 - w0) for a, b in zip(t0, t1)]
    finally:
        for child in e2e.STARTED:
            child.stop()
        e2e.STARTED.clear()
        server.close()
        session.close()
        if other:
            other[0].close()


def latencies(user, programs, runs):
    """Per closing action, the milliseconds for each saver."""
    out = {"SIGTERM": ([], []), "key": ([], [])}
    for _ in range(runs):
        for what in out:
            session, sway = wayland_session(user, programs)
            try:
                saver = start_wayland(sway)
                act = ((lambda: saver.process.send_signal(signal.SIGTERM)) if what == "SIGTERM"
                       else sway.key)
                out[what][0].append(ended_after(saver.process.pid, act, what == "key"))
            finally:
                session.close()
            server = e2e.XServer(WIDTH, HEIGHT)
            try:
                xsaver = e2e.start_saver(server, programs["x11"])
                act = ((lambda: xsaver.process.send_signal(signal.SIGTERM)) if what == "SIGTERM"
                       else lambda: server.xdotool("key", "a"))
                out[what][1].append(ended_after(xsaver.process.pid, act, what == "key"))
            finally:
                for child in e2e.STARTED:
                    child.stop()
                e2e.STARTED.clear()
                server.close()
    return out


def wayland_first_frame(user, programs):
    """Exec to the commit of the game's first frame, from the client library's log, whose
    timestamps are the real-time clock's microseconds, wrapped at 32 bits, shown as ms.us."""
    session, sway = wayland_session(user, programs)
    try:
        started = int(time.time() * 1e6) % 2 ** 32
        process = sway.start([session.programs["saver"]], {"WAYLAND_DEBUG": "client"})
        deadline = time.monotonic() + 10
        frame_at = None
        while frame_at is None and time.monotonic() < deadline:
            time.sleep(0.05)
            log = wl.output_of(process)
            # The first frame callback asked for is the game's first frame; its commit follows.
            m = re.search(r"\[\s*(\d+)\.(\d+)\]\s+-> wl_surface@\d+\.frame\(", log)
            if m:
                frame_at = int(m[1]) * 1000 + int(m[2])
        if frame_at is None:
            raise e2e.Failure("no frame within 10 s")
        return ((frame_at - started) % 2 ** 32) / 1000.0
    finally:
        session.close()


def describe(values):
    return (f"{statistics.median(values):.1f} (" + ", ".join(f"{v:.1f}" for v in values) + ")")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--wayland", required=True)
    parser.add_argument("--x11", required=True)
    parser.add_argument("--poke", required=True)
    parser.add_argument("--seconds", type=float, default=205.0)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--wayland-before", help="another build of the Wayland saver, run beside")
    parser.add_argument("--cpu-only", action="store_true", help="no latencies or first frames")
    args = parser.parse_args()
    user = wl.User()
    programs = {"saver": os.path.abspath(args.wayland), "x11": os.path.abspath(args.x11),
                "sdl": os.path.abspath(args.x11), "poke": os.path.abspath(args.poke)}

    before = os.path.abspath(args.wayland_before) if args.wayland_before else None
    use = cpu(user, programs, args.seconds, before)
    print(f"CPU over {args.seconds:.0f} s (% of one core): vexillantine-wayland {use[0]:.2f} "
          f"(sway {use[1]:.2f}); vexillantine under Xvfb {use[2]:.2f} (Xvfb {use[3]:.2f})"
          + (f"; the other vexillantine-wayland {use[4]:.2f} (sway {use[5]:.2f})" if before
             else ""))
    if args.cpu_only:
        return 0

    for what, (wayland, x11) in latencies(user, programs, args.runs).items():
        print(f"exit after {what} (ms, median and runs): vexillantine-wayland {describe(wayland)}; "
              f"vexillantine {describe(x11)}")

    first = [wayland_first_frame(user, programs) for _ in range(args.runs)]
    with tempfile.TemporaryDirectory() as directory:
        shim = startup.build_shim(directory)
        log = os.path.join(directory, "marks")
        x11 = [startup.one_run(programs["x11"], shim, log)[0] for _ in range(args.runs)]
    print(f"exec to first frame (ms, median and runs): vexillantine-wayland {describe(first)} "
          f"at 1280 x 720; vexillantine {describe(x11)} at 1024 x 768")
    return 0


if __name__ == "__main__":
    sys.exit(main())
