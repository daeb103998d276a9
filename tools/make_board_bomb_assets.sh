#!/bin/sh
# Writes the colour-bomb ray's butterfly burst: the skeleton files
# ani/yuansu/skeleton.json + skeleton.atlas (one animation "a1", 0.4 s) and the
# manifest entry of their atlas page picture.
#
# Run from the repository root: tools/make_board_bomb_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours is
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"
dir="$root/ani/yuansu"
mkdir -p "$dir"

cat >"$dir/skeleton.atlas" <<'ATLAS'

skeleton.png
size: 96,96
format: RGBA8888
filter: Linear,Linear
repeat: none
body
  rotate: false
  xy: 0, 0
  size: 96, 96
  orig: 96, 96
  offset: 0, 0
  index: -1
ATLAS

cat >"$dir/skeleton.json" <<'JSON'
{
  "skeleton": {"spine": "3.6", "width": 120, "height": 120},
  "bones": [{"name": "root"}],
  "slots": [{"name": "body", "bone": "root", "attachment": "body"}],
  "skins": {"default": {"body": {"body": {"width": 96, "height": 96}}}},
  "animations": {
    "a1": {"bones": {"root": {
      "scale": [{"time": 0, "x": 0.3, "y": 0.3}, {"time": 0.2, "x": 1.2, "y": 1.2}, {"time": 0.4, "x": 0.8, "y": 0.8}],
      "rotate": [{"time": 0, "angle": 0}, {"time": 0.4, "angle": 90}]
    }}}
  }
}
JSON

mine='{"pictures": {"ani/yuansu/skeleton.png": {"size": [96, 96], "color": "#FFE070", "shape": "circle"}}}'
merge_pictures "$mine"
echo "board special assets written under $root"
