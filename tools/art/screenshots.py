"""Lays out frames written by the renderer as the in-game screenshots of docs/art/."""

import json
import os
import sys

from PIL import Image

GAP = 8
BACK = (88, 88, 96)


def frame(src, n):
    return Image.open(os.path.join(src, f"frame-{n:06d}.png")).convert("RGB")


def positions(src, frames):
    """Where each actor stands in the given frames, by behaviour, from the renderer's trace."""
    found = {}
    with open(os.path.join(src, "trace.jsonl"), encoding="utf-8") as f:
        for line in f:
            d = json.loads(line)
            if d["frame"] in frames:
                found[d["frame"]] = {a["behavior"]: (a["x"], a["y"]) for a in d.get("actors", [])
                                     if a.get("behavior")}
    return found


def around(img, centre, w=150, h=120):
    x = min(max(centre[0] - w // 2, 0), img.width - w)
    y = min(max(centre[1] - h // 2, 0), img.height - h)
    return img.crop((x, y, x + w, y + h))


def row(images, scale=1):
    images = [i.resize((i.width * scale, i.height * scale), Image.NEAREST) for i in images]
    out = Image.new("RGB", (sum(i.width for i in images) + GAP * (len(images) + 1),
                            max(i.height for i in images) + 2 * GAP), BACK)
    x = GAP
    for i in images:
        out.paste(i, (x, GAP))
        x += i.width + GAP
    return out


def save(img, path):
    img.save(path, format="PNG", optimize=False, compress_level=9)


def main(src, dst):
    os.makedirs(dst, exist_ok=True)
    # The angel among the first wave's panels, facing the viewer and turned to the side.
    save(row([frame(src, 90), frame(src, 300)]), os.path.join(dst, "ingame-wave.png"))
    # The round-0 boss: its entrance, the arm sweep with the hand flares, a lock-on volley.
    save(row([frame(src, n) for n in (545, 640, 700, 760)]), os.path.join(dst, "ingame-torso.png"))
    # The boss breaking up in flares, and the round-clear shutter.
    save(row([frame(src, n) for n in (795, 805, 1100)]), os.path.join(dst, "ingame-flares-shutter.png"))
    # Details three times enlarged: the angel in flight and the torso with its glows.
    at = positions(src, {60, 300, 640})
    save(row([around(frame(src, 60), at[60]["PlayerAngel"]),
              around(frame(src, 300), at[300]["PlayerAngel"]),
              around(frame(src, 640), at[640]["TorsoBoss"])], scale=3),
         os.path.join(dst, "ingame-zoom.png"))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
