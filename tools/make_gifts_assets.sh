#!/bin/sh
# Writes the video gift's and the weekend challenge's part of the demo asset
# pack: the layouts "csb/watch_layer.csb" (the video gift: close button
# "btnClose", the video button "btnVideo" with its shine "guang" and its mark
# "video", the panel "bg_1" that takes the bar) and "csb/bonus.csb" (the
# weekend challenge: the panel "bg_1" with "Button_close", the claim/go-on
# button "Button_2", the countdown "Text_1", the goal levels "Text_1_0" and
# "Text_1_1", the prize slots "item11", "item12", "item21" .. "item23" and the
# ticks "gou1" .. "gou5"; its timeline opens over frames 0-40 and closes over
# 55-85), and the picture-manifest entries of their art, of the bar and its
# gift marks and previews ("watch a video/", a folder name with spaces), of
# the weekend prizes ("bonus/") and of the video gift's prize icons
# ("PuzzleLayer/zuan5.png", "3move1.png", "zhashu1.png", "zuan10.png",
# "life30.png").
#
# The shows burst with the armature "jiangpingzhanshi02", which
# tools/make_app_assets.sh writes. The sounds ("music/get_coin.mp3",
# "music/get_prop.mp3") are optional files.
#
# Run from the repository root: tools/make_gifts_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours are
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"
mkdir -p "$root/csb"

# ---------------------------------------------------------------- layouts
# The video gift's root sits at the window's centre. The panel "bg_1"
# (620 x 760) is centred on it; the game puts the bar 100 up from the
# panel's bottom, so the marks and their previews stand just above it.
cat > "$root/csb/watch_layer.csb" <<'JSON'
{
  "root": {
    "kind": "Node", "name": "WatchLayer",
    "children": [
      {"kind": "Sprite", "name": "bg_1", "picture": "watch a video/bg.png", "size": [620, 760], "z": 0,
       "children": [
         {"kind": "Text", "name": "title", "text": "Free gifts", "fontSize": 48, "textColor": [255, 255, 255],
          "outline": {"color": [134, 37, 47, 255], "width": 3}, "position": [310, 700]},
         {"kind": "Sprite", "name": "tv", "picture": "watch a video/tv.png", "size": [260, 200],
          "position": [310, 520]},
         {"kind": "Text", "name": "hint", "text": "Watch 5 videos a day", "fontSize": 30,
          "textColor": [134, 37, 47], "position": [310, 380]}
       ]},
      {"kind": "Button", "name": "btnClose", "normal": "watch a video/btn_close.png", "size": [80, 80],
       "position": [270, 340], "z": 1},
      {"kind": "Button", "name": "btnVideo", "normal": "watch a video/btn_video.png", "size": [360, 110],
       "position": [0, -110], "z": 1,
       "children": [
         {"kind": "Sprite", "name": "guang", "picture": "watch a video/guang.png", "size": [120, 120],
          "position": [70, 55], "z": -1},
         {"kind": "Sprite", "name": "video", "picture": "watch a video/video.png", "size": [64, 48],
          "position": [70, 55]},
         {"kind": "Text", "name": "label", "text": "Watch", "fontSize": 40, "textColor": [255, 255, 255],
          "outline": {"color": [30, 70, 140, 255], "width": 2}, "position": [220, 55]}
       ]}
    ]
  }
}
JSON

