#!/bin/sh
# Rebuilds the round-1 boss screenshots from scripted runs (start tick 5000, 17 ms a frame), the
# same runs the round test plays, at 1024x768 and at 640x480; each picture is the playfield only.
# The frames are found in each run's trace, counted from the events of round 1, so the pictures
# follow the fight if earlier rounds change.
# Usage: docs/rifleman/render.sh [renderer]
# The renderer is the argument, else $VEX_RENDER, else build/bin/vexillantine-render; a build
# directory is accepted in its place.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../find-renderer.sh"

# Prints "approach beamVolley drain sphereVolley sphere seekers dying beam x y" for a trace: frames
# counted from the entrance's end, the first beam, the first frame in which a beam at least 60
# pixels long drains the angel, the first sphere that lives 28 frames, the first seekers and the
# death; then the first beam's own first frame and where the rifleman stands in it.
frames() {
  awk '
    # The number after "key": in the first record of the behaviour, or "" when there is none.
    function field(behavior, key,   rest) {
      if (!match($0, "\"behavior\":\"" behavior "\"[^}]*\"" key "\":-?[0-9]+")) return ""
      rest = substr($0, RSTART, RLENGTH)
      sub(/.*:/, "", rest)
      return rest + 0
    }
    { f = NR - 1; life = field("PlayerAngel", "hp"); length_ = field("RifleBeam", "counter1") }
    index($0, "\"BossRound\":1,") == 0 { last = life; next }
    woke == "" && index($0, "\"BossEntered\":1,") { woke = f }
    woke == "" { last = life; next }
    beam == "" && index($0, "\"behavior\":\"RifleBeam\"") {
      beam = f; bx = field("RiflemenBoss", "x"); by = field("RiflemenBoss", "y")
    }
    drain == "" && length_ != "" && length_ >= 60 && last - life == 1 { drain = f }
    { last = life }
    seek == "" && index($0, "\"behavior\":\"SphereSeeker\"") { seek = f }
    dying == "" && index($0, "\"behavior\":\"RiflemenBossDying\"") { dying = f }
    index($0, "\"behavior\":\"FaceSphere\"") { run++ } !index($0, "\"behavior\":\"FaceSphere\"") { run = 0 }
    sphere == "" && run == 28 { sphere = f }
    END { print woke + 38, beam + 8, drain, sphere - 19, sphere, seek + 7, dying + 6, beam, bx, by }
  ' "$1"
}

"$render" --frames 3000 --start-tick 5000 --trace "$tmp/big.jsonl" >/dev/null
"$render" --screen 640x480 --frames 3000 --start-tick 5000 --trace "$tmp/small.jsonl" >/dev/null
set -- $(frames "$tmp/big.jsonl")
b_approach=$1 b_volley=$2 b_drain=$3 b_unfold=$4 b_sphere=$5 b_seekers=$6 b_dying=$7
b_beam=$8 b_x=$9 b_y=${10}
set -- $(frames "$tmp/small.jsonl")
s_approach=$1 s_volley=$2 s_sphere=$5 s_seekers=$6 s_dying=$7

"$render" --frames $((b_dying + 1)) --start-tick 5000 --png "$tmp/big" \
  --png-frames "$b_beam,$b_approach,$b_volley,$b_drain,$b_unfold,$b_sphere,$b_seekers,$b_dying" \
  >/dev/null
"$render" --screen 640x480 --frames $((s_dying + 1)) --start-tick 5000 --png "$tmp/small" \
  --png-frames "$s_approach,$s_volley,$s_sphere,$s_seekers,$s_dying" >/dev/null
big() { convert "$(printf '%s/big/frame-%06d.png' "$tmp" "$1")" -crop 400x600+312+84 +repage -strip "$here/$2"; }
# Twice enlarged, round the rifleman where the first beam is born: its first frame and eight later.
muzzle() {
  for n in "$b_beam" "$b_volley"; do
    convert "$(printf '%s/big/frame-%06d.png' "$tmp" "$n")" -crop "170x130+$((b_x - 120))+$((b_y - 100))" \
      +repage -scale 200% "$tmp/muzzle-$n.png"
  done
  convert "$tmp/muzzle-$b_beam.png" "$tmp/muzzle-$b_volley.png" -background "#585860" \
    -splice 8x0 +append -gravity east -splice 8x0 -gravity north -splice 0x8 -gravity south -splice 0x8 \
    -strip "$here/$1"
}
small() { convert "$(printf '%s/small/frame-%06d.png' "$tmp" "$1")" -crop 400x480+120+0 +repage -strip "$here/$2"; }

big "$b_approach" 1024x768-approach.png          # sliding in from beyond the right edge
big "$b_volley" 1024x768-beam-volley.png         # rifle raised, cyan smoke, the beam growing
big "$b_drain" 1024x768-beam-drain.png           # a beam crossing the angel, drain sparks
big "$b_unfold" 1024x768-sphere-volley.png       # the sphere unfolding, grey smoke
big "$b_sphere" 1024x768-sphere.png              # the sphere dashing, its face on the angel
big "$b_seekers" 1024x768-seekers.png            # eight seekers' trails after the burst
big "$b_dying" 1024x768-dying.png                # the wreck flickering among flares
muzzle 1024x768-muzzle.png                       # the beam born at the raised rifle's muzzle
small "$s_approach" 640x480-approach.png
small "$s_volley" 640x480-beam-volley.png
small "$s_sphere" 640x480-sphere.png
small "$s_seekers" 640x480-seekers.png
small "$s_dying" 640x480-dying.png
echo "1024x768: $b_approach $b_volley $b_drain $b_unfold $b_sphere $b_seekers $b_dying (muzzle $b_beam)"
echo "640x480: $s_approach $s_volley $s_sphere $s_seekers $s_dying"
