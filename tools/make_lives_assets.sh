#!/bin/sh
# Writes the lives pop-ups' part of the demo asset pack: the layouts
# "csb/life_layer.csb" (the lives refill pop-up: close button "Button_3", the
# video offer "Button_2" with its shine "boom013_5", the refill panel "bg12_3"
# with its button "Button_1") and "csb/tili_gift.csb" (the life gift pack:
# panel "BG" with "btnClose" and "btnTili"), and the picture-manifest entries
# of their art, of the gift pack's reward show ("super/t_goods_1.png",
# "super/t_goods_2.png"), of the reward icons "common/life.png" and
# "common/diamond.png" and of the carnival suggestion ("jiannianhua/").
#
# The reward show's burst is the armature "jiangpingzhanshi02", which
# tools/make_app_assets.sh writes. The sounds ("music/get_life.mp3",
# "music/get_prop.mp3") are optional files.
#
# Run from the repository root: tools/make_lives_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours are
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"
mkdir -p "$root/csb"

# ---------------------------------------------------------------- layouts
# Both roots sit at the window's centre, so their children stand relative to
# it. The refill panel sits above the video offer; without a video the pop-up
# moves it to y = 0, the middle.
cat > "$root/csb/life_layer.csb" <<'JSON'
{
  "root": {
    "kind": "Node", "name": "LifeLayer",
    "children": [
      {"kind": "Sprite", "name": "bg", "picture": "lives/panel.png", "size": [620, 820], "z": 0},
      {"kind": "Text", "name": "title", "text": "More lives", "fontSize": 48, "textColor": [255, 255, 255],
       "outline": {"color": [134, 37, 47, 255], "width": 3}, "position": [0, 350], "z": 1},
      {"kind": "Button", "name": "Button_3", "normal": "lives/btn_close.png", "size": [80, 80],
       "position": [270, 370], "z": 2},
      {"kind": "Sprite", "name": "bg12_3", "picture": "lives/refill_bg.png", "size": [540, 300],
       "position": [0, 110], "z": 1,
       "children": [
         {"kind": "Sprite", "name": "heart", "picture": "common/life.png", "size": [96, 96],
          "position": [120, 200]},
         {"kind": "Text", "name": "amount", "text": "x5", "fontSize": 44, "textColor": [255, 255, 255],
          "outline": {"color": [134, 37, 47, 255], "width": 2}, "position": [220, 200]},
         {"kind": "Text", "name": "hint", "text": "Refill all lives", "fontSize": 30,
          "textColor": [134, 37, 47], "position": [400, 200]},
         {"kind": "Button", "name": "Button_1", "normal": "lives/btn_refill.png", "size": [280, 100],
          "position": [270, 75],
          "children": [
            {"kind": "Sprite", "name": "price_icon", "picture": "common/diamond.png", "size": [56, 56],
             "position": [80, 50]},
            {"kind": "Text", "name": "price", "text": "27", "fontSize": 40, "textColor": [255, 255, 255],
             "outline": {"color": [40, 90, 40, 255], "width": 2}, "position": [170, 50]}
          ]}
       ]},
      {"kind": "Button", "name": "Button_2", "normal": "lives/btn_video.png", "size": [400, 120],
       "position": [0, -220], "z": 1,
       "children": [
         {"kind": "Sprite", "name": "boom013_5", "picture": "lives/boom013.png", "size": [110, 110],
          "position": [70, 60], "z": -1},
         {"kind": "Sprite", "name": "video_icon", "picture": "lives/video_icon.png", "size": [64, 48],
          "position": [70, 60]},
         {"kind": "Text", "name": "video_text", "text": "Watch for +1", "fontSize": 34,
          "textColor": [255, 255, 255], "position": [250, 60]}
       ]}
    ]
  }
}
JSON

cat > "$root/csb/tili_gift.csb" <<'JSON'
{
  "root": {
    "kind": "Node", "name": "TiliGift",
    "children": [
      {"kind": "Sprite", "name": "BG", "picture": "tili/bg.png", "size": [600, 780],
       "children": [
         {"kind": "Text", "name": "title", "text": "Life pack", "fontSize": 48, "textColor": [255, 255, 255],
          "outline": {"color": [134, 37, 47, 255], "width": 3}, "position": [300, 720]},
         {"kind": "Sprite", "name": "item1", "picture": "super/t_goods_1.png", "size": [160, 160],
          "position": [170, 450]},
         {"kind": "Text", "name": "item1_text", "text": "x5", "fontSize": 40, "textColor": [255, 255, 255],
          "outline": {"color": [134, 37, 47, 255], "width": 2}, "position": [170, 340]},
         {"kind": "Sprite", "name": "item2", "picture": "super/t_goods_2.png", "size": [160, 160],
          "position": [430, 450]},
         {"kind": "Text", "name": "item2_text", "text": "+50", "fontSize": 40, "textColor": [255, 255, 255],
          "outline": {"color": [134, 37, 47, 255], "width": 2}, "position": [430, 340]},
         {"kind": "Button", "name": "btnClose", "normal": "tili/btn_close.png", "size": [80, 80],
          "position": [560, 740]},
         {"kind": "Button", "name": "btnTili", "normal": "tili/btn_buy.png", "size": [300, 110],
          "position": [300, 130]}
       ]}
    ]
  }
}
JSON

# ---------------------------------------------------------------- manifest
mine=$(cat <<'JSON'
{"pictures": {
"lives/panel.png": {"size": [620, 820], "color": "#F7E3C4", "shape": "round"},
"lives/btn_close.png": {"size": [80, 80], "color": "#D04040", "shape": "circle", "mark": "X"},
"lives/refill_bg.png": {"size": [540, 300], "color": "#FFF4E0", "shape": "round"},
"lives/btn_refill.png": {"size": [280, 100], "color": "#50B060", "shape": "round"},
"lives/btn_video.png": {"size": [400, 120], "color": "#3D7FEA", "shape": "round"},
"lives/boom013.png": {"size": [110, 110], "color": "#FFF0A0A0", "shape": "star"},
"lives/video_icon.png": {"size": [64, 48], "color": "#FFFFFF", "shape": "rect", "mark": "video"},
"common/life.png": {"size": [96, 96], "color": "#E83A5A", "shape": "circle", "mark": "life"},
"common/diamond.png": {"size": [56, 56], "color": "#40C8F0", "shape": "diamond"},
"tili/bg.png": {"size": [600, 780], "color": "#F7D7E0", "shape": "round"},
"tili/btn_close.png": {"size": [80, 80], "color": "#D04040", "shape": "circle", "mark": "X"},
"tili/btn_buy.png": {"size": [300, 110], "color": "#F5A623", "shape": "round", "mark": "Buy"},
"super/t_goods_1.png": {"size": [160, 160], "color": "#E83A5A", "shape": "circle", "mark": "5 lives"},
"super/t_goods_2.png": {"size": [160, 160], "color": "#40C8F0", "shape": "diamond", "mark": "50"},
"jiannianhua/bg123.png": {"size": [560, 640], "color": "#8A4CC0", "shape": "round", "mark": "Carnival"},
"jiannianhua/btnGo.png": {"size": [260, 100], "color": "#50B060", "shape": "round", "mark": "Go"},
"jiannianhua/closeButton.png": {"size": [72, 72], "color": "#D04040", "shape": "circle", "mark": "X"}
}}
JSON
)

merge_pictures "$mine"
echo "lives assets written under $root"
