#!/bin/sh
# Rebuilds the stage screenshots from a scripted run of the default screen (1024x768, start tick
# 1000, 17 ms a frame).
# Usage: docs/stage/render.sh [renderer]
# The renderer is the argument, else $VEX_RENDER, else build/bin/vexillantine-render; a build
# directory is accepted in its place.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../find-renderer.sh"

"$render" --frames 562 --png "$tmp" \
  --png-frames 49,60,78,82,86,90,480,492,510,545,555,560 >/dev/null
f() { printf '%s/frame-%06d.png' "$tmp" "$1"; }
playfield='-crop 400x600+312+84 +repage'
out() { printf '%s' "$here/$1"; }

# The opening banners: the whole playfield, then the text four times enlarged.
convert "$(f 49)" $playfield -strip "$(out banners.png)"
convert "$(f 49)" "$(f 60)" -crop 280x56+300+376 +repage -append -scale 400% -strip \
  "$(out banners-zoom.png)"
# The first wave, a crossing wave, every fourth frame.
convert "$(f 78)" "$(f 82)" "$(f 86)" "$(f 90)" $playfield +append -strip "$(out wave.png)"
# The boss entrance: growing and spinning, standing, blinking, and the burst that wakes the boss.
convert "$(f 480)" "$(f 492)" "$(f 510)" "$(f 545)" "$(f 555)" "$(f 560)" $playfield +append \
  -resize 50% -strip "$(out entrance.png)"
