"""Lays out frames written by the renderer as the in-game screenshots of docs/art/.

  screenshots.py frames TRACE   prints the frames to render, comma-separated
  screenshots.py SRC DST        lays out SRC's frames (and SRC/trace.jsonl) as DST/ingame-*.png

The round-0 pictures use fixed frames of the run. The bosses of rounds 1 to 4 come at frames that
depend on how long every earlier round lasts, so their frames are picked from the trace by what
is on screen."""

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


def column(rows):
    """Rows of one width stacked, sharing their edge gaps."""
    if len({r.width for r in rows}) > 1:
        raise SystemExit(f"screenshots.py: rows of different widths {[r.width for r in rows]}")
    height = sum(r.height for r in rows) - GAP * (len(rows) - 1)
    out = Image.new("RGB", (max(r.width for r in rows), height), BACK)
    y = 0
    for r in rows:
        out.paste(r, (0, y))
        y += r.height - GAP
    return out


def save(img, path):
    img.save(path, format="PNG", optimize=False, compress_level=9)


# Frames of round 0 and the first wave, fixed: that round never changes. What the captions name
# in them, checked against the trace so that a caption cannot drift from its picture.
FIXED = (60, 90, 300, 545, 640, 700, 760, 795, 805, 1100)
SHOWS = {90: "PanelSweeper", 545: "BossEntrance", 640: "LockOnReticle", 700: "OrbShot",
         760: "LockOnReticle", 795: "FlareMedium", 805: "FlareMedium", 1100: "RoundClear"}
NOT_SHOWN = "SwoopHawk"  # the sweep: this run's torso falls before its first


def check_fixed(trace):
    with open(trace, encoding="utf-8") as f:
        for line in f:
            d = json.loads(line)
            names = {r["behavior"] for r in d.get("actors", []) + d.get("bullets", [])}
            if d["frame"] in SHOWS and SHOWS[d["frame"]] not in names:
                raise SystemExit(f"screenshots.py: frame {d['frame']} has no {SHOWS[d['frame']]}")
            if d["frame"] <= max(FIXED) and NOT_SHOWN in names:
                raise SystemExit(f"screenshots.py: frame {d['frame']} has a {NOT_SHOWN}: "
                                 "docs/art/README.md says this run has none")
HELD = 0x04


def boss_frames(trace):
    """The frame of each picture of the bosses of rounds 1 to 4, found in the trace."""
    rows = []
    with open(trace, encoding="utf-8") as f:
        for line in f:
            d = json.loads(line)
            r = d["globals"]["BossRound"]
            if rows and r == 0:
                break  # the cycle starts over
            if r == 0:
                continue
            by = {}
            for a in d.get("actors", []):
                by.setdefault(a["behavior"], []).append(a)
            rows.append((d["frame"], d["globals"], by))

    def first(name, test, after=0):
        for n, g, by in rows:
            if n >= after and test(g, by):
                return n
        raise SystemExit(f"screenshots.py: no frame for {name}")

    def one(by, behavior):
        return by.get(behavior, [None])[0]

    def field(by, behavior, key):
        a = one(by, behavior)
        return a[key] if a else None

    woke = {r: first(f"round {r}", lambda g, by, r=r: g["BossRound"] == r and g["BossEntered"] == 1)
            for r in (1, 2, 3, 4)}

    # The rifleman eight frames into his first beam volley, rifle raised.
    beam = first("the beam", lambda g, by: "RifleBeam" in by, woke[1]) + 8
    # The face sphere's ninth frame: unfolded beside him.
    sphere = None
    run = 0
    for n, g, by in rows:
        run = run + 1 if n >= woke[1] and "FaceSphere" in by else 0
        if run == 9:
            sphere = n
            break
    if sphere is None:
        raise SystemExit("screenshots.py: no frame for the sphere")

    # The haloed body with both arms at rest on it, well inside the playfield, before a drain.
    def halo_at_rest(g, by):
        body, blade, claw = one(by, "HaloBoss"), one(by, "BladeArm"), one(by, "ClawArm")
        return (g["BossRound"] == 2 and body and blade and claw and blade["counter1"] == 0
                and 12 <= claw["phase"] < 120 and not claw["status"] & HELD
                and "ThrownBlade" not in by and 120 <= body["y"] <= 420 and 80 <= body["x"] <= 320)
    halo = first("the haloed body at rest", halo_at_rest, woke[2])

    # The bound pair's beam sweeping down past a quarter turn with four flame columns burning.
    def sweeping(g, by):
        burning = sum(1 for p in by.get("FlamePillar", []) if p["status"] & 2)
        return 150 <= (field(by, "BoundFigureA", "param") or 0) <= 230 and burning >= 4
    sweep = first("the sweep", sweeping, woke[3])
    # The freed pair 45 frames into a spray, once the break's 5000 popup has gone.
    broke = first("the break", lambda g, by: "BoundFigureBreak" in by, woke[3])
    settled = first("the freed pair", lambda g, by: not any(
        p["param"] == 5000 for p in by.get("ScorePopup", [])), broke + 60)
    spray = first("the spray", lambda g, by: field(by, "BoundFigureC", "counter2") == 45, settled)

    # The coated man with his bubble's text and a half-grown gun on its tether (a gun's bob index
    # is odd after a call that drew the tether).
    def bubble(g, by):
        text = field(by, "CommandBubble", "counter1")
        guns = [a for a in by.get("SummonedGun", []) if 0.5 < a["scaleX"] < 1 and a["counter2"] % 2]
        return g["BossRound"] == 4 and text is not None and text >= 6 and guns
    coat = first("the bubble", bubble, woke[4])

    return {"beam": beam, "sphere": sphere, "halo": halo, "sweep": sweep, "spray": spray,
            "coat": coat}


