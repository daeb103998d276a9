#!/bin/sh
# Writes the level screens' picture-manifest entries: the board's top bar,
# star bar, level-start banner, the extra-moves banner and one-move sign of
# the level-start boosts and the coin bar, and the level backgrounds
# (BG/bg/N.png, one per picture puzzle). The frames of the "game" atlas
# (stars, tick, five-moves banner, pause menu) come from tools/make_app_assets.sh.
#
# Run from the repository root: tools/make_board_screen_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours are
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"
mine=$(cat <<'JSON'
{"pictures": {
"game/game_top.png": {"size": [720, 220], "color": "#7A3FA0", "shape": "round"},
"game/jingdutiao1.png": {"size": [260, 34], "color": "#40203A", "shape": "round"},
"game/jingdutiao2.png": {"size": [250, 24], "color": "#F0D040", "shape": "round"},
"game/cat3.png": {"size": [420, 360], "color": "#F0A050", "shape": "round", "mark": "cat"},
"game/Target.png": {"size": [300, 200], "color": "#FFF0D0", "shape": "round", "mark": "target"},
"game/colorline.png": {"size": [40, 600], "color": "#FFFFFFC0"},
"game/vs2.png": {"size": [300, 160], "color": "#E04040", "shape": "round", "mark": "vs"},
"game/add5fly.png": {"size": [360, 90], "color": "#F0A030", "shape": "round", "mark": "moves"},
"game/step_1.png": {"size": [120, 120], "color": "#F09030", "shape": "round", "mark": "+1"},
"level/dinglan.png": {"size": [220, 60], "color": "#50306080", "shape": "round"},
"level/zuanshi.png": {"size": [60, 60], "color": "#40C0F0", "shape": "diamond"},
"level/add.png": {"size": [56, 56], "color": "#5CC05C", "shape": "circle", "mark": "+"},
"BG/bg/*.png": {"size": [360, 640], "color": "#3C5A8C"}
}}
JSON
)

merge_pictures "$mine"

# The labels' font "fonts/jianti.TTF": the pack has no font of its own, so it
# points at DejaVu Sans (Debian's fonts-dejavu-core, the engine's fallback too).
mkdir -p "$root/fonts"
ln -sfn /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$root/fonts/jianti.TTF"
echo "board screen assets written under $root"
