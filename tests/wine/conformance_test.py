#!/usr/bin/env python3
"""Our software drawing layer against the real GDI (Wine's), primitive by primitive.

usage: conformance_test.py NATIVE_EXE WINDOWS_EXE [--report FILE.md] [--figures DIR]

Runs the conformance program natively and under Wine, compares each case's pixels and reports the
differing pixels per case. The program itself must run cleanly on both (every case written, no
drawing object left behind). With --strict every case except text must also match exactly; without
it only the cases listed with --require must match (those that already do), and the other
differences are reported (docs/windows/conformance.md) while our layer is brought in line. Text is always reported only (different rasterisers)."""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from winetest import Image, Session  # noqa: E402

# Cases that are reported but not required to match.
INFORMATIONAL = ("text.",)


def read_pix(path):
    with open(path, "rb") as f:
        data = f.read()
    w, h = struct.unpack("<II", data[:8])
    return Image(w, h, list(struct.unpack(f"<{w * h}I", data[8:8 + 4 * w * h])))


def diff_image(a, b):
    return Image(a.width, a.height,
                 [0xFF0000 if p != q else (0x303030 if p else 0) for p, q in zip(a.pixels, b.pixels)])


def side_by_side(images, gap=4):
    h = max(i.height for i in images)
    w = sum(i.width for i in images) + gap * (len(images) - 1)
    pixels = [0x202020] * (w * h)
    x0 = 0
    for im in images:
        for y in range(im.height):
            pixels[y * w + x0:y * w + x0 + im.width] = im.pixels[y * im.width:(y + 1) * im.width]
        x0 += im.width + gap
    return Image(w, h, pixels)


def centre_spans(im):
    """The first and last lit pixel of row 64 and of column 64."""
    row = [x for x in range(im.width) if im.pixels[64 * im.width + x]]
    col = [y for y in range(im.height) if im.pixels[y * im.width + 64]]
    fmt = lambda v: f"{v[0]}…{v[-1]}" if v else "—"
    return fmt(row), fmt(col)


def first_difference(a, b):
    for i, (p, q) in enumerate(zip(a.pixels, b.pixels)):
        if p != q:
            return i % a.width, i // a.width, p, q
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("native")
    ap.add_argument("windows", nargs="+")
    ap.add_argument("--report")
    ap.add_argument("--figures")
    ap.add_argument("--strict", action="store_true", help="every case except text must match")
    ap.add_argument("--require", help="a file listing the cases that must match exactly")
    args = ap.parse_args()
    required = set()
    if args.require:
        with open(args.require) as f:
            required = {line.strip() for line in f if line.strip() and not line.startswith("#")}

    work = tempfile.mkdtemp(prefix="vex-conformance-")
    native_dir = os.path.join(work, "native")
    os.makedirs(native_dir)
    subprocess.run([args.native, native_dir], check=True, timeout=120)
    cases = open(os.path.join(native_dir, "cases.txt")).read().split()
    unknown = sorted(required - set(cases))
    if unknown:
        print(f"[ FAIL ] required cases that the program does not draw: {', '.join(unknown)}")
        return 1

    session = Session()
    failed = []
    passed = 0
    differing = 0
    rows = {}
    spans = {}
    try:
        session.start()
        for exe in args.windows:
            tag = os.path.basename(os.path.dirname(os.path.abspath(exe)))
            out = os.path.join(work, tag)
            os.makedirs(out)
            r = session.run(exe, session.winpath(out), timeout=300)
            if r.returncode != 0:
                failed.append(f"{tag}: conformance program exit {r.returncode}")
                print(f"[ FAIL ] {tag}: conformance program exit {r.returncode}")
                continue
            if (open(os.path.join(out, "sheets.txt")).read() !=
                    open(os.path.join(native_dir, "sheets.txt")).read()):
                failed.append(f"{tag}: built from the same sheets as the native program")
                print(f"[ FAIL ] {tag}: built from other sheets than the native program "
                      "(rebuild both from the same tree)")
                continue
            listed = open(os.path.join(out, "cases.txt")).read().split()
            if listed != cases:
                failed.append(f"{tag}: the same cases as the native program")
                print(f"[ FAIL ] {tag}: the same cases as the native program")
                continue
            for case in cases:
                a = read_pix(os.path.join(native_dir, case + ".pix"))
                b = read_pix(os.path.join(out, case + ".pix"))
                n = sum(1 for p, q in zip(a.pixels, b.pixels) if p != q)
                lit = sum(1 for p in b.pixels if p)
                rows.setdefault(case, {})[tag] = (n, lit, first_difference(a, b))
                if case.startswith("pen.slope-") and tag == "win32":
                    spans[case] = (centre_spans(b), centre_spans(a))
                informational = case.startswith(INFORMATIONAL)
                name = f"{tag}: {case}"
                if n == 0:
                    passed += 1
                    print(f"[ PASS ] {name} matches the real GDI")
                    continue
                fd = first_difference(a, b)
                where = f"first at ({fd[0]}, {fd[1]}): ours {fd[2]:06x}, GDI {fd[3]:06x}"
                if informational or not (args.strict or case in required):
                    differing += 1
                    why = "text" if informational else "not yet required to match"
                    print(f"[ DIFF ] {name} differs by {n} px (allowed: {why}), {where}")
                else:
                    failed.append(f"{name} matches the real GDI")
                    print(f"[ FAIL ] {name} differs by {n} px (required to match), {where}")
                if args.figures and n and tag == "win32":
                    os.makedirs(args.figures, exist_ok=True)
                    side_by_side([a, b, diff_image(a, b)]).write_png(
                        os.path.join(args.figures, case + ".png"))
    finally:
        session.close()
        shutil.rmtree(work, ignore_errors=True)

    if args.report:
        write_report(args.report, cases, rows, [os.path.basename(os.path.dirname(os.path.abspath(e)))
                                                for e in args.windows], args.figures, spans)
    print(f"conformance: {passed} cases match, {differing} differ (reported, not failed)")
    print(f"conformance: {passed} passed, {len(failed)} failed")
    return 1 if failed else 0