def boss_pictures(src, dst, picked):
    # One frame of each: the rifleman's beam, the haloed body, the bound pair's sweep, the coat.
    save(row([frame(src, picked[k]) for k in ("beam", "halo", "sweep", "coat")]),
         os.path.join(dst, "ingame-bosses.png"))
    # Twice enlarged, in two rows: the rifleman's volley, his face sphere, the haloed body with
    # both arms; the bound pair among their flame columns, the freed violet figure's spray, the
    # coated man with his wings and bubble.
    at = positions(src, set(picked.values()))

    def near(key, behavior, w, h, dx=0, dy=0):
        x, y = at[picked[key]][behavior]
        return around(frame(src, picked[key]), (x + dx, y + dy), w, h)

    # Both rows 660 pixels of crops wide, so that they line up: the coat's wings need 260.
    save(column([row([near("beam", "RiflemenBoss", 220, 300, dx=-50),
                      near("sphere", "FaceSphere", 220, 300),
                      near("halo", "HaloBoss", 220, 300, dy=30)], scale=2),
                 row([near("sweep", "BoundFigureA", 200, 300, dx=40, dy=30),
                      near("spray", "BoundFigureC", 200, 300, dx=-50, dy=70),
                      near("coat", "CoatBoss", 260, 300, dy=-10)], scale=2)]),
         os.path.join(dst, "ingame-bosses-zoom.png"))


def main(src, dst):
    check_fixed(os.path.join(src, "trace.jsonl"))
    os.makedirs(dst, exist_ok=True)
    # The angel among the first wave's panels, facing the viewer and turned to the side.
    save(row([frame(src, 90), frame(src, 300)]), os.path.join(dst, "ingame-wave.png"))
    # The round-0 boss: its entrance, a lock-on volley, the angel under it among its orbs, a second
    # lock-on (this run has no sweep: the boss falls before its first).
    save(row([frame(src, n) for n in (545, 640, 700, 760)]), os.path.join(dst, "ingame-torso.png"))
    # The boss breaking up in flares, and the round-clear shutter.
    save(row([frame(src, n) for n in (795, 805, 1100)]), os.path.join(dst, "ingame-flares-shutter.png"))
    # Details three times enlarged: the angel in flight and the torso with its glows.
    at = positions(src, {60, 300, 640})
    save(row([around(frame(src, 60), at[60]["PlayerAngel"]),
              around(frame(src, 300), at[300]["PlayerAngel"]),
              around(frame(src, 640), at[640]["TorsoBoss"])], scale=3),
         os.path.join(dst, "ingame-zoom.png"))


    boss_pictures(src, dst, boss_frames(os.path.join(src, "trace.jsonl")))


if __name__ == "__main__":
    if sys.argv[1] == "frames":
        print(",".join(str(n) for n in sorted(set(FIXED) | set(boss_frames(sys.argv[2]).values()))))
    else:
        main(sys.argv[1], sys.argv[2])
