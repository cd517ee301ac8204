#!/usr/bin/python3
"""The web page in headless Chromium, served by python3's http.server on 127.0.0.1: its canvas
after N frames equals the native renderer's picture of frame N pixel for pixel, and so does its
module's playfield through the whole cycle, sampled; gentle mode comes from the query or the
browser's reduced motion; the zoom lays the canvas out as the other hosts do and the browser
shows it scaled, nearest pixel, and a resize shows the game playing on at the new size's scale,
centred; minimized, the page paints nothing and goes on at the frames' pace once shown again; the
page plays from file://; the live loop
keeps the game's 58.8 frames a second, a key press ends it on a still page and a click starts it
again, and nothing reaches the console.

usage: browser_test.py PAGE_DIR RENDERER [--bench FILE]   (--bench: write the page's figures)
"""
import argparse
import base64
import io
import json
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import cdp  # noqa: E402

# (screen, start tick, tick step, frame): text on screen in each (score panel, banners).
EXACT = [("640x480", 5000, 23, 300), ("1024x768", 1000, 17, 120), ("399x457", 777, 19, 700)]

failures = []
passes = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    (passes if ok else failures).append(what)


def canvas_image(browser):
    url = browser.evaluate("document.getElementById('screen').toDataURL('image/png')")
    return Image.open(io.BytesIO(base64.b64decode(url.split(",", 1)[1]))).convert("RGB")


def exact_frames(browser, server, renderer, out):
    for screen, tick, step, frame in EXACT:
        browser.navigate(server.url(f"index.html?screen={screen}&tick={tick}&step={step}&frames={frame}"))
        browser.wait_for("window.vexillantine && vexillantine.state === 'held'", timeout=120)
        got = canvas_image(browser)
        subprocess.run([renderer, "--screen", screen, "--start-tick", str(tick), "--tick-step",
                        str(step), "--frames", str(frame), "--png", str(out), "--png-frames",
                        str(frame)], check=True)
        want = Image.open(out / f"frame-{frame:06d}.png").convert("RGB")
        box = ImageChops.difference(got, want).getbbox() if got.size == want.size else "size"
        check(box is None, f"{screen} tick {tick} step {step}: frame {frame} is the renderer's "
                           f"pixel for pixel" + ("" if box is None else f" (differs in {box})"))


# The whole cycle (tick 5000, 17 ms: round 0 returns at frame 10 614), sampled every 500 frames.
CYCLE_FRAMES = list(range(500, 10501, 500))


def whole_cycle(browser, server, renderer, out):
    """The page's module painting the whole cycle back to back, as the page paints it frame by
    frame, its playfield at the sampled frames against the renderer's."""
    browser.navigate(server.url("index.html?screen=1024x768&tick=5000&frames=0"))
    browser.wait_for("window.vexillantine && vexillantine.state === 'held'")
    shots = browser.evaluate("""Vexillantine().then((g) => {
        const wanted = new Set(%s), shots = {};
        const canvas = document.createElement("canvas");
        canvas.width = 1024;
        canvas.height = 768;
        const context = canvas.getContext("2d", { alpha: false });
        g._vex_start(1024, 768, 5000);
        for (let k = 1; k <= %d; ++k) {
          g._vex_paint((5000 + 17 * k) %% 0x100000000);
          if (!wanted.has(k)) continue;
          const left = g._vex_shown(0), top = g._vex_shown(1);
          const width = g._vex_shown(2) - left, height = g._vex_shown(3) - top;
          const bytes = new Uint8ClampedArray(g.HEAPU8.buffer, g._vex_pixels(), width * height * 4);
          context.fillStyle = "#000";
          context.fillRect(0, 0, 1024, 768);
          context.putImageData(new ImageData(bytes.slice(), width, height), left, top);
          shots[k] = canvas.toDataURL("image/png");
        }
        return shots; })""" % (json.dumps(CYCLE_FRAMES), CYCLE_FRAMES[-1]))
    subprocess.run([renderer, "--screen", "1024x768", "--start-tick", "5000", "--tick-step", "17",
                    "--frames", str(CYCLE_FRAMES[-1]), "--png", str(out), "--png-frames",
                    ",".join(map(str, CYCLE_FRAMES))], check=True)
    differing = []
    for k in CYCLE_FRAMES:
        got = Image.open(io.BytesIO(base64.b64decode(shots[str(k)].split(",", 1)[1]))).convert("RGB")
        want = Image.open(out / f"frame-{k:06d}.png").convert("RGB")
        if ImageChops.difference(got, want).getbbox() is not None:
            differing.append(k)
    check(not differing, f"the whole cycle, every 500th frame to {CYCLE_FRAMES[-1]}, is the "
                         f"renderer's pixel for pixel" + (f" (not {differing})" if differing else ""))


