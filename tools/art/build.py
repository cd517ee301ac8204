"""Turns the SVG sources in resources/art/ into the twenty 8-bit sheets, the icons and the contact
sheet. Same sources, same bytes: integer arithmetic throughout, sorted iteration, fixed options,
no timestamps in any file written."""

import argparse
import io
import os
import re
import struct
import subprocess
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sheets import ICON_SIZES, ICONS, PINNED, SHEETS, source_name  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ART = os.path.join(REPO, "resources", "art")
# The shared colour table, kept as a source so that redrawing one sheet leaves the other nineteen
# (and every frame that shows only them) as they were. --repalette makes it anew from all sheets.
PALETTE = "palette.gpl"

# A premultiplied pixel whose brightest channel is below this is background: edge coverage that
# rounds to (nearly) nothing must not turn into a dark fringe with a black mask behind it.
INK = 5

# Squared-distance weights for red, green and blue (the eye is most sensitive to green).
WEIGHTS = np.array([3, 4, 2], dtype=np.int64)

KMEANS_ROUNDS = 12


class ArtError(Exception):
    pass


INCLUDE = re.compile(r"<!-- art:include ([\w.-]+) -->")


def expand(svg):
    """Source text with every `<!-- art:include FILE -->` replaced by FILE's definitions and its
    top-level groups, all inside <defs>: rsvg does not follow references inside an element that
    another file's <use> points at, so shared figures are merged in before rendering."""
    with open(svg, encoding="utf-8") as f:
        text = f.read()

    def inline(m):
        with open(os.path.join(os.path.dirname(svg), m.group(1)), encoding="utf-8") as f:
            other = f.read()
        body = other[other.index(">", other.index("<svg")) + 1:other.rindex("</svg>")]
        body = body.replace("<defs>", "").replace("</defs>", "")
        return "<defs>" + body + "</defs>"

    return INCLUDE.sub(inline, text).encode("utf-8")


def render_rgba(svg, width, height):
    try:
        png = subprocess.run(
            ["rsvg-convert", "--format=png", f"--width={width}", f"--height={height}",
             "--background-color=none"],
            input=expand(svg), check=True, stdout=subprocess.PIPE).stdout
    except FileNotFoundError:
        raise ArtError("rsvg-convert not found (Debian package librsvg2-bin)") from None
    except subprocess.CalledProcessError as e:
        raise ArtError(f"{svg}: rsvg-convert failed with status {e.returncode}") from None
    img = Image.open(io.BytesIO(png)).convert("RGBA")
    if img.size != (width, height):
        raise ArtError(f"{svg}: rendered {img.size}, wanted {(width, height)}")
    return img


def render(svg, width, height):
    """Rasterises an SVG at an exact size and returns premultiplied RGB (alpha composed on black)."""
    a = np.asarray(render_rgba(svg, width, height), dtype=np.int64)
    rgb = (a[:, :, :3] * a[:, :, 3:4] + 127) // 255
    rgb[rgb.max(axis=2) < INK] = 0
    return rgb


def region_slice(r):
    return (slice(r.y, r.y + r.h), slice(r.x, r.x + r.w))


def check_placement(sheet, rgb):
    """Every picture inside its region, with the black margin its use needs."""
    errors = []
    inside = np.zeros(rgb.shape[:2], dtype=bool)
    for r in sheet.regions:
        inside[region_slice(r)] = True
    ink = rgb.max(axis=2) > 0
    stray = ink & ~inside
    if stray.any():
        ys, xs = np.nonzero(stray)
        errors.append(f"ink outside every region, x {xs.min()}..{xs.max()}, y {ys.min()}..{ys.max()}")
    for r in sheet.regions:
        if r.kind == "opaque":
            continue
        part = ink[region_slice(r)]
        edges = {"t": part[0, :], "b": part[-1, :], "l": part[:, 0], "r": part[:, -1]}
        for name, edge in sorted(edges.items()):
            if name in r.open_edges:
                continue
            if edge.any():
                errors.append(f"region ({r.x}, {r.y}, {r.w}, {r.h}) touches its edge '{name}'")
    for e in errors:
        print(f"{source_name(sheet)}: {e}", file=sys.stderr)
    return not errors


def weighted_dist(colours, centres):
    d = colours[:, None, :] - centres[None, :, :]
    return (d * d * WEIGHTS).sum(axis=2)


def nearest(colours, centres, chunk=4096):
    out = np.empty(len(colours), dtype=np.int64)
    for i in range(0, len(colours), chunk):
        out[i:i + chunk] = weighted_dist(colours[i:i + chunk], centres).argmin(axis=1)
    return out


