#!/bin/sh
# Rebuilds the round-4 boss screenshots from scripted runs (start tick 5000, 17 ms a frame) from
# window creation, at 1024x768 and at 640x480, the runs the round-4 test plays. The frames are
# picked from each run's trace by what is on screen in round 4, so they follow the earlier rounds
# however long those take; each picture is the playfield only.
# Usage: docs/coat/render.sh [renderer]
# The renderer is the argument, else $VEX_RENDER, else build/bin/vexillantine-render; a build
# directory is accepted in its place. Needs python3 and ImageMagick's convert.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../find-renderer.sh"

# Prints "name frame" for each picture: the first round-4 frame that shows it.
pick() {
  python3 - "$1" <<'PY'
import json, sys
wanted = {}
def want(name, frame):
    wanted.setdefault(name, frame)
for line in open(sys.argv[1]):
    d = json.loads(line)
    if d["globals"]["BossRound"] != 4:
        if wanted:
            break
        continue
    f = d["frame"]
    actors = d.get("actors", [])
    bullets = d.get("bullets", [])
    def a(kind):
        return [x for x in actors if x["behavior"] == kind]
    def b(kind):
        return [x for x in bullets if x["behavior"] == kind]
    boss = a("CoatBoss")
    dying = a("CoatBossDying")
    # A materialising gun whose tether was drawn this frame has an odd bob index after its call.
    tethered = [g for g in a("SummonedGun") if g["scaleX"] < 1 and g["counter2"] % 2 == 1
                and g["scaleX"] > 0.5]
    if a("CommandBubble") and a("CommandBubble")[0]["counter1"] >= 6 and tethered:
        want("bubble-gun", f)
    if tethered and boss and boss[0]["hp"] > 60:
        want("tether", f)
    armed = [g for g in a("SummonedGun") if g["scaleX"] == 1 and g["status"] & 2]
    if armed and len(b("GunTracer")) >= 4:
        want("gun-firing", f)
    # The wing tips fire with a charge gathering: the first frame before its comets fly.
    if boss and boss[0]["hp"] <= 60 and len(b("OrbShot")) >= 6 and len(b("PelletShot")) >= 6 \
            and not b("ChargeComet") and not b("CometTrail"):
        want("wing-shots", f)
    g = b("ChargeGather")
    if g and g[0]["phase"] <= 25:
        want("gathering", f)
    lit = [c for c in b("ChargeComet") if c["counter0"] == 1 and c["phase"] == 7]
    if lit and len(b("ChargeComet")) == 2:
        want("comet", f)
    if dying and dying[0]["counter1"] == 0 and dying[0]["counter2"] == 20:
        want("dying-flares", f)
    if dying and dying[0]["counter1"] == 1 and dying[0]["param"] == 14:
        want("melting-spread", f)
    if dying and dying[0]["counter1"] == 1 and dying[0]["param"] == 55:
        want("melting-sag", f)
for name, frame in wanted.items():
    print(name, frame)
PY
}

# shoot SIZE CROP PREFIX NAMES: one run with a trace, then one run for its pictures.
shoot() {
  size=$1 crop=$2 prefix=$3
  shift 3
  "$render" --screen "$size" --frames 20000 --start-tick 5000 --trace "$tmp/trace" >/dev/null
  pick "$tmp/trace" >"$tmp/picked"
  rm -f "$tmp/trace"
  frames=""
  last=0
  for name in "$@"; do
    frame=$(awk -v n="$name" '$1 == n { print $2 }' "$tmp/picked")
    [ -n "$frame" ] || { echo "render.sh: no frame shows $name at $size" >&2; exit 1; }
    frames="$frames${frames:+,}$frame"
    [ "$frame" -gt "$last" ] && last=$frame
  done
  rm -rf "$tmp/png"
  "$render" --screen "$size" --frames "$last" --start-tick 5000 --png "$tmp/png" \
    --png-frames "$frames" >/dev/null
  for name in "$@"; do
    frame=$(awk -v n="$name" '$1 == n { print $2 }' "$tmp/picked")
    convert "$(printf '%s/png/frame-%06d.png' "$tmp" "$frame")" -crop "$crop" +repage -strip \
      "$here/$prefix-$name.png"
    echo "$prefix-$name.png: frame $frame"
  done
}

shoot 1024x768 400x600+312+84 1024x768 bubble-gun tether gun-firing wing-shots gathering comet \
  dying-flares melting-spread melting-sag
shoot 640x480 400x480+120+0 640x480 bubble-gun wing-shots comet melting-spread
