#!/usr/bin/env python3
"""End-to-end tests of vexillantine-wayland under real compositors: each case starts its own sway
(headless backend, no input devices, two outputs) or weston, as an ordinary user since sway refuses
to run as root, drives it with wtype and a virtual pointer (wayland-poke) and looks at grim's
screenshots.

    wayland_e2e.py --saver build/bin/vexillantine-wayland --sdl-saver build/bin/vexillantine
                   --poke build/tests/platform/wayland/wayland-poke [--shots DIR] [CASE...]
    wayland_e2e.py --list

Exits 77 (skipped, one line) when the machine cannot run the compositors: a tool missing, or no
unprivileged user to run them as.
"""

import argparse
import json
import os
import pwd
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
import e2e  # noqa: E402  (the X11 saver's suite: its leak options, its zoom pattern check)

TOOLS = ("sway", "swaymsg", "weston", "wtype", "grim", "swayidle", "swaylock", "weston-flower",
         "Xvfb", "xdotool", "convert")
SKIPPED = 77
# What "at once" means for a closing input or signal; the sanitizer build is given more.
LATENCY_MS = float(os.environ.get("VEX_E2E_LATENCY_MS", "20"))
FIRST = (0, 0, 1280, 720)         # HEADLESS-1, where the game goes
SECOND = (1280, 0, 2304, 768)     # HEADLESS-2, black
BACKGROUND = "#203040"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def saver_shown(shot, output=FIRST):
    """The saver's picture on the output: black but for a drawn playfield (the desktop behind is
    not black anywhere)."""
    field = playfield(output)
    lit = shot.lit(field)
    return 300 < lit < (field[2] - field[0]) * (field[3] - field[1]) and \
        shot.lit(output) == lit


def playfield(output):
    left, top, right, bottom = output
    w, h = right - left, bottom - top
    pw, ph = min(400, w), min(600, h)
    x, y = left + w // 2 - pw // 2, top + h // 2 - ph // 2
    return (x, y, x + pw, y + ph)


class User:
    """Who the compositors and the programs run as: this user, or nobody when this is root."""

    def __init__(self):
        self.root = os.geteuid() == 0
        if self.root:
            entry = pwd.getpwnam("nobody")
            self.uid, self.gid = entry.pw_uid, entry.pw_gid
        else:
            self.uid, self.gid = os.geteuid(), os.getegid()

    def command(self, argv, env):
        words = [f"{k}={v}" for k, v in env.items()]
        prefix = (["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--clear-groups"]
                  if self.root else [])
        return prefix + ["env", "-i", *words, *argv]

    def give(self, path):
        if self.root:
            os.chown(path, self.uid, self.gid)


