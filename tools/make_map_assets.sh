#!/bin/sh
# Writes the map scene's part of the demo asset pack: the layout
# "csb/UnlockTip.csb" (the tip shown over the bottom bar while Play is locked,
# its text node "Text_1_0") and the picture-manifest entries of the map's
# background and bottom bar: "BG/1.jpg".."BG/8.jpg" (one colour per puzzle
# picture), the bar "level/bg12.png" with its Play, puzzle, daily and wheel
# buttons, their badge "level/tishiBG.png" and the wheel's countdown strip
# "level/baitiao.png", the guide arrow "level/arrow.png", the piece icon
# "story/piece.png" and the native icon ad's empty slot "CCOpacity.png".
#
# The texts "comingSoon" and "UnlockTip" are in "UI.xml" (tools/make_shell_assets.sh);
# the first-time burst's frame "daily/boom013.png" is in "plist/daily.plist".
#
# Run from the repository root: tools/make_map_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours are
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"
mkdir -p "$root/csb"

# ---------------------------------------------------------------- layouts
# The root sits where the map puts it (the window's middle, 400 above the
# bottom bar), so the card is centred on that point.
cat > "$root/csb/UnlockTip.csb" <<'JSON'
{
  "root": {
    "kind": "Node", "name": "UnlockTip",
    "children": [
      {"kind": "Panel", "name": "card", "size": [560, 140], "position": [-280, -70],
       "bgColorType": "solid", "bgColor": [255, 246, 226], "bgOpacity": 240},
      {"kind": "Text", "name": "Text_1_0", "text": "", "fontSize": 30, "textColor": [134, 37, 47],
       "areaSize": [520, 110], "hAlign": "center", "position": [0, 0], "z": 1}
    ]
  }
}
JSON

# ---------------------------------------------------------------- manifest
mine=$(cat <<'JSON'
{"pictures": {
"BG/1.jpg": {"size": [720, 1280], "color": "#4C7A9C", "mark": "1"},
"BG/2.jpg": {"size": [720, 1280], "color": "#6A8C4C", "mark": "2"},
"BG/3.jpg": {"size": [720, 1280], "color": "#9C6A4C", "mark": "3"},
"BG/4.jpg": {"size": [720, 1280], "color": "#7C4C9C", "mark": "4"},
"BG/5.jpg": {"size": [720, 1280], "color": "#4C9C8C", "mark": "5"},
"BG/6.jpg": {"size": [720, 1280], "color": "#9C4C6A", "mark": "6"},
"BG/7.jpg": {"size": [720, 1280], "color": "#8C8C4C", "mark": "7"},
"BG/8.jpg": {"size": [720, 1280], "color": "#4C5C9C", "mark": "8"},
"level/bg12.png": {"size": [720, 200], "color": "#603A2880", "shape": "round"},
"level/playButton1.png": {"size": [300, 120], "color": "#5CC05C", "shape": "round", "mark": "play"},
"level/playButtonOff.png": {"size": [300, 120], "color": "#8C8C8C", "shape": "round", "mark": "locked"},
"level/btn_puzzle.png": {"size": [110, 110], "color": "#E07AB0", "shape": "round", "mark": "puzzle"},
"level/btn_daily.png": {"size": [110, 110], "color": "#F0A030", "shape": "round", "mark": "daily"},
"level/btn_spin.png": {"size": [110, 110], "color": "#40A0E0", "shape": "circle", "mark": "spin"},
"level/tishiBG.png": {"size": [40, 40], "color": "#E8403A", "shape": "circle"},
"level/baitiao.png": {"size": [120, 34], "color": "#30203080", "shape": "round"},
"level/arrow.png": {"size": [80, 100], "color": "#F0C020", "shape": "diamond"},
"story/piece.png": {"size": [90, 90], "color": "#E05080", "shape": "diamond", "mark": "piece"},
"CCOpacity.png": {"size": [120, 120], "color": "#FFFFFF00", "shape": "none"}
}}
JSON
)

merge_pictures "$mine"
echo "map assets written under $root"
