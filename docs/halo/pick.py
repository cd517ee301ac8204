# Picks the frames of round 2 worth a picture from a renderer trace (JSON lines on stdin): prints
# "frame name" lines, found by what the haloed body and its arms do, so the pictures follow the
# game however long the earlier rounds take. The trace shows each record after its frame's call.
import json
import sys

HELD = 0x04
SWINGING_OUT, BLADE_OUT = 1, 3

prefix = sys.argv[1]
frames = []
for line in sys.stdin:
    j = json.loads(line)
    if j["globals"]["BossRound"] != 2:
        if frames:
            break
        continue
    by = {}
    for a in j.get("actors", []):
        by.setdefault(a["behavior"], []).append(a)
    frames.append((j["frame"], j["globals"], by))
if not frames:
    raise SystemExit("pick.py: the trace never reaches round 2")


def one(by, name):
    return by.get(name, [None])[0]


def field(by, name, key):
    record = one(by, name)
    return record[key] if record else None


def first(test, after=0):
    for f, g, by in frames:
        if f >= after and test(g, by):
            return f
    raise SystemExit("pick.py: no frame for a picture")


def carrying(g, by):
    # Braked (both marks) and on its way home, before the drain starts.
    claw = one(by, "ClawArm")
    return (claw is not None and claw["status"] & HELD and claw["counter0"] == 3
            and g["BossScratchA"] == 0 and abs(claw["vx"]) + abs(claw["vy"]) >= 4)


wake = first(lambda g, by: g["BossEntered"] == 1)
# The arm's fan is drawn on odd frames of the swing; the thrown blade's on odd frames before 20.
swing = first(lambda g, by: field(by, "BladeArm", "counter1") == SWINGING_OUT
              and field(by, "BladeArm", "counter0") == 5, wake)
out = first(lambda g, by: field(by, "ThrownBlade", "counter1") == 0
            and field(by, "ThrownBlade", "counter0") == 7, wake)
back = first(lambda g, by: field(by, "ThrownBlade", "counter1") == 1
             and field(by, "ThrownBlade", "counter0") == 5, wake)
# A regrowing part is drawn on odd frames only.
claw_regrow = first(lambda g, by: field(by, "ClawArmRegrow", "counter0") == 11, wake)
blade_regrow = first(lambda g, by: field(by, "BladeArmRegrow", "counter0") == 11, wake)
carried = first(carrying, wake)
# The drain counts down from 30 in BossScratchA. The body's counter0 reads 1 after a frame whose
# tethers were blue, and under blue tethers the beams are red.
drain = first(lambda g, by: 26 <= g["BossScratchA"] <= 28
              and field(by, "HaloBoss", "counter0") == 1, wake)
# The body's wreck counts down from 30.
dying = first(lambda g, by: field(by, "HaloBossDying", "counter0") == 27, wake)
flares = first(lambda g, by: field(by, "HaloBossDying", "counter0") == 18, wake)
late = first(lambda g, by: field(by, "HaloBossDying", "counter0") == 10, wake)

if prefix.startswith("1024"):
    print(swing, prefix + "swing-out.png")
    print(out, prefix + "thrown-blade-out.png")
    print(back, prefix + "thrown-blade-back.png")
    print(claw_regrow, prefix + "claw-regrowth.png")
    print(carried, prefix + "grab.png")
    print(drain, prefix + "drain-red.png")
    print(drain + 1, prefix + "drain-cyan.png")
    print(dying, prefix + "dying.png")
    print(flares, prefix + "dying-flares.png")
else:
    print(drain + 1, prefix + "drain.png")
    print(blade_regrow, prefix + "blade-regrowth.png")
    print(carried, prefix + "carried.png")
    print(late, prefix + "dying.png")
