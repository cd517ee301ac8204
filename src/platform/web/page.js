// The page's half of the web host: the clock, the canvas and the input that ends the saver.
//
// Frame k is painted for tick start + k * step, once the page's clock has reached it: at a
// browser callback after its due time, never at the callback's own time, which would make every
// other frame come 16 ms after the last and so not be due (the game runs a frame only when more
// than 16 ms have passed).
//
// Query options: screen=WxH (else the window's size in the display's own pixels), zoom=N|auto
// (auto by default), tick=T (the start tick; else the wall clock's milliseconds), step=S
// (milliseconds a frame, at least 17; 17 by default), frames=N (stop after frame N and hold it),
// gentle=1|0 (else on where the browser asks for reduced motion). The game's screen is the screen
// divided by the zoom, as every host lays it out, and the canvas holds exactly its pixels: with
// the same options the canvas is the renderer's picture (vexillantine-render --screen of the
// canvas's size --start-tick T --tick-step S). The browser scales the canvas up, nearest pixel.
"use strict";

(function () {
  const query = new URLSearchParams(location.search);
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const still = document.getElementById("still");
  const fullButton = document.getElementById("full");

  function whole(name, min, max) {
    if (!query.has(name)) return null;
    const v = Number(query.get(name));
    return Number.isInteger(v) && v >= min && v <= max ? v : null;
  }
  const screenOption = /^(\d{1,5})x(\d{1,5})$/.exec(query.get("screen") || "");
  const step = whole("step", 17, 0xffffffff) ?? 17;
  const startOption = whole("tick", 0, 0xffffffff);
  const lastFrame = whole("frames", 0, 1e8) ?? Infinity;
  const zoom = query.get("zoom") === "auto" ? 0 : whole("zoom", 1, 32) ?? 0;
  const gentleOption = { 1: true, 0: false }[query.get("gentle")] ?? null;
  const reducedMotion = window.matchMedia("(prefers-reduced-motion: reduce)");

  // What the tests and benchmarks read: the state, the frame shown, each frame's cost in ms.
  const status = (window.vexillantine = {
    state: "loading", frame: 0, firstFrameMs: null, costs: [], error: null, gentle: false,
  });

  let game = null;
  let startTick = 0;
  let origin = 0;       // page time of frame 0; frame k is due at origin + k * step
  let hiddenAt = null;  // page time the page was hidden at, while paused
  let pending = false;  // an animation frame asked for and not yet come: one loop, never two

  function schedule() {
    if (pending) return;
    pending = true;
    requestAnimationFrame(run);
  }

  function show() {
    const left = game._vex_shown(0), top = game._vex_shown(1);
    const width = game._vex_shown(2) - left, height = game._vex_shown(3) - top;
    if (width <= 0 || height <= 0) return;
    const bytes = new Uint8ClampedArray(game.HEAPU8.buffer, game._vex_pixels(), width * height * 4);
    context.putImageData(new ImageData(bytes, width, height), left, top);
  }

  function fail(message) {
    status.state = "failed";
    status.error = message;
    still.textContent = message;
    still.style.display = "flex";
  }

  function setGentle() {
    status.gentle = gentleOption ?? reducedMotion.matches;
    game._vex_gentle(status.gentle ? 1 : 0);
  }

  // The page's size in display pixels, and the screen the layout is chosen for: the query's, else
  // the page's.
  function page() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(window.innerWidth * ratio));
    const height = Math.max(1, Math.round(window.innerHeight * ratio));
    const screen = screenOption ? [Number(screenOption[1]), Number(screenOption[2])] : [width, height];
    return { ratio, width, height, screen };
  }

  // The canvas, at whatever game screen it holds, shown at the zoom the layout takes for the page's
  // screen and centred on whole display pixels, so that every game pixel covers the same block and
  // the playfield, centred in the game screen, is centred on the page. At a start the scale is the
  // one the game screen was chosen for; after a resize the game plays on in its screen, shown at
  // the scale the new size takes (parts of the screen off the page are black).
  function place() {
    const p = page();
    const halves = game._vex_layout(zoom, p.screen[0], p.screen[1], 2);
    const shownWidth = (canvas.width * halves) / 2, shownHeight = (canvas.height * halves) / 2;
    canvas.style.width = `${shownWidth / p.ratio}px`;
    canvas.style.height = `${shownHeight / p.ratio}px`;
    canvas.style.left = `${Math.floor((p.width - shownWidth) / 2) / p.ratio}px`;
    canvas.style.top = `${Math.floor((p.height - shownHeight) / 2) / p.ratio}px`;
  }

  // The canvas at the game screen's size for the page as it is now.
  function layOut() {
    const p = page();
    canvas.width = game._vex_layout(zoom, p.screen[0], p.screen[1], 0);
    canvas.height = game._vex_layout(zoom, p.screen[0], p.screen[1], 1);
    place();
    return [canvas.width, canvas.height];
  }

  function start() {
    const [width, height] = layOut();
    setGentle();
    context.fillStyle = "#000";
    context.fillRect(0, 0, width, height);
    still.style.display = "none";
    startTick = startOption ?? Date.now() % 0x100000000;
    if (!game._vex_start(width, height, startTick)) {
      fail(`A ${width}x${height} screen is more than the saver draws.`);
      return;
    }
    show();
    status.frame = 0;
    status.costs = [];
    status.state = "playing";
    origin = performance.now();
    hiddenAt = null;
    if (document.hidden) hiddenAt = origin;
    else schedule();
  }

  function run(now) {
    pending = false;
    if (status.state !== "playing" || hiddenAt !== null) return;
    now = Math.max(now, performance.now());
    let painted = false;
    for (let n = 0; status.frame < lastFrame && now >= origin + (status.frame + 1) * step; ++n) {
      // Far behind (the machine stalled): the time lost is dropped rather than raced through.
      if (n === 4) {
        origin = now - status.frame * step;
        break;
      }
      const began = performance.now();
      status.frame += 1;
      const tick = (startTick + status.frame * step) % 0x100000000;
      if (game._vex_paint(tick)) painted = true;
      status.costs.push(performance.now() - began);
      if (status.firstFrameMs === null) status.firstFrameMs = performance.now();
    }
    if (painted) show();
    if (status.frame >= lastFrame) {
      status.state = "held";
      return;
    }
    schedule();
  }

  // The saver's end: the game stopped, its last frame kept dimmed under a line of text.
  function end() {
    game._vex_stop();
    status.state = "ended";
    context.fillStyle = "rgba(0, 0, 0, 0.6)";
    context.fillRect(0, 0, canvas.width, canvas.height);
    still.textContent = "Press any key or click to watch again";
    still.style.display = "flex";
  }

  function input(event) {
    if (status.state === "playing" || status.state === "held") end();
    else if (status.state === "ended") start();
    else return;
    event.preventDefault();
  }
  window.addEventListener("keydown", input);
  window.addEventListener("mousedown", input);
  window.addEventListener("touchstart", input, { passive: false });

  fullButton.addEventListener("mousedown", (event) => event.stopPropagation());
  fullButton.addEventListener("touchstart", (event) => event.stopPropagation());
  fullButton.addEventListener("keydown", (event) => event.stopPropagation());
  fullButton.addEventListener("click", () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  });

  // Paused while hidden: on its return the clock resumes where it stopped.
  document.addEventListener("visibilitychange", () => {
    if (status.state !== "playing") return;
    const now = performance.now();
    if (document.hidden) {
      if (hiddenAt === null) hiddenAt = now;
    } else if (hiddenAt !== null) {
      origin += now - hiddenAt;
      hiddenAt = null;
      schedule();
    }
  });

  // A new size lays the page out again; the game plays on in the screen it started on.
  window.addEventListener("resize", () => {
    if (game && status.state !== "loading" && status.state !== "failed") place();
  });

  // Unless the query says, gentle follows the browser's setting as it changes.
  reducedMotion.addEventListener("change", () => {
    if (game && gentleOption === null) setGentle();
  });

  // A page opened from disk may load scripts but fetch nothing: there the WebAssembly comes as a
  // script of its own, loaded only then.
  function load() {
    if (location.protocol !== "file:") return Vexillantine();
    return new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = "wasm-inline.js";
      script.onload = () => {
        const text = atob(window.vexillantineWasm);
        const bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
        delete window.vexillantineWasm;
        resolve(Vexillantine({ wasmBinary: bytes }));
      };
      script.onerror = () => reject(new Error("wasm-inline.js did not load"));
      document.head.appendChild(script);
    });
  }

  load().then((module) => {
    game = module;
    start();
  }, (error) => fail(`The saver could not start: ${error}`));
})();