def median_cut(colours, weights, n):
    boxes = [np.arange(len(colours))]
    while len(boxes) < n:
        best, best_score = -1, -1
        for i, b in enumerate(boxes):
            if len(b) < 2:
                continue
            spread = colours[b].max(axis=0) - colours[b].min(axis=0)
            score = int(spread.max()) * int(weights[b].sum())
            if score > best_score:
                best, best_score = i, score
        if best < 0:
            break
        b = boxes.pop(best)
        c = colours[b]
        axis = int((c.max(axis=0) - c.min(axis=0)).argmax())
        order = b[np.lexsort((b, c[:, axis]))]
        cum = np.cumsum(weights[order])
        cut = int(np.searchsorted(cum, cum[-1] // 2)) + 1
        cut = min(max(cut, 1), len(order) - 1)
        boxes.append(order[:cut])
        boxes.append(order[cut:])
    return [(colours[b] * weights[b][:, None]).sum(axis=0) // weights[b].sum() for b in boxes]


def build_palette(pixels):
    """One 256-entry table for every sheet: the pinned entries at their indexes, the rest by a
    weighted k-means over all sprite pixels of all sheets, started from a median cut."""
    packed = (pixels[:, 0] << 16) | (pixels[:, 1] << 8) | pixels[:, 2]
    uniq, counts = np.unique(packed, return_counts=True)
    colours = np.stack([(uniq >> 16) & 255, (uniq >> 8) & 255, uniq & 255], axis=1).astype(np.int64)
    # Square-root weights keep small bright accents from being swallowed by large flat areas.
    weights = np.floor(np.sqrt(counts)).astype(np.int64) + 1

    pinned_idx = sorted(PINNED)
    pinned = np.array([PINNED[i] for i in pinned_idx], dtype=np.int64)
    free_count = 256 - len(pinned_idx)
    free = np.array(median_cut(colours, weights, free_count), dtype=np.int64)
    if len(free) < free_count:
        pad = np.array([[1 + i, 1 + i, 1 + i] for i in range(free_count - len(free))], dtype=np.int64)
        free = np.concatenate([free, pad])

    for _ in range(KMEANS_ROUNDS):
        centres = np.concatenate([pinned[1:], free])  # entry 0 never takes a sprite pixel
        owner = nearest(colours, centres) - (len(pinned) - 1)
        for k in range(free_count):
            sel = owner == k
            if sel.any():
                w = weights[sel]
                free[k] = ((colours[sel] * w[:, None]).sum(axis=0) + w.sum() // 2) // w.sum()

    free = np.clip(free, 0, 255)
    free[free.max(axis=1) == 0] = (1, 1, 1)
    order = np.lexsort((free[:, 2], free[:, 1], free[:, 0],
                        (free * np.array([299, 587, 114])).sum(axis=1)))
    free = free[order]
    palette = np.zeros((256, 3), dtype=np.int64)
    slots = [i for i in range(256) if i not in PINNED]
    for slot, colour in zip(slots, free):
        palette[slot] = colour
    for i, colour in PINNED.items():
        palette[i] = colour
    return palette


def palette_text(palette):
    lines = ["GIMP Palette", "Name: Vexillantine sheets", "Columns: 16",
             "# Entry 0 is the background; entries the game's pens use by index are pinned."]
    lines += [f"{r:3d} {g:3d} {b:3d}\t{i}" for i, (r, g, b) in enumerate(palette)]
    return ("\n".join(lines) + "\n").encode("utf-8")


def read_palette(path):
    with open(path, encoding="utf-8") as f:
        rows = [line.split() for line in f.read().splitlines()[3:] if not line.startswith("#")]
    palette = np.array([[int(v) for v in row[:3]] for row in rows], dtype=np.int64)
    if palette.shape != (256, 3) or palette.min() < 0 or palette.max() > 255:
        raise ArtError(f"{PALETTE}: needs 256 entries of red, green and blue from 0 to 255")
    for i, colour in PINNED.items():
        if tuple(palette[i]) != colour:
            raise ArtError(f"{PALETTE}: entry {i} must be {colour}, the colour the game uses by index")
    return palette


def quantise(rgb, palette):
    """Index image: background is entry 0, every sprite pixel the nearest of entries 1..255."""
    h, w, _ = rgb.shape
    flat = rgb.reshape(-1, 3)
    idx = np.zeros(len(flat), dtype=np.uint8)
    ink = flat.max(axis=1) > 0
    if ink.any():
        idx[ink] = nearest(flat[ink], palette[1:]) + 1
    return idx.reshape(h, w)


def compose(sheet, idx):
    out = np.zeros_like(idx)
    for r in sheet.regions:
        out[region_slice(r)] = idx[region_slice(r)]
    for r in sheet.regions:
        if r.kind == "masked":
            pic = idx[region_slice(r)]
            out[r.my:r.my + r.h, r.mx:r.mx + r.w] = np.where(pic == 0, 255, 0)
        elif r.kind == "box":
            out[r.my:r.my + r.h, r.mx:r.mx + r.w] = 0
    return out


def bmp_bytes(idx, palette):
    h, w = idx.shape
    stride = (w + 3) & ~3
    rows = np.zeros((h, stride), dtype=np.uint8)
    rows[:, :w] = idx
    pixels = rows[::-1].tobytes()
    table = b"".join(struct.pack("<BBBB", int(b), int(g), int(r), 0) for r, g, b in palette)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(pixels), 0, 0, 256, 0)
    offset = 14 + len(info) + len(table)
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return head + info + table + pixels


def png_bytes(img):
    buf = io.BytesIO()
    img.save(buf, format="PNG", optimize=False, compress_level=9)
    return buf.getvalue()


def icon_bytes(images):
    """An icon group file: 32-bit images with an AND mask for the small sizes, PNG for 256."""
    entries, blobs = [], []
    for img in images:
        size = img.size[0]
        if size >= 256:
            blob = png_bytes(img)
        else:
            a = np.asarray(img, dtype=np.uint8)
            bgra = a[:, :, [2, 1, 0, 3]][::-1].tobytes()
            mask_stride = ((size + 31) // 32) * 4
            mask = np.zeros((size, mask_stride * 8), dtype=np.uint8)
            mask[:, :size] = (a[:, :, 3] == 0)
            mask_bytes = np.packbits(mask[::-1], axis=1).tobytes()
            info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                               len(bgra) + len(mask_bytes), 0, 0, 0, 0)
            blob = info + bgra + mask_bytes
        entries.append((size, blob))
        blobs.append(blob)
    head = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    table = b""
    for size, blob in entries:
        dim = 0 if size >= 256 else size
        table += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    return head + table + b"".join(blobs)


def build_icons():
    out = {}
    sources = sorted({svg for _, svg, _ in ICONS})
    for svg in sources:
        members = [(rid, eid) for rid, s, eid in ICONS if s == svg]
        for n, (rid, _) in enumerate(members):
            images = []
            for size in ICON_SIZES:
                strip = render_rgba(os.path.join(ART, svg), size * len(members), size)
                images.append(strip.crop((size * n, 0, size * (n + 1), size)))
            out[rid] = icon_bytes(images)
    return out


# The desktop's icon (hicolor theme): the program's icon group, 152, as PNGs and as SVG.
DESKTOP_ICON = 152
DESKTOP_ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def build_desktop_icons():
    """Relative path -> bytes for the hicolor theme's files."""
    rid, svg, _ = next(i for i in ICONS if i[0] == DESKTOP_ICON)
    members = [r for r, s, _ in ICONS if s == svg]
    n = members.index(rid)
    out = {}
    for size in DESKTOP_ICON_SIZES:
        strip = render_rgba(os.path.join(ART, svg), size * len(members), size)
        tile = strip.crop((size * n, 0, size * (n + 1), size))
        out[f"{size}x{size}/apps/vexillantine.png"] = png_bytes(tile)
    # The same tile as a standalone SVG: the shared figures merged in, the view cut to the tile.
    text = expand(os.path.join(ART, svg)).decode("utf-8")
    head = re.compile(r'<svg xmlns="http://www.w3.org/2000/svg" width="\d+" height="(\d+)" '
                      r'viewBox="[^"]*">')
    m = head.search(text)
    if not m:
        raise ArtError(f"{svg}: unexpected <svg> element")
    tile = int(m.group(1))
    text = (text[:m.start()] + '<svg xmlns="http://www.w3.org/2000/svg" '
            f'width="{tile}" height="{tile}" viewBox="{tile * n} 0 {tile} {tile}">' + text[m.end():])
    out["scalable/apps/vexillantine.svg"] = text.encode("utf-8")
    return out


def label_width(label):
    return (len(label) * 6 + 4) * 2


def contact_sheet(indexed, palette):
    scale, pad, grey = 3, 12, (88, 88, 96)
    font = ImageFont.load_default()
    pal = np.asarray(palette, dtype=np.uint8)
    tiles = []
    for sheet, idx in zip(SHEETS, indexed):
        rgb = pal[idx]
        if sheet.index == 0:
            # The angel runs to 14 frames; its front and side halves go on two rows.
            for half in range(2):
                part = rgb[:, 96 * 7 * half:96 * 7 * (half + 1)]
                label = f"{sheet.index} ({sheet.id}) {sheet.name} {7 * half}-{7 * half + 6}"
                tiles.append((label, part))
        else:
            tiles.append((f"{sheet.index} ({sheet.id})" if sheet.width < 40 else
                          f"{sheet.index} ({sheet.id}) {sheet.name}", rgb))
    width = 2 * pad + 96 * 7 * scale
    placed, x, y, row_h = [], pad, pad, 0
    for label, rgb in tiles:
        w = max(rgb.shape[1] * scale, label_width(label))
        h = rgb.shape[0] * scale + 26
        if x + w > width - pad:
            x, y, row_h = pad, y + row_h + 2 * pad, 0
        placed.append((x, y, label, rgb))
        x += w + 2 * pad
        row_h = max(row_h, h)
    # The shared colour table last, sixteen entries a row; the entries pens use by index are framed.
    cell = 24
    placed_palette_y = y + row_h + 2 * pad
    img = Image.new("RGB", (width, placed_palette_y + 26 + 16 * cell + pad), grey)
    label = "palette: 256 entries, 16 a row; the entries the game uses by index are framed"
    text = Image.new("RGB", (label_width(label) // 2, 12), grey)
    ImageDraw.Draw(text).text((1, 0), label, fill=(235, 235, 235), font=font)
    img.paste(text.resize((text.size[0] * 2, text.size[1] * 2), Image.NEAREST), (pad, placed_palette_y))
    draw = ImageDraw.Draw(img)
    for i in range(256):
        x0, y0 = pad + (i % 16) * cell, placed_palette_y + 26 + (i // 16) * cell
        draw.rectangle((x0 + 2, y0 + 2, x0 + cell - 3, y0 + cell - 3), fill=tuple(int(v) for v in pal[i]))
        if i in PINNED:
            draw.rectangle((x0, y0, x0 + cell - 1, y0 + cell - 1), outline=(255, 255, 255))
    for x, y, label, rgb in placed:
        text = Image.new("RGB", (label_width(label) // 2, 12), grey)
        ImageDraw.Draw(text).text((1, 0), label, fill=(235, 235, 235), font=font)
        img.paste(text.resize((text.size[0] * 2, text.size[1] * 2), Image.NEAREST), (x, y))
        pic = Image.fromarray(rgb.astype(np.uint8), "RGB")
        pic = pic.resize((pic.size[0] * scale, pic.size[1] * scale), Image.NEAREST)
        img.paste(pic, (x, y + 26))
    return png_bytes(img)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--out", default=REPO, help="root under which resources/ and docs/ are written")
    ap.add_argument("--repalette", action="store_true",
                    help=f"make resources/art/{PALETTE} anew from all the sheets (recolours every sheet)")
    args = ap.parse_args()

    rendered, ok = [], True
    for sheet in SHEETS:
        rgb = render(os.path.join(ART, source_name(sheet)), sheet.width, sheet.height)
        ok = check_placement(sheet, rgb) and ok
        rendered.append(rgb)
    if not ok:
        raise ArtError("pictures outside their regions or margins (listed above)")

    if args.repalette:
        pixels = np.concatenate([rgb.reshape(-1, 3)[rgb.reshape(-1, 3).max(axis=1) > 0]
                                 for rgb in rendered])
        palette = build_palette(pixels)
        write(os.path.join(args.out, "resources", "art", PALETTE), palette_text(palette))
    else:
        palette = read_palette(os.path.join(ART, PALETTE))
    indexed = [compose(sheet, quantise(rgb, palette)) for sheet, rgb in zip(SHEETS, rendered)]

    for sheet, idx in zip(SHEETS, indexed):
        write(os.path.join(args.out, "resources", "bitmaps", f"{sheet.id}.bmp"), bmp_bytes(idx, palette))
    for rid, data in sorted(build_icons().items()):
        write(os.path.join(args.out, "resources", "icons", f"{rid}.ico"), data)
    for name, data in sorted(build_desktop_icons().items()):
        write(os.path.join(args.out, "resources", "icons", "hicolor", name), data)
    write(os.path.join(args.out, "docs", "art", "contact-sheet.png"), contact_sheet(indexed, palette))


if __name__ == "__main__":
    try:
        main()
    except ArtError as e:
        print(f"art build failed: {e}", file=sys.stderr)
        sys.exit(1)
