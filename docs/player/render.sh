#!/bin/sh
# Rebuilds the player screenshots from the renderer's default run (1024x768, start tick 1000,
# 17 ms a frame), cropped to the 400 x 600 playfield; the HUD close-up is three times enlarged.
# Usage: docs/player/render.sh [renderer]
# The renderer is the argument, else $VEX_RENDER, else build/bin/vexillantine-render; a build
# directory is accepted in its place.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../find-renderer.sh"

"$render" --frames 620 --png "$tmp" --png-frames 97,113,372,619 >/dev/null
f() { printf '%s/frame-%06d.png' "$tmp" "$1"; }
shot() { convert "$(f "$1")" -crop 400x600+312+84 +repage -strip "$here/$2"; }

shot 97 angel-front-ring-trail.png
shot 113 angel-turned-right-rings.png
shot 372 blinking-feathers-chain-reset.png
shot 619 charging-homing-trails.png
convert "$(f 113)" -crop 320x50+312+84 +repage -scale 300% -strip "$here/hud-3x.png"
