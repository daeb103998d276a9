#!/bin/sh
# Writes the level endings' part of the demo asset pack: the win pop-up's
# layout "csb/win_layer.csb" (panel, title, the reward "rewardBG"/"rewardNum",
# the buttons "btnNext" and "btnDouble", and its timeline at 60 fps: the
# level-won opening over frames 0-85 with the event "finish" at 85, then the
# title's bounce up to frame 140, where the carnival's mission-won pop-up,
# which shares the layout, ends its longer opening), the lose pop-up's layout
# "csb/lose_layer.csb" (the panel "bg_4" holding "Button_1" back to the map,
# "Button_2" continue and "Button_3" the video retry with its glow
# "boom013_10"), the picture-manifest entries of their art, the double's
# flying coin "win/zuanshi1.png" and the lives bar's hearts and full mark, and
# the first story's lines "first_1".."first_3" merged into "PLOT.xml".
#
# The lives bar's own picture "level/dinglan.png" is the coin bar's (from
# tools/make_board_screen_assets.sh) and the star burst "lizi/stat1.plist"
# the score bar's (from tools/make_board_effect_assets.sh); both are kept.
#
# Run from the repository root: tools/make_endings_assets.sh [ASSET_DIR]
# The manifest and "PLOT.xml" are merged, not replaced: other entries and
# keys are kept; ours are rewritten each run. Needs jq and python3.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"
mkdir -p "$root/csb"

# ---------------------------------------------------------------- win layout
# The root sits at the window's centre, so every child stands relative to it.
# The opening grows the panel in, drops the title, fades the reward in and
# then the buttons; the double button's visibility is the pop-up's own. The
# title's bounce after frame 85 is seen only by a pop-up that plays on to 140.
cat > "$root/csb/win_layer.csb" <<'JSON'
{
  "root": {
    "kind": "Node", "name": "root",
    "children": [
      {"kind": "Sprite", "name": "bg", "frame": "win/bg.png", "size": [600, 700], "position": [0, 40]},
      {"kind": "Sprite", "name": "title", "picture": "win/title.png", "position": [0, 400], "z": 1},
      {"kind": "Sprite", "name": "stars", "picture": "win/stars.png", "position": [0, 250], "z": 1},
      {"kind": "Sprite", "name": "rewardBG", "picture": "win/rewardBG.png", "position": [0, 80], "z": 1,
       "children": [
         {"kind": "Sprite", "name": "coin", "picture": "win/zuanshi1.png", "position": [70, 45]},
         {"kind": "Text", "name": "rewardNum", "text": "x0", "fontSize": 44, "textColor": [255, 230, 0],
          "outline": {"color": [134, 37, 47, 255], "width": 2}, "position": [190, 45]}
       ]},
      {"kind": "Button", "name": "btnDouble", "normal": "win/btnDouble.png", "position": [-140, -190], "z": 1},
      {"kind": "Button", "name": "btnNext", "normal": "win/btnNext.png", "position": [140, -190], "z": 1}
    ]
  },
  "timeline": {
    "fps": 60, "duration": 140,
    "events": [{"frame": 85, "name": "finish"}],
    "tracks": [
      {"node": "bg", "property": "scale", "keys": [[0, 0.3], [12, 1.1], [18, 1]]},
      {"node": "bg", "property": "opacity", "keys": [[0, 0], [12, 255]]},
      {"node": "title", "property": "position", "keys": [[0, [0, 760]], [20, [0, 400]]]},
      {"node": "stars", "property": "scale", "keys": [[0, 0], [20, 0], [34, 1.2], [40, 1]]},
      {"node": "rewardBG", "property": "opacity", "keys": [[0, 0], [40, 0], [55, 255]]},
      {"node": "btnNext", "property": "opacity", "keys": [[0, 0], [60, 0], [85, 255]]},
      {"node": "title", "property": "scale", "keys": [[0, 1], [85, 1], [112, 1.12], [140, 1]]}
    ]
  }
}
JSON

# ---------------------------------------------------------------- lose layout
# The panel's children stand in its own space (600 x 700, origin bottom left).
# "Button_1" and "Button_3" share a row, so without the retry "Button_1"
# moves to the row's middle (x 300).
cat > "$root/csb/lose_layer.csb" <<'JSON'
{
  "root": {
    "kind": "Node", "name": "root",
    "children": [
      {"kind": "Sprite", "name": "bg_4", "frame": "lose/bg.png", "size": [600, 700],
       "children": [
         {"kind": "Sprite", "name": "title", "picture": "lose/title.png", "position": [300, 640]},
         {"kind": "Sprite", "name": "tip", "picture": "lose/tip.png", "position": [300, 440]},
         {"kind": "Button", "name": "Button_2", "normal": "lose/Button_2.png", "position": [300, 250]},
         {"kind": "Button", "name": "Button_1", "normal": "lose/Button_1.png", "position": [160, 100]},
         {"kind": "Button", "name": "Button_3", "normal": "lose/Button_3.png", "position": [440, 100],
          "children": [
            {"kind": "Sprite", "name": "boom013_10", "picture": "lose/boom013_10.png", "position": [100, 45],
             "z": -1}
          ]}
       ]}
    ]
  }
}
JSON

# ---------------------------------------------------------------- manifest
mine=$(cat <<'JSON'
{"pictures": {
"win/title.png": {"size": [440, 120], "color": "#F0A030", "shape": "round", "mark": "Level complete!"},
"win/stars.png": {"size": [360, 110], "color": "#F5D430", "shape": "star", "mark": "stars"},
"win/rewardBG.png": {"size": [300, 90], "color": "#40203AC0", "shape": "round"},
"win/zuanshi1.png": {"size": [56, 56], "color": "#40C0F0", "shape": "diamond"},
"win/btnNext.png": {"size": [240, 96], "color": "#50B060", "shape": "round", "mark": "Next"},
"win/btnDouble.png": {"size": [240, 96], "color": "#E05080", "shape": "round", "mark": "x3 video"},
"lose/title.png": {"size": [420, 110], "color": "#7080A0", "shape": "round", "mark": "Level failed"},
"lose/tip.png": {"size": [480, 200], "color": "#FFF6E2C0", "shape": "round", "mark": "Out of moves"},
"lose/Button_2.png": {"size": [300, 96], "color": "#50B060", "shape": "round", "mark": "Continue"},
"lose/Button_1.png": {"size": [200, 90], "color": "#3D7FEA", "shape": "round", "mark": "Map"},
"lose/Button_3.png": {"size": [200, 90], "color": "#E05080", "shape": "round", "mark": "Retry video"},
"lose/boom013_10.png": {"size": [130, 130], "color": "#FFF0A080", "shape": "ring"},
"level/aixin.png": {"size": [70, 64], "color": "#E8403A", "shape": "circle"},
"level/aixin4.png": {"size": [70, 64], "color": "#F27EC0", "shape": "star", "mark": "inf"},
"level/full.png": {"size": [90, 40], "color": "#5CC05C", "shape": "round", "mark": "Full"}
}}
JSON
)

merge_pictures "$mine"

# ---------------------------------------------------------------- story lines
python3 "$(dirname "$0")/lib/merge_texts.py" "$root/PLOT.xml" <<'JSON'
{
    "first_1": "Well done, little one! Your first level is cleared, and the candy valley is waking up.",
    "first_2": "Long ago a storm scattered the valley's sweets and tore its pictures into pieces.",
    "first_3": "Meow! Win more levels and we will find the lost picture pieces together!"
}
JSON
echo "level ending assets written under $root"
