#!/usr/bin/env python3
"""The Windows screen saver under Wine and Xvfb, as the system's screen-saver machinery starts it.

usage: saver_test.py [--shots DIR] SCR [SCR...]

For each .scr: "/p 123" exits at once; "/s" shows the centred playfield and nothing outside it; a
second "/s" exits while the first runs; a key press ends the first with code 0; "/c" shows the
information dialog, whose Staff button opens the staff dialog, and Escape closes both."""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from winetest import SCREEN_H, SCREEN_W, Session  # noqa: E402

SAVER_TITLE = "Vexillantine00"
INFO_TITLE = "Vexillantine Ver_1.21"
STAFF_TITLE = "Vexillantine スタッフ"

# The playfield on a 1024 x 768 screen: 400 x 600, centred.
FIELD = (SCREEN_W // 2 - 200, SCREEN_H // 2 - 300, SCREEN_W // 2 + 200, SCREEN_H // 2 + 300)


class Results:
    def __init__(self):
        self.passed = 0
        self.failed = []

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
            print(f"[ PASS ] {name}", flush=True)
        else:
            self.failed.append(name)
            print(f"[ FAIL ] {name} {detail}", flush=True)
        return ok


def exit_code(proc, timeout):
    try:
        return proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return None


def playfield_shown(session, attempts=30, field=FIELD):
    """Waits for a frame: something lit inside the playfield, everything outside it black."""
    last = None
    for _ in range(attempts):
        shot = session.screenshot()
        left, top, right, bottom = field
        inside = shot.count_lit(left, top, right, bottom)
        outside = shot.count_lit(0, 0, shot.width, shot.height) - inside
        last = (shot, inside, outside)
        if inside > 500 and outside == 0:
            return True, last
        time.sleep(0.3)
    return False, last


def lit_box(shot, margin=12):
    """The screenshot cut down to what is drawn on the black screen (the dialogs), with a margin."""
    xs = [i % shot.width for i, p in enumerate(shot.pixels) if p]
    ys = [i // shot.width for i, p in enumerate(shot.pixels) if p]
    if not xs:
        return shot
    return shot.crop(max(0, min(xs) - margin), max(0, min(ys) - margin),
                     min(shot.width, max(xs) + 1 + margin), min(shot.height, max(ys) + 1 + margin))


def check_window(session, tag, results):
    """What Wine tells the X server about the window: top-most, no taskbar button, the class
    icon, and the whole screen."""
    wid = session.find_window(SAVER_TITLE)[0]
    props = subprocess.run(["xprop", "-id", wid], env=session.env, stdout=subprocess.PIPE,
                           timeout=30).stdout.decode(errors="replace")
    info = subprocess.run(["xwininfo", "-id", wid], env=session.env, stdout=subprocess.PIPE,
                          timeout=30).stdout.decode(errors="replace")
    state = next((l for l in props.splitlines() if l.startswith("_NET_WM_STATE(")), "")
    results.check(f"{tag}: the window is top-most with no taskbar button",
                  "_NET_WM_STATE_ABOVE" in state and "_NET_WM_STATE_SKIP_TASKBAR" in state, state)
    results.check(f"{tag}: the window carries the class icon", "_NET_WM_ICON(CARDINAL)" in props)
    geometry = {k.strip(): v.strip() for k, v in
                (l.split(":", 1) for l in info.splitlines() if ":" in l)}
    results.check(f"{tag}: the window covers the screen",
                  (geometry.get("Absolute upper-left X"), geometry.get("Absolute upper-left Y"),
                   geometry.get("Width"), geometry.get("Height")) ==
                  ("0", "0", str(SCREEN_W), str(SCREEN_H)), str(geometry.get("Width")))


def test_saver(session, scr, tag, results, shots):
    r = session.run(scr, "/p 123", timeout=60)
    results.check(f"{tag}: '/p 123' exits at once with 0", r.returncode == 0, f"code {r.returncode}")
    results.check(f"{tag}: '/p 123' shows no window", not session.find_window(SAVER_TITLE))

    first = session.launch(scr, "/s")
    try:
        appeared = session.wait_window(SAVER_TITLE, timeout=45)
        results.check(f"{tag}: '/s' opens the saver window", appeared)
        if appeared:
            check_window(session, tag, results)
        ok, (shot, inside, outside) = playfield_shown(session)
        results.check(f"{tag}: '/s' shows the centred playfield, black around it", ok,
                      f"(lit inside {inside}, lit outside {outside})")
        if shots:
            time.sleep(8)  # a little way into the round, for a livelier picture
            session.screenshot().write_png(os.path.join(shots, f"saver-{tag}.png"))

        second = session.launch(scr, "/s")
        code = exit_code(second, 45)
        results.check(f"{tag}: a second '/s' exits with 0 while the first runs",
                      code == 0 and first.poll() is None, f"code {code}")

        session.key("space")
        code = exit_code(first, 30)
        results.check(f"{tag}: a key press ends the saver with 0", code == 0, f"code {code}")
        results.check(f"{tag}: the saver window is gone",
                      session.wait_window(SAVER_TITLE, present=False, timeout=10))
    finally:
        if first.poll() is None:
            first.kill()
            first.wait()


def test_input_ends(session, scr, tag, results, what, action, command_line="/s"):
    proc = session.launch(scr, command_line)
    try:
        if not session.wait_window(SAVER_TITLE, timeout=45):
            results.check(f"{tag}: {what} ends the saver", False, "(no window)")
            return
        ok, _ = playfield_shown(session)
        alive = proc.poll() is None
        started = time.monotonic()
        action()
        code = exit_code(proc, 30)
        # From the input helper's start to the end of the Windows process (Wine's own teardown
        # included): the saver itself never sleeps once the closing message has come.
        elapsed = (time.monotonic() - started) * 1000
        results.check(f"{tag}: {what} ends the saver with 0 ({elapsed:.0f} ms to the exit)",
                      ok and alive and code == 0,
                      f"(frames {ok}, running before {alive}, code {code})")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def test_command_lines(session, scr, results):
    """The whole command line is compared, ignoring case: "/S" runs the saver, "/c:123" nothing."""
    r = session.run(scr, "/c:123", timeout=60)
    results.check("'/c:123' exits at once with 0, showing nothing",
                  r.returncode == 0 and not session.find_window(INFO_TITLE), f"code {r.returncode}")
    test_input_ends(session, scr, "'/S'", results, "a key press", lambda: session.key("space"),
                    command_line="/S")


def test_pacing(session, scr, tag, results):
    """The saver's clock and loop: about 59 frames a second, never above, and no busy waiting."""
    exe = os.path.join(os.path.dirname(os.path.abspath(scr)), "vexillantine-pacing.exe")
    if not os.path.exists(exe):
        results.check(f"{tag}: {exe} exists", False)
        return
    r = session.run(exe, timeout=60)
    fields = r.stdout.decode(errors="replace").split()
    try:
        frames, wall, cpu = int(fields[1]), int(fields[3]), float(fields[5])
        late = int(fields[7])
    except (IndexError, ValueError):
        results.check(f"{tag}: the pacing check runs", False, repr(r.stdout))
        return
    # Frames at least 17 ms apart: at most wall / 17 + 1. A 15.6 ms system tick would give about
    # 32 a second (96 in three seconds); a 1 ms clock about 59.
    results.check(f"{tag}: frames are paced by a 1 ms clock ({frames} in {wall} ms)",
                  120 <= frames <= wall // 17 + 1)
    results.check(f"{tag}: the loop sleeps between frames ({cpu:.0f} ms of processor time)",
                  cpu < 0.5 * wall)
    # Frames that overrun the frame time leave the loop no sleep: a message posted during one must
    # still be handled before the next frame.
    results.check(f"{tag}: a message waits for no frame behind a slow one ({late} ran first)",
                  late == 0)


def test_small_screens(session, scr, results):
    """The playfield is at most 400 x 600 and never larger than the screen, centred."""
    for w, h in ((640, 480), (320, 240)):
        session.switch_screen(w, h)
        fw, fh = min(400, w), min(600, h)
        field = (w // 2 - fw // 2, h // 2 - fh // 2, w // 2 - fw // 2 + fw, h // 2 - fh // 2 + fh)
        proc = session.launch(scr, "/s")
        try:
            appeared = session.wait_window(SAVER_TITLE, timeout=45)
            ok, (_, inside, outside) = playfield_shown(session, field=field)
            results.check(f"{w}x{h}: the playfield is {fw} x {fh} at ({field[0]}, {field[1]})",
                          appeared and ok, f"(lit inside {inside}, lit outside {outside})")
            session.key("space")
            code = exit_code(proc, 30)
            results.check(f"{w}x{h}: a key press ends the saver with 0", code == 0, f"code {code}")
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()


def close_box_is_a_cross(session, title):
    """Whether the dialog's close box shows a cross: the glyph (the darkest pixels at the right end
    of the caption) mirrors onto itself. Without the symbol font Wine draws its caption glyphs with,
    the box shows the letter "r", which does not."""
    found = session.find_window(title)
    if not found:
        return False, "no window"
    words = session.xdotool("getwindowgeometry", found[0])
    x, y = (int(v) for v in words[words.index("Position:") + 1].split(","))
    w, h = (int(v) for v in words[words.index("Geometry:") + 1].split("x"))
    shot = session.screenshot()
    left, top = x + w - 32, y
    box = shot.crop(left, top, x + w, y + 24)
    dark = {(i % box.width, i // box.width) for i, p in enumerate(box.pixels)
            if ((p >> 16) & 255) < 64 and ((p >> 8) & 255) < 64 and (p & 255) < 64}
    if len(dark) < 8:
        return False, f"{len(dark)} dark pixels"
    xs = [p[0] for p in dark]
    mirror = min(xs) + max(xs)
    matched = sum(1 for (px, py) in dark if (mirror - px, py) in dark)
    return matched >= 0.9 * len(dark), f"{matched} of {len(dark)} glyph pixels mirror"


def test_dialogs(session, scr, tag, results, shots, command_line):
    label = repr(command_line)
    proc = session.launch(scr, *([command_line] if command_line else []))
    try:
        shown = session.wait_window(INFO_TITLE, timeout=45)
        results.check(f"{tag}: {label} shows the information dialog", shown)
        if not shown:
            return
        time.sleep(0.5)
        if shots:
            lit_box(session.screenshot()).write_png(os.path.join(shots, f"dialog-{tag}.png"))
        cross, detail = close_box_is_a_cross(session, INFO_TITLE)
        results.check(f"{tag}: the close box shows a cross", cross, f"({detail})")
        # Tab moves from the default "→ EXIT" button to "Staff"; space presses it.
        session.key("Tab", "space")
        staff = session.wait_window(STAFF_TITLE, timeout=20)
        results.check(f"{tag}: 'Staff' opens the staff dialog", staff)
        if staff:
            time.sleep(0.5)
            if shots:
                lit_box(session.screenshot()).write_png(os.path.join(shots, f"staff-{tag}.png"))
            session.key("Escape")
            closed = session.wait_window(STAFF_TITLE, present=False, timeout=20)
            results.check(f"{tag}: Escape closes the staff dialog and returns to the first",
                          closed and bool(session.find_window(INFO_TITLE)))
        session.key("Escape")
        code = exit_code(proc, 30)
        results.check(f"{tag}: Escape closes the information dialog, exit code 0", code == 0,
                      f"code {code}")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--shots", help="folder for the screenshots")
    ap.add_argument("scr", nargs="+")
    args = ap.parse_args()
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)

    results = Results()
    session = Session()
    t0 = time.monotonic()
    try:
        session.start()
        for scr in args.scr:
            tag = os.path.basename(os.path.dirname(os.path.abspath(scr))) or "scr"
            if not os.path.exists(scr):
                results.check(f"{tag}: {scr} exists", False)
                continue
            test_saver(session, scr, tag, results, args.shots)
            test_pacing(session, scr, tag, results)
            test_dialogs(session, scr, tag, results, args.shots, "/c")
        # The window appears under the pointer: that first move never ends the saver, a real one does.
        session.xdotool("mousemove", "500", "400")
        test_input_ends(session, args.scr[0], "input", results, "a mouse move",
                        lambda: session.xdotool("mousemove", "560", "430"))
        test_input_ends(session, args.scr[0], "input", results, "a mouse click",
                        lambda: session.xdotool("click", "1"))
        for button, name in (("8", "X1"), ("9", "X2")):
            for scr in args.scr:
                tag = os.path.basename(os.path.dirname(os.path.abspath(scr))) or "scr"
                test_input_ends(session, scr, tag, results, f"the {name} side button",
                                lambda b=button: session.xdotool("click", b))
        test_input_ends(session, args.scr[0], "input", results, "Alt+F4 (a system key)",
                        lambda: session.key("alt+F4"))
        # The empty command line is the other way the system asks for the settings.
        test_dialogs(session, args.scr[0], "empty", results, None, "")
        test_command_lines(session, args.scr[0], results)
        test_small_screens(session, args.scr[0], results)
    finally:
        session.close()
    print(f"wine saver tests took {time.monotonic() - t0:.0f} s")
    print(f"wine: {results.passed} passed, {len(results.failed)} failed")
    return 1 if results.failed else 0


if __name__ == "__main__":
    sys.exit(main())
