#!/usr/bin/env python3
"""The saver in hostile surroundings that the end-to-end suite does not set up: its server killed,
stopped, or with its clock an hour off, broken fonts and locales, no runtime directory, ten savers
at once, a long run. Prints one line per case with what happened; docs/reliability.md has the
table. The suite's own cases (tests/e2e/e2e.py, hack_e2e.py, the renderer's) cover the rest.

    hostile.py --saver build/bin/vexillantine [--minutes 20] [CASE...]   all but long_run by default
"""

import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

import e2e
from e2e import Failure, Saver, XServer, check, start_saver


def ends_on_a_key(server, s, why):
    server.xdotool("key", "a")
    code = s.wait_exit(2.0)
    check(code == 0, f"exit code {code} after a key ({why})")
    return code


def case_killed_server(saver):
    server = XServer()
    s = start_saver(server, saver)
    server.process.kill()
    server.process.wait()
    started = time.monotonic()
    code = s.wait_exit(3.0)
    took = time.monotonic() - started
    return f"ends {took * 1000:.0f} ms after the server, status {code}: {s.output()!r}"


def case_stopped_and_continued_server(saver):
    server = XServer()
    try:
        s = start_saver(server, saver)
        server.process.send_signal(signal.SIGSTOP)
        time.sleep(3)
        check(s.running(), "ended while the server was stopped")
        server.process.send_signal(signal.SIGCONT)
        time.sleep(0.5)
        check(e2e.animates(server), "the picture does not move once the server goes on")
        ends_on_a_key(server, s, "after the stop")
        return "waits while the server is stopped 3 s, animates again, a key ends it with 0"
    finally:
        server.close()


def case_server_clock_an_hour_off(saver):
    # The server in a time namespace of its own: its monotonic clock an hour ahead of ours.
    server = XServer(under=["unshare", "--time", "--monotonic", "3600", "--fork"])
    try:
        s = start_saver(server, saver)
        frames = sum(e2e.animates(server) for _ in range(5))
        check(frames == 5, f"the picture moved in only {frames} of 5 looks")
        ends_on_a_key(server, s, "clock an hour off")
        return "animates (5 of 5 looks), a key ends it with 0"
    finally:
        server.close()


def run_with(saver, changes, why):
    server = XServer()
    try:
        server.env = dict(server.env)
        for name, value in changes.items():
            if value is None:
                server.env.pop(name, None)
            else:
                server.env[name] = value
        s = start_saver(server, saver)
        time.sleep(0.3)
        e2e.check_playfield(server, (312, 84, 712, 684))
        ends_on_a_key(server, s, why)
        said = s.output()
        return "runs and draws, a key ends it with 0" + (f"; said {said!r}" if said else "")
    finally:
        server.close()


def case_broken_font_configuration(saver):
    return run_with(saver, {"FONTCONFIG_FILE": "/nonexistent/fonts.conf"}, "no font configuration")


def case_no_fonts(saver):
    empty = tempfile.mkdtemp(prefix="vex-nofonts-")
    conf = os.path.join(empty, "fonts.conf")
    with open(conf, "w") as f:
        f.write(f"<?xml version=\"1.0\"?><fontconfig><dir>{empty}</dir>"
                f"<cachedir>{empty}</cachedir></fontconfig>\n")
    return run_with(saver, {"FONTCONFIG_FILE": conf}, "no fonts")


def case_broken_locales(saver):
    results = []
    for changes in ({"LANG": "xx_YY.UTF-8", "LC_ALL": None}, {"LC_ALL": "C"},
                    {"LC_ALL": "de_DE.ISO-8859-1"}, {"LANG": None, "LC_ALL": None}):
        results.append(f"{changes}: " + run_with(saver, changes, str(changes)))
    return "; ".join(results)


def case_no_runtime_directory(saver):
    return "; ".join(f"XDG_RUNTIME_DIR={value}: " +
                     run_with(saver, {"XDG_RUNTIME_DIR": value}, f"XDG_RUNTIME_DIR={value}")
                     for value in (None, "/nonexistent"))


def case_ten_at_once(saver):
    server = XServer()
    try:
        savers = [Saver(server, saver, "/s") for _ in range(10)]
        time.sleep(2)
        running = [s for s in savers if s.running()]
        codes = [s.process.returncode for s in savers if not s.running()]
        check(len(running) == 1, f"{len(running)} running")
        check(codes == [0] * 9, f"the others ended with {codes}")
        check(len(server.windows(f"^{e2e.WINDOW_TITLE}$")) == 1, "not one window")
        ends_on_a_key(server, running[0], "ten at once")
        return "one runs, one window; nine exit 0 at once"
    finally:
        server.close()


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS"):
                return int(line.split()[1])
    return 0


def case_long_run(saver, minutes):
    server = XServer()
    try:
        s = start_saver(server, saver)
        samples, started = [], time.monotonic()
        while time.monotonic() - started < minutes * 60:
            time.sleep(30)
            check(s.running(), f"ended after {time.monotonic() - started:.0f} s: {s.output()!r}")
            samples.append(rss_kb(s.process.pid) // 1024)
        check(e2e.animates(server), "the picture no longer moves")
        ends_on_a_key(server, s, "the long run")
        return (f"{minutes} min: resident MB every 30 s {samples}; still animating; "
                "a key ends it with 0")
    finally:
        server.close()


CASES = {name[len("case_"):]: fn for name, fn in sorted(globals().items())
         if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--saver", required=True)
    parser.add_argument("--minutes", type=float, default=20)
    parser.add_argument("cases", nargs="*")
    args = parser.parse_args()
    failed = 0
    for name in args.cases or [c for c in CASES if c != "long_run"]:
        try:
            if name == "long_run":
                result = CASES[name](args.saver, args.minutes)
            else:
                result = CASES[name](args.saver)
            print(f"ok   {name}: {result}", flush=True)
        except Failure as f:
            failed += 1
            print(f"FAIL {name}: {f}", flush=True)
        finally:
            for child in e2e.STARTED:
                child.stop()
            e2e.STARTED.clear()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
