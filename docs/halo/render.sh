#!/bin/sh
# Rebuilds the round-2 boss screenshots from scripted runs (start tick 5000, 17 ms a frame), the
# same runs the second-round test plays, at 1024x768 and at 640x480. The frames are picked from
# each run's trace by what the body and its arms are doing (pick.py), so they follow the game
# however long the earlier rounds take; each picture is the playfield only.
# Usage: docs/halo/render.sh [renderer]
# The renderer is the argument, else $VEX_RENDER, else build/bin/vexillantine-render; a build
# directory is accepted in its place. Needs python3 and ImageMagick's convert.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../find-renderer.sh"

shoot() { # screen crop prefix
  "$render" --screen "$1" --frames 40000 --start-tick 5000 --trace "$tmp/trace" >/dev/null
  python3 "$here/pick.py" "$3" <"$tmp/trace" >"$tmp/picks"
  frames=$(cut -d' ' -f1 "$tmp/picks" | sort -n | paste -sd, -)
  rm -rf "$tmp/png"
  "$render" --screen "$1" --frames "${frames##*,}" --start-tick 5000 --png "$tmp/png" \
    --png-frames "$frames" >/dev/null
  while read -r frame name; do
    convert "$(printf '%s/png/frame-%06d.png' "$tmp" "$frame")" -crop "$2" +repage -strip \
      "$here/$name"
    echo "$name: frame $frame"
  done <"$tmp/picks"
}

shoot 1024x768 400x600+312+84 1024x768-
shoot 640x480 400x480+120+0 640x480-
