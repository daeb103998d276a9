#!/bin/sh
# Writes the carnival mission board's part of the demo asset pack: the
# picture-manifest entries of its top bar "jiannianhua/game_top.png" (the
# size of the level's "game/game_top.png", so the score bar, the moves and
# the target icons stand where they do on a level) and of its background
# "jiannianhua/bg.png" (shown at twice its size, like the levels' "BG/bg/").
# The 24 mission maps are written by tools/make_carnival_maps.py; their
# tileset picture "jiannianhua/map/board_tiles.png" is the levels' two tiles.
#
# Run from the repository root: tools/make_carnival_board_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours are
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}

mine=$(cat <<'JSON'
{"pictures": {
"jiannianhua/game_top.png": {"size": [720, 220], "color": "#C8417A", "shape": "round", "mark": "Carnival"},
"jiannianhua/bg.png": {"size": [360, 640], "color": "#5B2C83"},
"jiannianhua/map/board_tiles.png": {"size": [156, 78], "color": "#6A4A8C", "shape": "rect"}
}}
JSON
)

manifest="$root/pictures.json"
if [ -f "$manifest" ]; then
    jq --argjson m "$mine" '.pictures = ((.pictures // {}) + $m.pictures)' "$manifest" >"$manifest.new"
else
    jq -n --argjson m "$mine" '{defaults: {color: "#C8C8C8", shape: "rect"}} + $m' >"$manifest.new"
fi
mv "$manifest.new" "$manifest"
echo "carnival board assets written under $root"
