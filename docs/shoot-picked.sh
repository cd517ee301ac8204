# Sourced by render.sh scripts after find-renderer.sh: shoot SCREEN CROP PREFIX makes one scripted
# run (start tick 5000) with a trace, lets the folder's pick.py choose frames from it ("frame
# name" lines), renders just those frames and crops each to the playfield as $here/NAME.
shoot() {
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
