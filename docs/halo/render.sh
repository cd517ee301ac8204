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
. "$here/../shoot-picked.sh"

shoot 1024x768 400x600+312+84 1024x768-
shoot 640x480 400x480+120+0 640x480-
