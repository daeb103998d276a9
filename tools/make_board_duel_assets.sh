#!/bin/sh
# Writes the duel opponent's lightning: the skeleton files
# ani/shandian/skeleton.json + skeleton.atlas (one looping animation
# "shandian", 0.3 s, a bolt 720 points long so that a vertical scale of
# length / 720 spans a strike) and the manifest entry of their atlas page
# picture.
#
# Run from the repository root: tools/make_board_duel_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours is
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"
dir="$root/ani/shandian"
mkdir -p "$dir"

cat >"$dir/skeleton.atlas" <<'ATLAS'

skeleton.png
size: 64,720
format: RGBA8888
filter: Linear,Linear
repeat: none
bolt
  rotate: false
  xy: 0, 0
  size: 64, 720
  orig: 64, 720
  offset: 0, 0
  index: -1
ATLAS

cat >"$dir/skeleton.json" <<'JSON'
{
  "skeleton": {"spine": "3.6", "width": 64, "height": 720},
  "bones": [{"name": "root"}],
  "slots": [{"name": "bolt", "bone": "root", "attachment": "bolt"}],
  "skins": {"default": {"bolt": {"bolt": {"y": -360, "width": 64, "height": 720}}}},
  "animations": {
    "shandian": {"bones": {"root": {
      "scale": [{"time": 0, "x": 1.0, "y": 1.0}, {"time": 0.15, "x": 1.4, "y": 1.0}, {"time": 0.3, "x": 1.0, "y": 1.0}]
    }}}
  }
}
JSON

mine='{"pictures": {"ani/shandian/skeleton.png": {"size": [64, 720], "color": "#B0E0FF", "shape": "rect"}}}'
merge_pictures "$mine"
echo "duel assets written under $root"
