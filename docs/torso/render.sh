#!/bin/sh
# Rebuilds the round-0 boss screenshots from scripted runs (start tick 5000, 17 ms a frame), the
# same runs the first-round test plays, at 1024x768 and at 640x480; each picture is the playfield
# only.
# Usage: docs/torso/render.sh [renderer]
# The renderer is the argument, else $VEX_RENDER, else build/bin/vexillantine-render; a build
# directory is accepted in its place.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../find-renderer.sh"

"$render" --frames 960 --start-tick 5000 --png "$tmp/big" \
  --png-frames 552,636,714,740,770,957 >/dev/null
"$render" --screen 640x480 --frames 1005 --start-tick 5000 \
  --png "$tmp/small" --png-frames 640,670,970,1003 >/dev/null
big() { convert "$(printf '%s/big/frame-%06d.png' "$tmp" "$1")" -crop 400x600+312+84 +repage -strip "$here/$2"; }
small() { convert "$(printf '%s/small/frame-%06d.png' "$tmp" "$1")" -crop 400x480+120+0 +repage -strip "$here/$2"; }

big 552 1024x768-entrance.png               # the entrance, the torso's ghost in the hexagon
big 636 1024x768-lock-on.png                # the crosshair locked on: chest glows, tether, orbs
big 714 1024x768-sweep-out.png              # arms swinging out, pellet pairs, the hawk spinning
big 740 1024x768-sweep-back.png             # arms on the way back, the hawk reared up
big 770 1024x768-second-sweep.png           # a new sweep while the first hawk dives
big 957 1024x768-dying.png                  # flailing arms, medium flares, the 12000 popup's first digit
small 640 640x480-sweep-back.png
small 670 640x480-hawk-diving.png
small 970 640x480-lock-on.png
small 1003 640x480-dying.png
