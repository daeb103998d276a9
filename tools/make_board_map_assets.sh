#!/bin/sh
# Writes the level maps' picture-manifest entry: the board tileset that every
# map/mapN.tmx names ("board_tiles.png", two 78 x 78 tiles side by side: a
# board cell and the border/hole). The maps and the catalogue themselves come
# from tools/make_levels.py.
#
# Run from the repository root: tools/make_board_map_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours is
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"
mine='{"pictures": {"map/board_tiles.png": {"size": [156, 78], "color": "#6A4A8C", "shape": "rect"}}}'

merge_pictures "$mine"
echo "board map assets written under $root"
