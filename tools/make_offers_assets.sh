#!/bin/sh
# Writes the map offers' part of the demo asset pack: the gift packs'
# layouts "csb/special_layer.csb" and "csb/super_layer.csb" (each with the
# no-ads badge "noad_1", the close button "Button_close" and the buy button
# "Button_1" straight under the root, and the pack's contents drawn on its
# panel), the rate prompt's layout "csb/rate_layer.csb" (panel "bg" with
# "btnRate" and "btnClose"), and the picture-manifest entries of their art
# and of the packs' prize show ("super/s_goods_1.png" .. "super/s_goods_5.png",
# "super/goods_1.png" .. "super/goods_3.png").
#
# The rate prompt's coin picture "PuzzleLayer/zuan5.png" comes with the
# pre-level pop-up's entries (tools/make_play_assets.sh); the shows' burst
# is the armature "jiangpingzhanshi02", which tools/make_app_assets.sh
# writes. The sound "music/get_prop.mp3" is an optional file.
#
# Run from the repository root: tools/make_offers_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours are
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"
mkdir -p "$root/csb"

# ---------------------------------------------------------------- layouts
# Each root sits at the window's centre, so its direct children stand
# relative to it; a sprite's children stand in the sprite's own box (origin
# bottom-left).

# pack NAME TITLE PANEL ITEMS: one gift pack's layout; ITEMS is the JSON list
# of the panel's item sprites and texts.
pack() {
    cat > "$root/csb/$1.csb" <<JSON
{
  "root": {
    "kind": "Node", "name": "$1",
    "children": [
      {"kind": "Sprite", "name": "bg", "picture": "$3", "size": [620, 860], "z": 0,
       "children": [
         {"kind": "Text", "name": "title", "text": "$2", "fontSize": 50, "textColor": [255, 255, 255],
          "outline": {"color": [134, 37, 47, 255], "width": 3}, "position": [310, 790]},
         $4
       ]},
      {"kind": "Sprite", "name": "noad_1", "picture": "super/noad.png", "size": [150, 60],
       "position": [-200, 330], "z": 2},
      {"kind": "Button", "name": "Button_close", "normal": "super/btn_close.png", "size": [80, 80],
       "position": [270, 390], "z": 2},
      {"kind": "Button", "name": "Button_1", "normal": "super/btn_buy.png", "size": [320, 110],
       "position": [0, -320], "z": 2, "text": "Buy", "fontSize": 40}
    ]
  }
}
JSON
}

# item NAME PICTURE X Y: a prize picture on a pack's panel.
item() {
    printf '{"kind": "Sprite", "name": "%s", "picture": "%s", "size": [150, 150], "position": [%s, %s]}' \
        "$1" "$2" "$3" "$4"
}

pack special_layer "Special pack" "super/special_bg.png" "$(item goods5 super/s_goods_5.png 310 620),
         $(item goods4 super/s_goods_4.png 140 420), $(item goods3 super/s_goods_3.png 310 420),
         $(item goods2 super/s_goods_2.png 480 420), $(item goods1 super/s_goods_1.png 310 240)"

pack super_layer "Super pack" "super/super_bg.png" "$(item goods5 super/s_goods_5.png 310 620),
         $(item goods2 super/goods_2.png 140 420), $(item goods3 super/goods_3.png 310 420),
         $(item goods1 super/goods_1.png 480 420)"

cat > "$root/csb/rate_layer.csb" <<'JSON'
{
  "root": {
    "kind": "Node", "name": "RateLayer",
    "children": [
      {"kind": "Sprite", "name": "bg", "picture": "rate/bg.png", "size": [600, 640],
       "children": [
         {"kind": "Text", "name": "title", "text": "Enjoying the game?", "fontSize": 44,
          "textColor": [255, 255, 255], "outline": {"color": [134, 37, 47, 255], "width": 3},
          "position": [300, 570]},
         {"kind": "Sprite", "name": "stars", "picture": "rate/stars.png", "size": [420, 90],
          "position": [300, 430]},
         {"kind": "Text", "name": "prize", "text": "Rate us for +5", "fontSize": 36,
          "textColor": [134, 37, 47], "position": [300, 300]},
         {"kind": "Button", "name": "btnRate", "normal": "rate/btn_rate.png", "size": [300, 110],
          "position": [300, 140], "text": "Rate", "fontSize": 40},
         {"kind": "Button", "name": "btnClose", "normal": "rate/btn_close.png", "size": [80, 80],
          "position": [560, 600]}
       ]}
    ]
  }
}
JSON

# ---------------------------------------------------------------- manifest
mine=$(cat <<'JSON'
{"pictures": {
"super/special_bg.png": {"size": [620, 860], "color": "#F3C46A", "shape": "round"},
"super/super_bg.png": {"size": [620, 860], "color": "#9A6AD8", "shape": "round"},
"super/noad.png": {"size": [150, 60], "color": "#E04040", "shape": "round", "mark": "no ads"},
"super/btn_close.png": {"size": [80, 80], "color": "#D04040", "shape": "circle", "mark": "X"},
"super/btn_buy.png": {"size": [320, 110], "color": "#50B060", "shape": "round"},
"super/s_goods_5.png": {"size": [150, 150], "color": "#E83A5A", "shape": "circle", "mark": "lives"},
"super/s_goods_4.png": {"size": [150, 150], "color": "#B07040", "shape": "round", "mark": "hammer x2"},
"super/s_goods_3.png": {"size": [150, 150], "color": "#4080E0", "shape": "round", "mark": "cross x2"},
"super/s_goods_2.png": {"size": [150, 150], "color": "#A040C0", "shape": "circle", "mark": "ball x1"},
"super/s_goods_1.png": {"size": [150, 150], "color": "#40C8F0", "shape": "diamond", "mark": "300"},
"super/goods_2.png": {"size": [150, 150], "color": "#B07040", "shape": "round", "mark": "hammer x2"},
"super/goods_3.png": {"size": [150, 150], "color": "#A040C0", "shape": "circle", "mark": "ball x1"},
"super/goods_1.png": {"size": [150, 150], "color": "#40C8F0", "shape": "diamond", "mark": "30"},
"rate/bg.png": {"size": [600, 640], "color": "#5AA0D8", "shape": "round"},
"rate/stars.png": {"size": [420, 90], "color": "#F0C020", "shape": "star", "mark": "5 stars"},
"rate/btn_rate.png": {"size": [300, 110], "color": "#F5A623", "shape": "round"},
"rate/btn_close.png": {"size": [80, 80], "color": "#D04040", "shape": "circle", "mark": "X"}
}}
JSON
)

merge_pictures "$mine"
echo "offers assets written under $root"
