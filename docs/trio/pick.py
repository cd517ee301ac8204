# Picks the frames of round 3 worth a picture from a renderer trace (JSON lines on stdin): prints
# "frame name" lines, found by what the records do, so the pictures follow the game.
import json
import sys

prefix = sys.argv[1]
frames = []
for line in sys.stdin:
    j = json.loads(line)
    if j["globals"]["BossRound"] != 3:
        if frames:
            break
        continue
    by = {}
    for a in j.get("actors", []):
        by.setdefault(a["behavior"], []).append(a)
    orbs = sum(1 for b in j.get("bullets", []) if b["behavior"] == "OrbShot")
    frames.append((j["frame"], j["globals"], by, orbs))

def first(test, after=0):
    for f, g, by, orbs in frames:
        if f >= after and test(g, by, orbs):
            return f
    raise SystemExit("pick.py: no frame for a picture")

def one(by, name):
    return by.get(name, [None])[0]

wake = first(lambda g, by, o: g["BossEntered"] == 1)
def burning(by):
    return sum(1 for p in by.get("FlamePillar", []) if p["status"] & 2)

def field(by, name, key):
    record = one(by, name)
    return record[key] if record else None

darts = first(lambda g, by, o: len(by.get("HomingDart", [])) >= 4, wake)
# Past a quarter turn: the beam points down into the playfield while the earlier columns burn.
sweep = first(lambda g, by, o: 150 <= (field(by, "BoundFigureA", "param") or 0) <= 230
              and burning(by) >= 4, wake)
brk = first(lambda g, by, o: "BoundFigureBreak" in by, wake)
# Late enough that the break's score pop-up has gone.
settled = first(lambda g, by, o: not any(p["param"] == 5000 for p in by.get("ScorePopup", [])),
                brk + 60)
lance = first(lambda g, by, o: field(by, "BoundFigureB", "counter2") == 8, settled)
spray = first(lambda g, by, o: field(by, "BoundFigureC", "counter2") == 45, settled)
print(darts, prefix + "darts.png")
print(sweep, prefix + "sweep-pillars.png")
print(brk + 40, prefix + "break.png")
print(lance, prefix + "lance.png")
print(spray, prefix + "spray.png")