def write_report(path, cases, rows, tags, figures, spans):
    lines = ["# Drawing layer against the real GDI", "",
             "Generated by `tests/wine/conformance_test.py`: every primitive the game uses, drawn by",
             "`tools/conformance` on a 128 x 128 surface through our software layer (Linux) and",
             "through the real GDI (Wine), compared pixel by pixel. Text is drawn by different",
             "rasterisers and is reported only.", "",
             "| case | " + " | ".join(f"{t}: differing px" for t in tags) + " | first difference |",
             "|---|" + "---|" * len(tags) + "---|"]
    groups = {}
    for case in cases:
        r = rows.get(case, {})
        cells = []
        first = ""
        for t in tags:
            if t not in r:
                cells.append("—")
                continue
            n, _, fd = r[t]
            cells.append(str(n))
            if fd and not first:
                first = f"({fd[0]}, {fd[1]}): ours `{fd[2]:06x}`, GDI `{fd[3]:06x}`"
        group = case.split(".")[0]
        g = groups.setdefault(group, [0, 0])
        g[0] += 1
        g[1] += 1 if any(c not in ("0", "—") for c in cells) else 0
        if figures and first and os.path.exists(os.path.join(figures, case + ".png")):
            rel = os.path.relpath(os.path.join(figures, case + ".png"), os.path.dirname(path))
            first += f" [figure]({rel})"
        lines.append(f"| {case} | " + " | ".join(cells) + f" | {first} |")
    lines += ["", "| primitive | cases | cases differing |", "|---|---|---|"]
    lines += [f"| {g} | {v[0]} | {v[1]} |" for g, v in groups.items()]
    lines += ["", "Figures: ours, the real GDI's, and the differing pixels in red.", ""]
    if spans:
        lines += ["## Wide lines through the centre", "",
                  "Each `pen.slope-*` case draws one line centred on (64, 64); the lit pixels of row 64",
                  "and of column 64 (32-bit build):", "",
                  "| case | row 64: GDI | row 64: ours | column 64: GDI | column 64: ours |",
                  "|---|---|---|---|---|"]
        lines += [f"| `{c}` | {g[0]} | {o[0]} | {g[1]} | {o[1]} |" for c, (g, o) in spans.items()]
        lines += [""]
    with open(path, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    sys.exit(main())