def render(renderer, out, screen, tick, frame, *extra):
    """The renderer's picture of a frame, as RGB."""
    subprocess.run([renderer, "--screen", screen, "--start-tick", str(tick), "--frames", str(frame),
                    "--png", str(out), "--png-frames", str(frame), *extra], check=True)
    return Image.open(out / f"frame-{frame:06d}.png").convert("RGB")


def differs(got, want):
    return "size" if got.size != want.size else ImageChops.difference(got, want).getbbox()


# The page's own code on a clock a thousand times fast, with animation callbacks as soon as the
# last one returns: it paints as many frames a callback as it ever does (four), thousands a second.
FAST_CLOCK = """(() => {
  const now = performance.now.bind(performance);
  performance.now = () => now() * 1000;
  window.requestAnimationFrame = (callback) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => callback(performance.now());
    channel.port2.postMessage(null);
    return 0;
  };
})();"""


def fast_page(browser, server, query):
    """The page with the query on the fast clock, held at its last frame."""
    script = browser.call("Page.addScriptToEvaluateOnNewDocument", source=FAST_CLOCK)["identifier"]
    try:
        browser.navigate(server.url(f"index.html?{query}"))
        browser.wait_for("window.vexillantine && vexillantine.state === 'held'", timeout=120)
    finally:
        browser.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script)


# The first life drain: red and cyan swap every frame, held steady in gentle mode.
DRAIN = ("1024x768", 1000, 5060)
# (query, the browser asks for reduced motion, gentle wanted)
REDUCE = [{"name": "prefers-reduced-motion", "value": "reduce"}]
GENTLE_CASES = [("gentle=1", False, True), ("", True, True), ("gentle=0", True, False),
                ("", False, False)]


def gentle(browser, server, renderer, out):
    screen, tick, frame = DRAIN
    normal = render(renderer, out, screen, tick, frame)
    steady = render(renderer, out, screen, tick, frame, "--gentle")
    check(differs(normal, steady) is not None, f"frame {frame}: the renderer's gentle picture "
                                               f"differs from its normal one")
    for option, reduce, want in GENTLE_CASES:
        browser.call("Emulation.setEmulatedMedia", features=REDUCE if reduce else [])
        fast_page(browser, server, f"screen={screen}&tick={tick}&frames={frame}&{option}")
        box = differs(canvas_image(browser), steady if want else normal)
        shown = browser.evaluate("vexillantine.gentle")
        check(box is None and shown == want,
              f"{option or 'no option'}, {'reduced' if reduce else 'full'} motion asked for: "
              f"frame {frame} is the renderer's {'gentle' if want else 'normal'} picture"
              + ("" if box is None else f" (differs in {box})") + ("" if shown == want else
                                                                  f" (gentle reported {shown})"))
    # Without the option the page follows the setting as it changes.
    followed = []
    for features, want in ((REDUCE, "true"), ([], "false")):
        browser.call("Emulation.setEmulatedMedia", features=features)
        try:
            followed.append(browser.wait_for(f"vexillantine.gentle === {want}", timeout=5))
        except TimeoutError:
            followed.append(False)
    check(all(followed), "without the option gentle follows the browser's setting as it changes")