# The weekend challenge's root is a 720-wide frame whose bottom-left corner
# the game puts 50 above the window's bottom, centred across. The panel
# "bg_1" (640 x 1000) stands in it; goal 1's row above goal 2's, each with its
# level number, its prize slots and a tick at each slot's corner. The claim
# button's default picture is the go-on one.
goal_row() { # name_of_level_text y slot... : one goal's row
    text=$1
    y=$2
    shift 2
    printf '         {"kind": "Text", "name": "beat_%s", "text": "Beat level", "fontSize": 32,\n' "$text"
    printf '          "textColor": [134, 37, 47], "position": [110, %d]},\n' "$y"
    printf '         {"kind": "Text", "name": "%s", "text": "0", "fontSize": 44, "textColor": [255, 255, 255],\n' "$text"
    printf '          "outline": {"color": [134, 37, 47, 255], "width": 2}, "position": [250, %d]},\n' "$y"
    for slot in "$@"; do
        name=${slot%%:*}
        rest=${slot#*:}
        x=${rest%%:*}
        tick=${rest#*:}
        printf '         {"kind": "Sprite", "name": "%s", "picture": "bonus/item_locked.png", "size": [96, 96],\n' "$name"
        printf '          "position": [%d, %d]},\n' "$x" "$y"
        printf '         {"kind": "Sprite", "name": "%s", "picture": "bonus/gou.png", "size": [48, 48],\n' "$tick"
        printf '          "position": [%d, %d], "z": 1},\n' $((x + 34)) $((y - 34))
    done
}
rows=$(goal_row Text_1_0 700 item11:420:gou1 item12:540:gou2
    goal_row Text_1_1 480 item21:360:gou3 item22:470:gou4 item23:580:gou5)

cat > "$root/csb/bonus.csb" <<JSON
{
  "root": {
    "kind": "Node", "name": "Bonus", "size": [720, 1180],
    "children": [
      {"kind": "Sprite", "name": "bg_1", "picture": "bonus/bg.png", "size": [640, 1000], "position": [360, 590],
       "children": [
         {"kind": "Text", "name": "title", "text": "Weekend challenge", "fontSize": 48,
          "textColor": [255, 255, 255], "outline": {"color": [134, 37, 47, 255], "width": 3},
          "position": [320, 920]},
         {"kind": "Button", "name": "Button_close", "normal": "bonus/btn_close.png", "size": [80, 80],
          "position": [600, 960]},
         {"kind": "Text", "name": "Text_1", "text": "48:00:00", "fontSize": 40, "textColor": [255, 230, 0],
          "outline": {"color": [134, 37, 47, 255], "width": 2}, "position": [320, 840]},
$rows
         {"kind": "Button", "name": "Button_2", "normal": "bonus/btngo.png", "pressed": "bonus/btngo.png",
          "size": [300, 110], "position": [320, 150]}
       ]}
    ]
  },
  "timeline": {
    "fps": 60,
    "duration": 85,
    "animations": [{"name": "open", "start": 0, "end": 40}, {"name": "close", "start": 55, "end": 85}],
    "tracks": [
      {"node": "bg_1", "property": "scale",
       "keys": [[0, 0.3], [25, 1.1], [40, 1], [55, 1], [70, 1.1], [85, 0.3]]},
      {"node": "bg_1", "property": "opacity", "keys": [[0, 0], [20, 255], [70, 255], [85, 0]]}
    ]
  }
}
JSON

# ---------------------------------------------------------------- manifest
mine=$(cat <<'JSON'
{"pictures": {
"watch a video/bg.png": {"size": [620, 760], "color": "#F7E3C4", "shape": "round"},
"watch a video/tv.png": {"size": [260, 200], "color": "#3D7FEA", "shape": "round", "mark": "video"},
"watch a video/btn_close.png": {"size": [80, 80], "color": "#D04040", "shape": "circle", "mark": "X"},
"watch a video/btn_video.png": {"size": [360, 110], "color": "#50B060", "shape": "round"},
"watch a video/guang.png": {"size": [120, 120], "color": "#FFF0A0A0", "shape": "star"},
"watch a video/video.png": {"size": [64, 48], "color": "#FFFFFF", "shape": "rect", "mark": "video"},
"watch a video/progressBG.png": {"size": [500, 44], "color": "#604830", "shape": "round"},
"watch a video/progress.png": {"size": [480, 32], "color": "#F0B030", "shape": "round"},
"watch a video/gift1.png": {"size": [70, 70], "color": "#E06080", "shape": "round", "mark": "2"},
"watch a video/gift1over.png": {"size": [70, 70], "color": "#909090", "shape": "round", "mark": "2"},
"watch a video/gift2.png": {"size": [80, 80], "color": "#E06080", "shape": "round", "mark": "5"},
"watch a video/gift2over.png": {"size": [80, 80], "color": "#909090", "shape": "round", "mark": "5"},
"watch a video/reward1.png": {"size": [200, 120], "color": "#FFF4E0", "shape": "round", "mark": "+3 moves"},
"watch a video/reward2.png": {"size": [320, 120], "color": "#FFF4E0", "shape": "round", "mark": "bomb 10 life"},
"PuzzleLayer/zuan5.png": {"size": [200, 200], "color": "#40C0F0", "shape": "diamond", "mark": "+5"},
"PuzzleLayer/3move1.png": {"size": [200, 200], "color": "#50B060", "shape": "round", "mark": "+3"},
"PuzzleLayer/zhashu1.png": {"size": [200, 200], "color": "#E07030", "shape": "circle", "mark": "bomb"},
"PuzzleLayer/zuan10.png": {"size": [200, 200], "color": "#40C0F0", "shape": "diamond", "mark": "+10"},
"PuzzleLayer/life30.png": {"size": [200, 200], "color": "#E83A5A", "shape": "circle", "mark": "30m"},
"bonus/bg.png": {"size": [640, 1000], "color": "#F7D7E0", "shape": "round"},
"bonus/btn_close.png": {"size": [80, 80], "color": "#D04040", "shape": "circle", "mark": "X"},
"bonus/btnget.png": {"size": [300, 110], "color": "#F5A623", "shape": "round", "mark": "Claim"},
"bonus/btngo.png": {"size": [300, 110], "color": "#50B060", "shape": "round", "mark": "Go"},
"bonus/item_locked.png": {"size": [96, 96], "color": "#B0A8A0", "shape": "round", "mark": "?"},
"bonus/gou.png": {"size": [48, 48], "color": "#30B040", "shape": "circle", "mark": "ok"},
"bonus/jiandao1.png": {"size": [96, 96], "color": "#A06040", "shape": "round", "mark": "hammer"},
"bonus/zuanshi50.png": {"size": [96, 96], "color": "#40C8F0", "shape": "diamond", "mark": "5"},
"bonus/yanhua.png": {"size": [96, 96], "color": "#C050E0", "shape": "star", "mark": "cross"},
"bonus/zuanshi2.png": {"size": [96, 96], "color": "#40C8F0", "shape": "diamond", "mark": "20"}
}}
JSON
)

merge_pictures "$mine"
echo "gift assets written under $root"
