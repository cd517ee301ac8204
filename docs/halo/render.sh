#!/bin/sh
# Rebuilds the round-2 boss screenshots from scripted runs (start tick 5000, 17 ms a frame), the
# same runs the second-round test plays, at 1024x768 and at 640x480; each picture is the playfield
# only. The frame numbers are those of the runs as rounds 0 and 1 play today: when an earlier
# round changes, round 2 comes at another frame with other draws, and the frames must be picked
# again (the renderer's --trace shows BossRound and every slot).
# Usage: docs/halo/render.sh [renderer]
# The renderer is the argument, else $VEX_RENDER, else build/bin/vexillantine-render; a build
# directory is accepted in its place.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../find-renderer.sh"

"$render" --frames 2980 --start-tick 5000 --png "$tmp/big" \
  --png-frames 2179,2262,2280,2448,2603,2640,2641,2966,2975 >/dev/null
"$render" --screen 640x480 --frames 3370 --start-tick 5000 \
  --png "$tmp/small" --png-frames 2365,2663,3152,3368 >/dev/null
big() { convert "$(printf '%s/big/frame-%06d.png' "$tmp" "$1")" -crop 400x600+312+84 +repage -strip "$here/$2"; }
small() { convert "$(printf '%s/small/frame-%06d.png' "$tmp" "$1")" -crop 400x480+120+0 +repage -strip "$here/$2"; }

big 2179 1024x768-swing-out.png           # the blade arm swinging out past its grey swoosh fan
big 2262 1024x768-thrown-blade-out.png    # the thrown blade on its chain at the player's height
big 2280 1024x768-thrown-blade-back.png   # the blade flying back out, mirrored
big 2448 1024x768-claw-regrowth.png       # a new claw blinking beside the body, tethered already
big 2603 1024x768-grab.png                # the closed claw carrying the angel to the body
big 2640 1024x768-drain-red.png           # the drain beam, red under a blue tether
big 2641 1024x768-drain-cyan.png          # the drain beam, cyan under a red tether
big 2966 1024x768-dying.png               # the body's wreck and both arms breaking off
big 2975 1024x768-dying-flares.png        # the wrecks among their flares
small 2365 640x480-drain.png
small 2663 640x480-blade-regrowth.png
small 3152 640x480-carried.png
small 3368 640x480-dying.png