# In a 1024x768 page: (query, display pixels a CSS pixel, the canvas's pixels, where the browser
# shows it in CSS pixels: left, top, width, height).
ZOOM_CASES = [("", 1, (1024, 768), (0, 0, 1024, 768)),
              ("zoom=2", 1, (512, 384), (0, 0, 1024, 768)),
              ("zoom=3", 1, (341, 256), (0, 0, 1023, 768)),
              ("zoom=many", 1, (1024, 768), (0, 0, 1024, 768)),
              ("screen=1920x1080", 1, (1280, 720), (-448, -156, 1920, 1080)),
              ("screen=3840x2160&zoom=auto", 1, (1280, 720), (-1408, -696, 3840, 2160)),
              ("screen=3840x2160&zoom=1", 1, (3840, 2160), (-1408, -696, 3840, 2160)),
              ("zoom=1", 2, (2048, 1536), (0, 0, 1024, 768)),
              ("", 2, (1024, 768), (0, 0, 1024, 768))]
SHOWN = """(() => { const c = document.getElementById("screen"), r = c.getBoundingClientRect();
  return [[c.width, c.height], [r.left, r.top, r.width, r.height]]; })()"""


def screenshot(browser):
    browser.evaluate("document.getElementById('full').style.display = 'none'")
    data = browser.call("Page.captureScreenshot", format="png")["data"]
    return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")


def scaled(image, columns, rows):
    """The image with game column or row g shown at columns[g] and rows[g] (lists of lists)."""
    width, height = sum(map(len, columns)), sum(map(len, rows))
    out = Image.new("RGB", (width, height))
    source, target = image.load(), out.load()
    for gy, ys in enumerate(rows):
        for gx, xs in enumerate(columns):
            for y in ys:
                for x in xs:
                    target[x, y] = source[gx, gy]
    return out


def viewport(browser, width, height, ratio=1):
    browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                 deviceScaleFactor=ratio, mobile=False)


def with_viewports(test):
    """The test, the page's size back to the window's after it."""
    def run(browser, *args):
        try:
            test(browser, *args)
        finally:
            browser.call("Emulation.clearDeviceMetricsOverride")
    return run


