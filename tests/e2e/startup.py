#!/usr/bin/env python3
"""Measures the saver's start-up: from exec to its first frame on screen, and how much of it is
spent inside SDL_CreateWindow. The saver runs at 1024 x 768 under its own Xvfb with a small
preloaded library (compiled here with cc) that notes the monotonic clock when SDL_CreateWindow is
entered and left and when the first frame that shows anything but black has reached the server:
the first such SDL_UpdateWindowSurfaceRects has returned, or the first such shared-image put (the
saver's own, on X) has been sent and answered. A measurement, not a test.

    startup.py --saver build/bin/vexillantine [--runs 9]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

import e2e

SHIM = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}
static void note(const char *what, double t) {
  const char *path = getenv("VEX_STARTUP_LOG");
  FILE *f = path ? fopen(path, "a") : NULL;
  if (!f) return;
  fprintf(f, "%s %.6f\n", what, t);
  fclose(f);
}
void *SDL_CreateWindow(const char *title, int x, int y, int w, int h, unsigned flags) {
  static void *(*real)(const char *, int, int, int, int, unsigned);
  if (!real) real = dlsym(RTLD_NEXT, "SDL_CreateWindow");
  const double t0 = now();
  void *window = real(title, x, y, w, h, flags);
  const double t1 = now();
  note("create_enter", t0);
  note("create_leave", t1);
  return window;
}
/* The start of SDL2's SDL_Surface, whose layout is part of its stable interface. */
typedef struct {
  unsigned flags;
  void *format;
  int w, h, pitch;
  void *pixels;
} Surface;
static int seen;
int SDL_UpdateWindowSurfaceRects(void *window, const void *rects, int n) {
  static int (*real)(void *, const void *, int);
  static Surface *(*surface_of)(void *);
  if (!real) real = dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
  if (!surface_of) surface_of = dlsym(RTLD_NEXT, "SDL_GetWindowSurface");
  const int result = real(window, rects, n);
  /* The first frame is the first update that shows anything but black. */
  if (!seen) {
    const Surface *s = surface_of(window);
    for (int y = 0; s && !seen && y < s->h; ++y) {
      const unsigned *row = (const unsigned *)((const char *)s->pixels + (long)y * s->pitch);
      for (int x = 0; x < s->w; ++x)
        if (row[x] & 0xFFFFFF) {
          seen = 1;
          break;
        }
    }
    if (seen) note("first_frame", now());
  }
  return result;
}
Bool XShmPutImage(Display *d, Drawable w, GC gc, XImage *image, int sx, int sy, int dx, int dy,
                  unsigned width, unsigned height, Bool send) {
  static Bool (*real)(Display *, Drawable, GC, XImage *, int, int, int, int, unsigned, unsigned,
                      Bool);
  static int (*sync)(Display *, Bool);
  if (!real) real = dlsym(RTLD_NEXT, "XShmPutImage");
  if (!sync) sync = dlsym(RTLD_NEXT, "XSync");
  const Bool result = real(d, w, gc, image, sx, sy, dx, dy, width, height, send);
  if (!seen && image->bits_per_pixel == 32) {
    for (unsigned y = 0; !seen && y < height; ++y) {
      const unsigned *row =
          (const unsigned *)(image->data + (long)(sy + y) * image->bytes_per_line) + sx;
      for (unsigned x = 0; x < width; ++x)
        if (row[x] & 0xFFFFFF) {
          seen = 1;
          break;
        }
    }
    if (seen) {
      sync(d, False); /* the server has taken it */
      note("first_frame", now());
    }
  }
  return result;
}
"""


def build_shim(directory):
    source = os.path.join(directory, "shim.c")
    library = os.path.join(directory, "shim.so")
    with open(source, "w") as f:
        f.write(SHIM)
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", library, source, "-ldl"], check=True)
    return library


def one_run(saver, shim, log):
    server = e2e.XServer()
    try:
        if os.path.exists(log):
            os.remove(log)
        env = dict(server.env, LD_PRELOAD=shim, VEX_STARTUP_LOG=log)
        start = time.monotonic()
        process = subprocess.Popen([saver, "/s"], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        marks = {}
        deadline = time.monotonic() + 10
        while "first_frame" not in marks and time.monotonic() < deadline:
            time.sleep(0.02)
            if os.path.exists(log):
                marks = {k: float(v) for k, v in
                         (line.split() for line in open(log) if line.strip())}
        process.kill()
        process.wait()
        if "first_frame" not in marks:
            raise e2e.Failure("no frame within 10 s")
        return ((marks["first_frame"] - start) * 1000,
                (marks["create_leave"] - marks["create_enter"]) * 1000)
    finally:
        server.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--saver", required=True)
    parser.add_argument("--runs", type=int, default=9)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as directory:
        shim = build_shim(directory)
        log = os.path.join(directory, "marks")
        runs = [one_run(os.path.abspath(args.saver), shim, log) for _ in range(args.runs)]
    first = [r[0] for r in runs]
    create = [r[1] for r in runs]
    print(f"exec to first frame: median {statistics.median(first):.1f} ms "
          f"(min {min(first):.1f}, max {max(first):.1f}); inside SDL_CreateWindow: median "
          f"{statistics.median(create):.1f} ms, {args.runs} runs at 1024 x 768 under Xvfb")
    return 0


if __name__ == "__main__":
    sys.exit(main())