class Session:
    """A directory the user can reach (the checkout may sit where it cannot), with the programs
    copied into it and a runtime directory of the user's own."""

    def __init__(self, user, programs):
        self.user = user
        self.dir = tempfile.mkdtemp(prefix="vex-wayland-")
        os.chmod(self.dir, 0o755)
        self.runtime = os.path.join(self.dir, "runtime")
        os.mkdir(self.runtime, 0o700)
        user.give(self.runtime)
        self.programs = {}
        for name, path in programs.items():
            copy = os.path.join(self.dir, os.path.basename(path))
            shutil.copy(path, copy)
            os.chmod(copy, 0o755)
            self.programs[name] = copy
        self.env = {"XDG_RUNTIME_DIR": self.runtime, "HOME": self.dir,
                    "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        self.processes = []
        for name in ("LSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = self.readable_options(os.environ[name])

    def readable_options(self, options):
        """The sanitizers' options with any suppressions file copied to where the user reads it."""
        words = []
        for word in options.split(":"):
            if word.startswith("suppressions="):
                copy = os.path.join(self.dir, "suppressions-" + str(len(words)))
                shutil.copy(word.split("=", 1)[1], copy)
                os.chmod(copy, 0o644)
                word = "suppressions=" + copy
            words.append(word)
        return ":".join(words)

    def start(self, argv, extra=None, stdin=None):
        env = dict(self.env, **(extra or {}))
        log = tempfile.TemporaryFile(dir=self.dir)
        p = subprocess.Popen(self.user.command(argv, env), stdout=log, stderr=subprocess.STDOUT,
                             stdin=stdin, start_new_session=True)
        p.log = log
        self.processes.append(p)
        return p

    def run(self, argv, extra=None, timeout=20):
        env = dict(self.env, **(extra or {}))
        return subprocess.run(self.user.command(argv, env), capture_output=True, timeout=timeout)

    def close(self):
        for p in reversed(self.processes):
            if p.poll() is None:
                p.kill()
                p.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def output_of(p):
    p.log.seek(0)
    return p.log.read().decode(errors="replace")


class Sway:
    def __init__(self, session, outputs=2, keyboard=True, first=(1280, 720)):
        self.session = session
        config = os.path.join(session.dir, "sway.config")
        with open(config, "w") as f:
            f.write("xwayland disable\n"
                    f"output * bg {BACKGROUND} solid_color\n"
                    f"output HEADLESS-1 mode {first[0]}x{first[1]} position 0 0\n"
                    f"output HEADLESS-2 mode 1024x768 position {first[0]} 0\n"
                    f"output HEADLESS-3 mode 800x600 position {first[0] + 1024} 0\n"
                    "default_border none\n")
        os.chmod(config, 0o644)
        self.process = session.start(["sway", "-c", config],
                                     {"WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
                                      "WLR_RENDERER": "pixman", "WLR_HEADLESS_OUTPUTS": "1"})
        deadline = time.monotonic() + 10
        self.socket = None
        while self.socket is None:
            check(self.process.poll() is None, f"sway did not start: {output_of(self.process)}")
            check(time.monotonic() < deadline, "sway made no sockets within 10 s")
            names = os.listdir(session.runtime)
            ipc = [n for n in names if n.startswith("sway-ipc.")]
            wl = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            if ipc and wl:
                self.socket = wl[0]
                self.ipc = os.path.join(session.runtime, ipc[0])
            else:
                time.sleep(0.05)
        self.env = {"WAYLAND_DISPLAY": self.socket, "SWAYSOCK": self.ipc}
        wait_until(lambda: self.msg("-t", "get_version").returncode == 0, "sway answering")
        for _ in range(outputs - 1):
            self.create_output()
        if keyboard:
            # The headless seat has no devices: a keyboard for the whole session, as a desktop
            # has, so that a key wtype sends finds the saver holding a keyboard already.
            self.start(["wtype", "-s", "600000"])
            wait_until(lambda: self.keyboards() > 0, "a keyboard on the seat")

    def keyboards(self):
        inputs = json.loads(self.msg("-t", "get_inputs", "-r").stdout)
        return sum(1 for i in inputs if i.get("type") == "keyboard")

    def msg(self, *args):
        return self.session.run(["swaymsg", *args], self.env)

    def command(self, *words):
        done = self.msg(*words)
        check(done.returncode == 0, f"swaymsg {' '.join(words)}: {done.stdout.decode()}")

    def create_output(self):
        count = len(self.outputs())
        self.command("create_output")
        wait_until(lambda: len(self.outputs()) > count, "a new output")

    def outputs(self):
        done = self.msg("-t", "get_outputs", "-r")
        return [o for o in json.loads(done.stdout) if o.get("active")]

    def start(self, argv, extra=None, stdin=None):
        return self.session.start(argv, dict(self.env, **(extra or {})), stdin)

    def run(self, argv, extra=None, timeout=20):
        return self.session.run(argv, dict(self.env, **(extra or {})), timeout)

    def screenshot(self):
        done = self.run(["grim", "-t", "ppm", "-"])
        check(done.returncode == 0, f"grim: {done.stderr.decode().strip()}")
        return Shot(done.stdout)

    def key(self, name="a"):
        done = self.run(["wtype", "-k", name])
        check(done.returncode == 0, f"wtype: {done.stderr.decode().strip()}")


class Shot:
    """A PPM screenshot of the whole layout."""

    def __init__(self, data):
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        check(header, "grim gave no PPM")
        self.width, self.height = int(header[1]), int(header[2])
        self.raw = data[header.end():]
        check(len(self.raw) == self.width * self.height * 3, "short screenshot")

    def region(self, rect):
        left, top, right, bottom = rect
        return b"".join(self.raw[(y * self.width + left) * 3:(y * self.width + right) * 3]
                        for y in range(top, bottom))

    def row(self, y, left, right):
        return self.raw[(y * self.width + left) * 3:(y * self.width + right) * 3]

    def lit(self, rect):
        data = self.region(rect)
        return sum(1 for i in range(0, len(data), 3) if data[i] | data[i + 1] | data[i + 2])

    def save_png(self, path, rect):
        left, top, right, bottom = rect
        w, h = right - left, bottom - top
        ppm = b"P6\n%d %d\n255\n" % (w, h) + self.region(rect)
        subprocess.run(["convert", "ppm:-", path], input=ppm, check=True)


class Poke:
    """wayland-poke: a virtual pointer, and a surface that takes the keyboard."""

    def __init__(self, sway):
        self.process = sway.start([sway.session.programs["poke"]], stdin=subprocess.PIPE)
        self.out = self.process.log
        self.expect("ready")

    def expect(self, word):
        deadline = time.monotonic() + 10
        while True:
            self.out.seek(0)
            lines = self.out.read().decode().split()
            if lines.count(word) > getattr(self, "seen_" + word, 0):
                setattr(self, "seen_" + word, lines.count(word))
                return
            check(self.process.poll() is None, f"wayland-poke ended: {lines}")
            check(time.monotonic() < deadline, f"wayland-poke did not say {word}")
            time.sleep(0.005)

    def send(self, line):
        self.process.stdin.write((line + "\n").encode())
        self.process.stdin.flush()

    def do(self, line):
        self.send(line)
        self.expect("ok")

    def quit(self):
        self.process.stdin.close()
        self.process.wait(5)


class Saver:
    def __init__(self, sway, *args, program="saver"):
        self.sway = sway
        self.process = sway.start([sway.session.programs[program], *args])
        self.pidfd = os.pidfd_open(self.process.pid)

    def output(self):
        return output_of(self.process)

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout):
        """The exit status, and when the process ended (monotonic seconds)."""
        poller = select.poll()
        poller.register(self.pidfd, select.POLLIN)
        check(poller.poll(timeout * 1000), f"still running {timeout} s later: {self.output()}")
        ended = time.monotonic()
        return self.process.wait(), ended

    def expect_game(self, shots=None, name=None):
        """The playfield on the first output animates; everything else on every output is black."""
        field = playfield(FIRST)
        wait_until(lambda: saver_shown(self.sway.screenshot()), "the saver's picture")
        shot = self.sway.screenshot()
        for rect in (FIRST, SECOND):
            outside = shot.lit(rect) - (shot.lit(field) if rect == FIRST else 0)
            check(outside == 0, f"{outside} pixels lit outside the playfield in {rect}")
        time.sleep(0.2)
        check(self.sway.screenshot().region(field) != shot.region(field), "the picture is still")
        check(self.running(), f"the saver ended: {self.output()}")
        if shots and name:
            shot.save_png(os.path.join(shots, f"{name}.png"), (0, 0, shot.width, shot.height))
        return shot

    def expect_closed_by(self, act, what):
        """Timed from when the input is with the compositor: a signal or a command to the pointer
        once sent, a key once wtype is done (whose own start-up is no part of it)."""
        act()
        sent = time.monotonic()
        status, ended = self.wait_exit(3)
        check(status == 0, f"exit status {status} after {what}: {self.output()}")
        ms = max(0.0, ended - sent) * 1000
        check(ms <= LATENCY_MS, f"ended {ms:.1f} ms after {what} (at most {LATENCY_MS:.0f})")
        return ms


def wait_until(test, what, timeout=5.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if test():
            return
        time.sleep(0.05)
    raise Failure(f"no {what} within {timeout} s")


def wait_status(process, timeout):
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        raise Failure(f"still running {timeout} s later: {output_of(process)}") from None


def expect_one_line(process_output, status, expected, *words):
    check(status == expected, f"exit status {status}, not {expected}: {process_output!r}")
    lines = process_output.strip().splitlines()
    check(len(lines) == 1, f"not one line: {process_output!r}")
    for w in words:
        check(w in lines[0], f"{lines[0]!r} does not say {w!r}")


# The cases. Each gets a session of its own and where to put screenshots.

def case_covers_every_output(session, shots):
    sway = Sway(session)
    window = sway.start(["weston-flower"])
    wait_until(lambda: sway.screenshot().lit(FIRST) > 10000, "the window drawn")
    if shots:
        before = sway.screenshot()
        before.save_png(os.path.join(shots, "two-outputs-before.png"),
                        (0, 0, before.width, before.height))
    saver = Saver(sway)
    saver.expect_game(shots, "two-outputs")
    check(window.poll() is None, "the window was closed")
    saver.expect_closed_by(sway.key, "a key")


def closing(act, what, pointer=False):
    def case(session, shots):
        sway = Sway(session)
        poke = Poke(sway) if pointer else None
        saver = Saver(sway)
        saver.expect_game()
        if poke:
            # The pointer's first report (its entry, as it appears over the surface) never ends
            # the saver.
            time.sleep(0.3)
            check(saver.running(), f"the first pointer report ended it: {saver.output()}")
        ms = saver.expect_closed_by(lambda: act(sway, saver, poke), what)
        print(f"     {what}: ended in {ms:.1f} ms")
    return case


CLOSING = {
    "closes_on_key": (lambda sway, saver, poke: sway.key("space"), "a key", False),
    "closes_on_left_button": (lambda sway, saver, poke: poke.send("press 272"), "the left button",
                              True),
    "closes_on_right_button": (lambda sway, saver, poke: poke.send("press 273"),
                               "the right button", True),
    "closes_on_side_button": (lambda sway, saver, poke: poke.send("press 275"), "a side button",
                              True),
    "closes_on_motion": (lambda sway, saver, poke: poke.send("move 30 20"), "a pointer move", True),
    # Another program's surface that takes the keyboard, on the second output.
    "closes_on_focus_loss": (lambda sway, saver, poke: poke.send("cover 1"),
                             "another surface taking the keyboard", True),
    "closes_on_sigterm": (lambda sway, saver, poke: saver.process.send_signal(signal.SIGTERM),
                          "SIGTERM", False),
    "closes_on_sigint": (lambda sway, saver, poke: saver.process.send_signal(signal.SIGINT),
                         "SIGINT", False),
    "closes_on_sighup": (lambda sway, saver, poke: saver.process.send_signal(signal.SIGHUP),
                         "SIGHUP", False),
    "closes_on_sigquit": (lambda sway, saver, poke: saver.process.send_signal(signal.SIGQUIT),
                          "SIGQUIT", False),
}


def case_gentle_runs(session, shots):
    sway = Sway(session)
    saver = Saver(sway, "--gentle")
    saver.expect_game()
    saver.expect_closed_by(sway.key, "a key")


def blocks_of(shot, field, zoom):
    """Whether every zoom x zoom block of the field is one colour."""
    left, top, right, bottom = field
    for y in range(top, bottom, zoom):
        rows = [shot.row(y + i, left, right) for i in range(zoom)]
        if any(r != rows[0] for r in rows):
            return False
        row = rows[0]
        for x in range(0, len(row), 3 * zoom):
            if row[x:x + 3] * zoom != row[x:x + 3 * zoom]:
                return False
    return True


def zoomed(size, zoom, field, pattern):
    """The playfield scaled on the first output (of the given size), black around it and on the
    second output, and moving."""
    def case(session, shots):
        sway = Sway(session, first=size)
        output = (0, 0, *size)
        second = (size[0], 0, size[0] + 1024, 768)
        saver = Saver(sway, "--zoom", zoom)
        lit_only_inside = lambda s: s.lit(field) > 2000 and s.lit(output) == s.lit(field)
        wait_until(lambda: lit_only_inside(sway.screenshot()), f"the playfield only in {field}",
                   10)
        time.sleep(0.3)
        shot = sway.screenshot()
        check(lit_only_inside(shot), f"something was drawn outside the playfield {field}")
        check(shot.lit(second) == 0, "the second output is not black")
        check(pattern(shot, field), "the playfield is not made of the zoom's blocks")
        time.sleep(0.2)
        check(sway.screenshot().region(field) != shot.region(field), "the picture is still")
        if shots:
            shot.save_png(os.path.join(shots, f"zoom-{zoom}-{size[0]}x{size[1]}.png"), output)
        saver.expect_closed_by(sway.key, "a key")
    return case


def case_devices_come_and_go(session, shots):
    sway = Sway(session, keyboard=False)
    saver = Saver(sway)
    saver.expect_game()
    # A keyboard that appears and goes without a key (wtype's own), and a pointer that does the same.
    done = sway.run(["wtype", "-s", "50"])
    check(done.returncode == 0, f"wtype: {done.stderr.decode()}")
    poke = Poke(sway)
    poke.quit()
    time.sleep(0.3)
    check(saver.running(), f"a device coming and going ended it: {saver.output()}")
    poke = Poke(sway)
    time.sleep(0.3)
    check(saver.running(), f"the new pointer's entry where the last one was ended it: "
          f"{saver.output()}")
    saver.expect_closed_by(lambda: poke.send("move 10 0"), "a move of the new pointer")


def case_makes_way_for_a_locker(session, shots):
    # Sway 1.7's locker takes every input for itself but leaves the keyboard on the saver's
    # surface; the pointer it does take, and that ends the saver, so the locker is seen.
    sway = Sway(session)
    poke = Poke(sway)
    saver = Saver(sway)
    saver.expect_game()
    sway.start(["swaylock", "--color", "884422"])
    status, _ = saver.wait_exit(3)
    check(status == 0, f"exit status {status} when the locker came: {saver.output()}")
    brown = bytes([0x88, 0x44, 0x22])
    wait_until(lambda: sway.screenshot().region(playfield(FIRST))[:3] == brown, "the locker shown")
    poke.quit()


def case_second_instance_exits_at_once(session, shots):
    sway = Sway(session)
    first = Saver(sway)
    first.expect_game()
    second = Saver(sway)
    status, _ = second.wait_exit(1)
    check(status == 0, f"the second saver's exit status is {status}: {second.output()}")
    check(first.running(), "the first saver ended")
    first.expect_game()


def case_output_added(session, shots):
    # Sway 1.7's headless outputs can be added while it runs, and given another mode, but not
    # taken away: disabling one fails in the compositor's own commit. So only the coming is tried
    # here, and the resizing below.
    sway = Sway(session, outputs=1)
    saver = Saver(sway)
    wait_until(lambda: saver_shown(sway.screenshot()), "the saver's picture")
    sway.create_output()
    saver.expect_game()
    check(len(sway.outputs()) == 2, "no second output")
    saver.expect_closed_by(sway.key, "a key")


def case_outputs_resized(session, shots):
    # The game's output made smaller: the game starts anew at the new size, the playfield in its
    # middle, nothing of the larger picture left; then the other output, which stays black.
    sway = Sway(session)
    saver = Saver(sway)
    saver.expect_game()
    sway.command("output", "HEADLESS-1", "mode", "1024x768")
    smaller = (0, 0, 1024, 768)
    wait_until(lambda: saver_shown(sway.screenshot(), smaller), "the saver at 1024 x 768")
    field = playfield(smaller)
    shot = sway.screenshot()
    check(shot.lit(SECOND) == 0, "the second output is not black")
    time.sleep(0.2)
    check(sway.screenshot().region(field) != shot.region(field), "the picture is still")
    sway.command("output", "HEADLESS-2", "mode", "800x600")
    time.sleep(0.3)
    shot = sway.screenshot()
    check(saver_shown(shot, smaller), "the picture went when the other output changed")
    check(shot.lit((1280, 0, 2080, 600)) == 0, "the resized second output is not black")
    check(saver.running(), f"the saver ended: {saver.output()}")
    saver.expect_closed_by(sway.key, "a key")


def case_swayidle_starts_it(session, shots):
    sway = Sway(session)
    idle = sway.start(["swayidle", "-w", "timeout", "2", session.programs["saver"]])
    field = playfield(FIRST)
    time.sleep(0.5)
    area = (field[2] - field[0]) * (field[3] - field[1])
    check(sway.screenshot().lit(field) == area, "the saver ran before the idle time")
    wait_until(lambda: saver_shown(sway.screenshot()), "the saver started by swayidle", 6)
    pids = [p for p in os.listdir("/proc") if p.isdigit() and exe_of(p) == session.programs["saver"]]
    check(len(pids) == 1, f"{len(pids)} savers running")
    sway.key()
    wait_until(lambda: not os.path.exists(f"/proc/{pids[0]}") or
               exe_of(pids[0]) != session.programs["saver"], "the saver's end after a key")
    check(idle.poll() is None, "swayidle ended")


def exe_of(pid):
    try:
        return os.readlink(f"/proc/{pid}/exe")
    except OSError:
        return None


def case_idle_option(session, shots):
    sway = Sway(session)
    globals_ = sway.run(["weston-info"]).stdout.decode()
    saver = Saver(sway, "--idle", "1")
    if "ext_idle_notifier_v1" not in globals_:
        status, _ = saver.wait_exit(3)
        expect_one_line(saver.output(), status, 1, "ext-idle-notify-v1", "swayidle")
        return
    field = playfield(FIRST)
    area = (field[2] - field[0]) * (field[3] - field[1])
    wait_until(lambda: saver_shown(sway.screenshot()), "the saver started on idleness", 6)
    sway.key()
    wait_until(lambda: sway.screenshot().lit(field) == area, "the saver's end after a key")
    check(saver.running(), "--idle ended with its saver")
    saver.expect_closed_by(lambda: saver.process.send_signal(signal.SIGTERM), "SIGTERM")


class Fake:
    """wayland-fake (fake_compositor.cpp): a stand-in compositor for what sway 1.7's headless
    backend cannot do: take an output away, touch the screen, report idleness. It shows nothing
    and reports each commit with the lit pixels of its buffer."""

    def __init__(self, session, *sizes):
        self.process = session.start([session.programs["fake"], *sizes], stdin=subprocess.PIPE)
        ready = lambda: [r.split()[1] for r in self.reports() if r.startswith("ready ")]  # noqa: E731
        wait_until(ready, "the stand-in compositor's socket")
        self.env = {"WAYLAND_DISPLAY": ready()[0]}
        self.session = session

    def reports(self, since=0):
        return output_of(self.process).splitlines()[since:]

    def do(self, command):
        mark = len(self.reports())
        self.process.stdin.write(command.encode() + b"\n")
        self.process.stdin.flush()
        wait_until(lambda: "ok" in self.reports(mark), f"the stand-in compositor doing {command}")
        return mark

    def commits(self, since=0, output=None, size=None):
        """(output, size, lit, stale) of each commit reported since the mark."""
        out = []
        for line in self.reports(since):
            words = line.split()
            if words[0] == "commit" and (output is None or int(words[1]) == output) and \
                    (size is None or words[2] == size):
                out.append((int(words[1]), words[2], int(words[3]), int(words[4])))
        return out

    def expect_game(self, output, size, since=0):
        """The game drawn and moving on that output, at that size, and every frame committed
        since damaged wherever it differs from what was shown before it."""
        def moving():
            lit = [c[2] for c in self.commits(since, output, size)][-5:]
            return len(lit) == 5 and min(lit) > 300 and len(set(lit)) > 1
        wait_until(moving, f"the game drawn on output {output} at {size}")
        stale = [c for c in self.commits(since) if c[3] != 0]
        check(not stale, f"{len(stale)} commits left pixels undamaged, the first: {stale[:1]}")

    def saver(self, *args):
        return self.session.start([self.session.programs["saver"], *args], self.env)


def ended_within(process, act, what):
    fd = os.pidfd_open(process.pid)
    try:
        act()
        sent = time.monotonic()
        poller = select.poll()
        poller.register(fd, select.POLLIN)
        check(poller.poll(3000), f"still running 3 s after {what}: {output_of(process)}")
        ms = (time.monotonic() - sent) * 1000
    finally:
        os.close(fd)
    status = process.wait()
    check(status == 0, f"exit status {status} after {what}: {output_of(process)}")
    check(ms <= LATENCY_MS, f"ended {ms:.1f} ms after {what} (at most {LATENCY_MS:.0f})")


def case_touch_ends_it(session, shots):
    fake = Fake(session, "1280x720", "1024x768")
    saver = fake.saver()
    fake.expect_game(0, "1280x720")
    check(any(c[2] == 0 for c in fake.commits(output=1, size="1024x768")),
          "the second output was not given black")
    ended_within(saver, lambda: fake.do("touch"), "a touch")


def case_damage_covers_every_change(session, shots):
    # Three seconds of frames, unzoomed and at one and a half, each damaged wherever it differs
    # from the one before: a compositor that redraws only the damage shows every frame whole.
    for args, size in (((), "1280x720"), (("--zoom", "auto"), "1920x1080")):
        fake = Fake(session, size)
        saver = fake.saver(*args)
        fake.expect_game(0, size)
        time.sleep(3)
        fake.expect_game(0, size)
        ended_within(saver, lambda: saver.send_signal(signal.SIGTERM), "SIGTERM")


def case_outputs_removed(session, shots):
    fake = Fake(session, "1280x720", "1024x768")
    saver = fake.saver()
    fake.expect_game(0, "1280x720")
    # The game's output goes: the game starts anew on the one that is left.
    fake.expect_game(1, "1024x768", fake.do("remove 0"))
    # The last one goes: it waits, drawing nothing, until another comes.
    # A frame already on its way when the output went may still come in; after it, nothing.
    fake.do("remove 1")

    def quiet():
        mark = len(fake.reports())
        time.sleep(0.5)
        return fake.commits(mark) == []
    wait_until(quiet, "end of the frames committed with no output", 10)
    check(saver.poll() is None, f"the saver ended with no output left: {output_of(saver)}")
    fake.expect_game(2, "800x600", fake.do("add 800x600"))
    # And the output takes another size.
    fake.expect_game(2, "1024x768", fake.do("mode 2 1024x768"))
    ended_within(saver, lambda: saver.send_signal(signal.SIGTERM), "SIGTERM")


def case_idle_fires(session, shots):
    # --idle starts the saver when the compositor reports idleness, and again after it ended.
    fake = Fake(session, "1280x720")
    idle = fake.saver("--idle", "1")
    wait_until(lambda: "client" in fake.reports(), "--idle connecting")
    time.sleep(0.3)
    check(fake.commits() == [], "a saver ran before the idle report")
    for _ in range(2):
        mark = fake.do("idle")
        fake.expect_game(0, "1280x720", mark)
        mark = fake.do("touch")
        wait_until(lambda: "gone" in fake.reports(mark), "the saver's end after a touch")
        check(idle.poll() is None, f"--idle ended with its saver: {output_of(idle)}")
    ended_within(idle, lambda: idle.send_signal(signal.SIGTERM), "SIGTERM")


def case_no_compositor(session, shots):
    saver = session.start([session.programs["saver"]], {"WAYLAND_DISPLAY": "wayland-none"})
    status = wait_status(saver, 5)
    expect_one_line(output_of(saver), status, 1, "no Wayland compositor", "wayland-none")


def start_weston(session):
    socket = "wayland-weston"
    weston = session.start(["weston", "--backend=headless-backend.so", f"--socket={socket}",
                            "--idle-time=0", "--width=800", "--height=600"])
    wait_until(lambda: os.path.exists(os.path.join(session.runtime, socket)), "weston's socket")
    time.sleep(0.3)
    check(weston.poll() is None, f"weston ended: {output_of(weston)}")
    return {"WAYLAND_DISPLAY": socket}


def case_no_layer_shell(session, shots):
    env = start_weston(session)
    saver = session.start([session.programs["saver"]], env)
    status = wait_status(saver, 5)
    expect_one_line(output_of(saver), status, 1, "layer-shell")


def case_sdl_saver_under_wayland(session, shots):
    # Wayland only: a word about the Wayland program, under sway and under weston (whose headless
    # seat has no devices at all), for the saver and the information box alike.
    sway = Sway(session)
    for env in (dict(sway.env), start_weston(session)):
        for args in (["/s"], []):
            p = session.start([session.programs["sdl"], *args], env)
            status = wait_status(p, 10)
            expect_one_line(output_of(p), status, 1, "vexillantine-wayland")
    # With an X server beside it (XWayland's place), the saver runs there.
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x600x24",
                             "-nolisten", "tcp", "-ac"], pass_fds=[write_end],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    try:
        number = os.read(read_end, 16).decode().strip()
        check(number, "Xvfb did not report its display")
        display = ":" + number
        env = dict(sway.env, DISPLAY=display)
        if "LSAN_OPTIONS" in os.environ:
            env["LSAN_OPTIONS"] = session.readable_options(
                e2e.leak_options(os.environ["LSAN_OPTIONS"]))
        p = session.start([session.programs["sdl"], "/s"], env)
        time.sleep(1.5)
        check(p.poll() is None, f"the SDL saver under XWayland ended: {output_of(p)}")
        key = subprocess.run(["xdotool", "key", "a"], env=dict(os.environ, DISPLAY=display),
                             capture_output=True, timeout=10)
        check(key.returncode == 0, f"xdotool: {key.stderr.decode()}")
        status = wait_status(p, 5)
        check(status == 0, f"exit status {status}: {output_of(p)}")
    finally:
        os.close(read_end)
        xvfb.terminate()
        xvfb.wait()


CASES = {
    "covers_every_output": case_covers_every_output,
    **{name: closing(*spec) for name, spec in CLOSING.items()},
    "gentle_runs": case_gentle_runs,
    # No whole zoom above 1 fits 1080 rows: one and a half, the game at 1280 x 720 and its
    # playfield 600 x 900 in the middle.
    "zoom_auto_on_full_hd": zoomed((1920, 1080), "auto", (660, 90, 1260, 990),
                                   e2e.one_and_a_half_blocks),
    # The game at 800 x 700, its playfield 800 x 1200 in the middle.
    "zoom_2_on_a_larger_output": zoomed((1600, 1400), "2", (400, 100, 1200, 1300),
                                        lambda shot, field: blocks_of(shot, field, 2)),
    "devices_come_and_go": case_devices_come_and_go,
    "makes_way_for_a_locker": case_makes_way_for_a_locker,
    "second_instance_exits_at_once": case_second_instance_exits_at_once,
    "output_added": case_output_added,
    "outputs_resized": case_outputs_resized,
    "swayidle_starts_it": case_swayidle_starts_it,
    "idle_option": case_idle_option,
    "touch_ends_it": case_touch_ends_it,
    "damage_covers_every_change": case_damage_covers_every_change,
    "outputs_removed": case_outputs_removed,
    "idle_fires": case_idle_fires,
    "no_compositor": case_no_compositor,
    "no_layer_shell": case_no_layer_shell,
    "sdl_saver_under_wayland": case_sdl_saver_under_wayland,
}


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--saver")
    ap.add_argument("--sdl-saver")
    ap.add_argument("--poke")
    ap.add_argument("--fake")
    ap.add_argument("--shots", help="folder for the screenshots")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("cases", nargs="*")
    args = ap.parse_args()
    if args.list:
        print("\n".join(CASES))
        return 0
    if not (args.saver and args.sdl_saver and args.poke and args.fake):
        ap.error("--saver, --sdl-saver, --poke and --fake are needed")
    missing = [t for t in TOOLS if not shutil.which(t)]
    if os.geteuid() == 0 and not shutil.which("setpriv"):
        missing.append("setpriv")
    if missing:
        print(f"SKIPPED: no {' '.join(missing)} to run the compositors with "
              "(tools/install-deps test installs them)")
        return SKIPPED
    try:
        user = User()
    except KeyError:
        print("SKIPPED: running as root, and no user 'nobody' to run the compositors as")
        return SKIPPED
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    programs = {"saver": os.path.abspath(args.saver), "sdl": os.path.abspath(args.sdl_saver),
                "poke": os.path.abspath(args.poke), "fake": os.path.abspath(args.fake)}
    failed = 0
    for name in args.cases or CASES:
        session = Session(user, programs)
        try:
            CASES[name](session, args.shots)
            print(f"ok   {name}")
        except Failure as f:
            failed += 1
            print(f"FAIL {name}: {f}")
            for p in session.processes:
                said = output_of(p).strip()
                if said:
                    print(f"     {p.args[-1]} said: {said[-2000:]}")
        finally:
            session.close()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