def one_and_a_half(shot, frame, at=(0, 0)):
    """The screenshot against the frame at one and a half, at `at` on a black page: blocks of two
    game pixels become three, one of them shown twice, which one is the browser's. The names of the
    ways that match, and the differences of each."""
    patterns = {}
    for name, block in (("first", [[0, 1], [2]]), ("second", [[0], [1, 2]])):
        columns = [[3 * (g // 2) + d for d in block[g % 2]] for g in range(frame.width)]
        rows = [[3 * (g // 2) + d for d in block[g % 2]] for g in range(frame.height)]
        want = Image.new("RGB", shot.size)
        want.paste(scaled(frame, columns, rows), at)
        patterns[name] = differs(shot, want)
    return [name for name, box in patterns.items() if box is None], patterns


@with_viewports
def zoom(browser, server, renderer, out):
    for option, ratio, pixels, box in ZOOM_CASES:
        viewport(browser, 1024, 768, ratio)
        fast_page(browser, server, f"tick=1000&frames=1&{option}")
        got = browser.evaluate(SHOWN)
        want = [list(pixels), list(box)]
        check(got == want, f"{option or 'no option'}, devicePixelRatio {ratio}: a "
                           f"{pixels[0]}x{pixels[1]} canvas shown at {box}"
                           + ("" if got == want else f" (got {got})"))
    viewport(browser, 1024, 768)
    # What reaches the display: each game pixel a block of the same display pixels.
    fast_page(browser, server, "tick=1000&frames=120&zoom=2")
    want = render(renderer, out, "512x384", 1000, 120).resize((1024, 768), Image.NEAREST)
    box = differs(screenshot(browser), want)
    check(box is None, "zoom=2: the page on the display is the renderer's 512x384 frame 120 "
                       "doubled" + ("" if box is None else f" (differs in {box})"))
    viewport(browser, 1920, 1080)
    fast_page(browser, server, "tick=1000&frames=120")
    same, patterns = one_and_a_half(screenshot(browser), render(renderer, out, "1280x720", 1000, 120))
    check(bool(same), "auto on 1920x1080: the page on the display is the renderer's 1280x720 "
                      "frame 120 at one and a half, every block alike"
                      + (f" (its {same[0]} pixel of two doubled)" if same else f" ({patterns})"))


# (query, the page's size before and after, the canvas's pixels, where the browser shows it after,
# in CSS pixels): the game plays on in the screen it started on, shown at the new size's scale,
# its playfield centred on the page.
RESIZE_CASES = [("", (1024, 768), (1920, 1080), (1024, 768), (192, -36, 1536, 1152)),
                ("", (1024, 768), (800, 700), (1024, 768), (-112, -34, 1024, 768)),
                ("", (1920, 1080), (1024, 768), (1280, 720), (-128, 24, 1280, 720)),
                ("", (1024, 768), (3840, 2160), (1024, 768), (384, -72, 3072, 2304)),
                ("zoom=2", (1024, 768), (1920, 1080), (512, 384), (448, 156, 1024, 768)),
                ("screen=640x480", (1024, 768), (800, 600), (640, 480), (80, 60, 640, 480))]


def shown_as(browser, want, timeout=5):
    """Where the canvas is shown once the page has had the resize, or as it is at the timeout."""
    deadline = time.monotonic() + timeout
    while True:
        got = browser.evaluate(SHOWN)
        if got == want or time.monotonic() > deadline:
            return got
        time.sleep(0.05)


@with_viewports
def resize(browser, server, renderer, out):
    for option, before, after, pixels, box in RESIZE_CASES:
        viewport(browser, *before)
        fast_page(browser, server, f"tick=1000&frames=120&{option}")
        viewport(browser, *after)
        want = [list(pixels), list(box)]
        got = shown_as(browser, want)
        check(got == want, f"{option or 'no option'}, {before[0]}x{before[1]} resized to "
                           f"{after[0]}x{after[1]}: the {pixels[0]}x{pixels[1]} canvas shown at {box}"
                           + ("" if got == want else f" (got {got})"))
    # What reaches the display after 1024x768 became 1920x1080: the renderer's frame at one and a
    # half, its playfield in the middle of the page.
    viewport(browser, 1024, 768)
    fast_page(browser, server, "tick=1000&frames=120")
    viewport(browser, 1920, 1080)
    shown_as(browser, [[1024, 768], [192, -36, 1536, 1152]])
    same, patterns = one_and_a_half(screenshot(browser), render(renderer, out, "1024x768", 1000, 120),
                                    (192, -36))
    check(bool(same), "1024x768 resized to 1920x1080: the page on the display is the renderer's "
                      "1024x768 frame 120 at one and a half, centred" + ("" if same else f" ({patterns})"))
    # A live game goes on through a resize; the next start takes the new size.
    viewport(browser, 1024, 768)
    browser.navigate(server.url("index.html?tick=1000"))
    browser.wait_for("window.vexillantine && vexillantine.state === 'playing' && vexillantine.frame > 20")
    before = browser.evaluate("vexillantine.frame")
    viewport(browser, 800, 700)
    moved = shown_as(browser, [[1024, 768], [-112, -34, 1024, 768]]) == [[1024, 768], [-112, -34, 1024, 768]]
    time.sleep(0.3)
    after = browser.evaluate("[vexillantine.state, vexillantine.frame]")
    check(moved and after[0] == "playing" and after[1] > before,
          f"a game playing at 1024x768 plays on when the page becomes 800x700 (frame {before}, "
          f"then {after[1]}, {after[0]})")
    for kind in ("keyDown", "keyUp"):
        browser.call("Input.dispatchKeyEvent", type=kind, key="a", code="KeyA")
    browser.wait_for("vexillantine.state === 'ended'", timeout=5)
    for kind in ("mousePressed", "mouseReleased"):
        browser.call("Input.dispatchMouseEvent", type=kind, x=100, y=100, button="left", clickCount=1)
    browser.wait_for("vexillantine.state === 'playing'", timeout=5)
    got = browser.evaluate(SHOWN)
    check(got == [[800, 700], [0, 0, 800, 700]], f"the next start lays out an 800x700 screen ({got})")


# Animation frames asked for and not yet come, and the most there ever were (one loop paints); and
# the frame shown and the time at each change of visibility, taken before the page's own handler.
WATCH = """(() => {
  const request = window.requestAnimationFrame.bind(window);
  window.framesWaiting = 0;
  window.framesMostWaiting = 0;
  window.requestAnimationFrame = (callback) => {
    framesMostWaiting = Math.max(framesMostWaiting, ++framesWaiting);
    return request((time) => { --framesWaiting; callback(time); });
  };
  window.visibility = [];
  document.addEventListener("visibilitychange", () => {
    visibility.push([document.visibilityState, vexillantine.frame, performance.now()]);
  });
})();"""
SAMPLE = "JSON.stringify([vexillantine.frame, performance.now()])"


def hidden(browser, server, renderer, out):
    """Minimized, the page paints nothing; shown again, it goes on from the frame it stopped at, at
    the frames' pace (none raced through for the time away), twice over."""
    screen, tick, step, last = "640x480", 5000, 23, 220
    script = browser.call("Page.addScriptToEvaluateOnNewDocument", source=WATCH)["identifier"]
    window = browser.call("Browser.getWindowForTarget")["windowId"]
    try:
        browser.navigate(server.url(f"index.html?screen={screen}&tick={tick}&step={step}&frames={last}"))
        browser.wait_for("window.vexillantine && vexillantine.frame >= 30", timeout=30)
        for away in range(2):
            browser.call("Browser.setWindowBounds", windowId=window, bounds={"windowState": "minimized"})
            browser.wait_for("document.visibilityState === 'hidden'", timeout=5)
            time.sleep(1.0)
            browser.call("Browser.setWindowBounds", windowId=window, bounds={"windowState": "normal"})
            browser.wait_for("document.visibilityState === 'visible'", timeout=5)
            time.sleep(0.6)
            f, t = json.loads(browser.evaluate(SAMPLE))
            (_, f0, _), (_, f1, t1) = browser.evaluate("visibility.splice(0)")
            # Frame k + n is due n steps after frame k, give or take where in its step the page
            # was: more is time away raced through; fewer than half, a page that did not resume
            # (a busy machine makes it only a little late, and it catches up).
            due = (t - t1) / step
            check(f1 == f0 and due / 2 <= f - f1 <= due + 1.5,
                  f"hidden {away + 1}: no frame while hidden (frame {f0}, then {f1}), then "
                  f"{f - f1} frames in {t - t1:.0f} ms once shown ({due:.1f} due)")
        browser.wait_for("vexillantine.state === 'held'", timeout=30)
        most = browser.evaluate("framesMostWaiting")
        check(most == 1, f"one animation loop through the pauses (at most {most} frames asked for)")
        box = differs(canvas_image(browser), render(renderer, out, screen, tick, last,
                                                    "--tick-step", str(step)))
        check(box is None, f"after the pauses frame {last} is the renderer's"
                           + ("" if box is None else f" (differs in {box})"))
    finally:
        browser.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script)
        browser.call("Browser.setWindowBounds", windowId=window, bounds={"windowState": "normal"})


def from_file(browser, page):
    url = (page.resolve() / "index.html").as_uri() + "?screen=640x480&tick=5000&frames=30"
    browser.navigate(url)
    deadline = time.monotonic() + 60
    state = None
    while state not in ("held", "failed") and time.monotonic() < deadline:
        time.sleep(0.1)
        state = browser.evaluate("window.vexillantine && vexillantine.state")
    check(state == "held", f"the page plays from file:// too ({state})")


def live_loop(browser, server):
    browser.navigate(server.url("index.html?screen=1024x768"))
    browser.wait_for("window.vexillantine && vexillantine.state === 'playing'")
    time.sleep(1.0)
    sample = "JSON.stringify([vexillantine.frame, performance.now()])"
    f0, t0 = json.loads(browser.evaluate(sample))
    time.sleep(4.0)
    f1, t1 = json.loads(browser.evaluate(sample))
    rate = (f1 - f0) * 1000.0 / (t1 - t0)
    check(58.0 <= rate <= 59.5, f"live loop: {rate:.2f} frames/s (a frame every 17 ms is 58.8)")
    return rate


def ending(browser):
    for kind in ("keyDown", "keyUp"):
        browser.call("Input.dispatchKeyEvent", type=kind, key="a", code="KeyA", text="a" if kind == "keyDown" else "")
    browser.wait_for("vexillantine.state === 'ended'", timeout=5)
    frame = browser.evaluate("vexillantine.frame")
    shown = browser.evaluate("getComputedStyle(document.getElementById('still')).display !== 'none' "
                             "&& document.getElementById('still').textContent")
    time.sleep(0.3)
    still = browser.evaluate("vexillantine.frame") == frame
    check(bool(shown) and still, f"a key press ends it on a still page ({shown!r})")
    for kind in ("mousePressed", "mouseReleased"):
        browser.call("Input.dispatchMouseEvent", type=kind, x=100, y=100, button="left", clickCount=1)
    browser.wait_for("vexillantine.state === 'playing' && vexillantine.frame > 10", timeout=5)
    check(True, "a click starts it again")


def bench(browser, server):
    """The cost of a frame (paint and copy to RGBA) over the default run's first 2000 frames: back
    to back, as the native and node figures are taken, and as the live page paints them, one every
    17 ms; and the time from navigation to the first frame."""
    browser.navigate(server.url("index.html?screen=1024x768&tick=1000&frames=0"))
    browser.wait_for("window.vexillantine && vexillantine.state === 'held'")
    back_to_back = browser.evaluate("""Vexillantine().then((g) => {
        const runs = [];
        for (let r = 0; r < 3; ++r) {
          g._vex_start(1024, 768, 1000);
          const t0 = performance.now();
          for (let k = 1; k <= 2000; ++k) g._vex_paint(1000 + 17 * k);
          runs.push((performance.now() - t0) / 2000);
        }
        return runs; })""")
    browser.navigate(server.url("index.html?screen=1024x768&tick=1000&step=17&frames=2000"))
    browser.wait_for("window.vexillantine && vexillantine.state === 'held'", timeout=120)
    costs = browser.evaluate("vexillantine.costs")
    first = []
    for _ in range(5):
        browser.navigate(server.url("index.html?screen=1024x768&tick=1000&frames=1"))
        browser.wait_for("window.vexillantine && vexillantine.state === 'held'")
        first.append(browser.evaluate("vexillantine.firstFrameMs"))
    return {"chromium_back_to_back_ms": statistics.median(back_to_back),
            "chromium_paced_ms_mean": statistics.fmean(costs),
            "first_frame_ms_median": statistics.median(first)}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("page", type=pathlib.Path)
    p.add_argument("renderer")
    p.add_argument("--bench", type=pathlib.Path)
    a = p.parse_args()
    chromium = cdp.find_chromium()
    if chromium is None:
        print("SKIPPED (no chromium on PATH)")
        return 0
    server = cdp.Server(a.page)
    browser = cdp.Browser(chromium)
    try:
        with tempfile.TemporaryDirectory() as out:
            exact_frames(browser, server, a.renderer, pathlib.Path(out))
            whole_cycle(browser, server, a.renderer, pathlib.Path(out))
            gentle(browser, server, a.renderer, pathlib.Path(out))
            zoom(browser, server, a.renderer, pathlib.Path(out))
            resize(browser, server, a.renderer, pathlib.Path(out))
            hidden(browser, server, a.renderer, pathlib.Path(out))
        from_file(browser, a.page)
        live_loop(browser, server)
        ending(browser)
        if a.bench:
            a.bench.write_text(json.dumps(bench(browser, server), indent=1) + "\n")
        check(not browser.console, "nothing logged to the console"
              + ("" if not browser.console else ": " + "; ".join(browser.console)))
    finally:
        browser.close()
        server.close()
    print(f"{len(passes)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
