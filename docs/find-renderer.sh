# Sourced by the docs' render.sh scripts: sets $render to the renderer named by the script's first
# argument, else $VEX_RENDER, else build/bin/vexillantine-render (a build directory is accepted in
# its place), and $tmp to a scratch folder removed on exit.
render=${1:-${VEX_RENDER:-"$(dirname "$here")/../build/bin/vexillantine-render"}}
[ -d "$render" ] && render="$render/bin/vexillantine-render"
if ! [ -x "$render" ]; then
  echo "render.sh: no renderer at $render (build vexillantine-render, or name it)" >&2
  exit 1
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
