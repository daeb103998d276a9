#!/bin/sh
# Writes the shops' part of the demo asset pack: the coin shop's layout
# "csb/shop_layer.csb" (six packs with their no-ads badges and buy buttons,
# the coin text, an opening timeline), the item shop's two layouts
# "csb/prop_layer_2.csb" (in a level: the single tool and its pack) and
# "csb/prop_layer.csb" (before a level: one booster), the item shop's frames
# in the "prop" atlas and the free-coins gift in the "daily" atlas, and the
# picture-manifest entries of the pictures these screens and the life pack
# load as files.
#
# Run from the repository root, after tools/make_app_assets.sh (which writes
# the atlases afresh): tools/make_shop_assets.sh [ASSET_DIR]
# The atlases and the manifest are merged, not replaced: frames and entries
# other screens added are kept; ours are rewritten each run. Needs jq.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"
mkdir -p "$root/csb" "$root/plist"

# ---------------------------------------------------------------- layouts
# Each root sits at the window's centre, so its children stand relative to
# it; a sprite's children stand in the sprite's own box (origin bottom-left).

cat > "$root/csb/shop_layer.csb" <<'JSON'
{
  "root": {
    "kind": "Node", "name": "ShopLayer",
    "children": [
      {"kind": "Sprite", "name": "bg", "picture": "shop/shop_bg.png", "size": [640, 960], "position": [0, -40],
       "cascadeOpacity": true,
       "children": [
         {"kind": "Button", "name": "Button_close", "normal": "jiannianhua/closeButton.png", "size": [72, 72],
          "position": [604, 924], "z": 2},
         {"kind": "Sprite", "name": "good1", "picture": "shop/good.png", "size": [280, 260], "position": [170, 760],
          "children": [
            {"kind": "Text", "name": "amount", "text": "x145", "fontSize": 36, "position": [140, 160]},
            {"kind": "Sprite", "name": "noAD", "picture": "shop/noAD.png", "size": [100, 40], "position": [220, 230]},
            {"kind": "Button", "name": "BuyButton", "normal": "shop/btn_buy.png", "size": [180, 64],
             "position": [140, 50], "text": "$0.99", "fontSize": 28}
          ]},
         {"kind": "Sprite", "name": "good2", "picture": "shop/good.png", "size": [280, 260], "position": [470, 760],
          "children": [
            {"kind": "Text", "name": "amount", "text": "x617", "fontSize": 36, "position": [140, 160]},
            {"kind": "Sprite", "name": "noAD", "picture": "shop/noAD.png", "size": [100, 40], "position": [220, 230]},
            {"kind": "Button", "name": "BuyButton", "normal": "shop/btn_buy.png", "size": [180, 64],
             "position": [140, 50], "text": "$3.99", "fontSize": 28}
          ]},
         {"kind": "Sprite", "name": "good3", "picture": "shop/good.png", "size": [280, 260], "position": [170, 480],
          "children": [
            {"kind": "Text", "name": "amount", "text": "x25", "fontSize": 36, "position": [140, 160]},
            {"kind": "Sprite", "name": "noAD", "picture": "shop/noAD.png", "size": [100, 40], "position": [220, 230]},
            {"kind": "Button", "name": "BuyButton", "normal": "shop/btn_buy.png", "size": [180, 64],
             "position": [140, 50], "text": "$0.19", "fontSize": 28}
          ]},
         {"kind": "Sprite", "name": "good4", "picture": "shop/good.png", "size": [280, 260], "position": [470, 480],
          "children": [
            {"kind": "Text", "name": "amount", "text": "x275", "fontSize": 36, "position": [140, 160]},
            {"kind": "Sprite", "name": "noAD", "picture": "shop/noAD.png", "size": [100, 40], "position": [220, 230]},
            {"kind": "Button", "name": "BuyButton", "normal": "shop/btn_buy.png", "size": [180, 64],
             "position": [140, 50], "text": "$1.99", "fontSize": 28}
          ]},
         {"kind": "Sprite", "name": "good5", "picture": "shop/good.png", "size": [280, 260], "position": [170, 200],
          "children": [
            {"kind": "Text", "name": "amount", "text": "x1475", "fontSize": 36, "position": [140, 160]},
            {"kind": "Sprite", "name": "noAD", "picture": "shop/noAD.png", "size": [100, 40], "position": [220, 230]},
            {"kind": "Button", "name": "BuyButton", "normal": "shop/btn_buy.png", "size": [180, 64],
             "position": [140, 50], "text": "$8.99", "fontSize": 28}
          ]},
         {"kind": "Sprite", "name": "good6", "picture": "shop/good.png", "size": [280, 260], "position": [470, 200],
          "children": [
            {"kind": "Text", "name": "amount", "text": "x3125", "fontSize": 36, "position": [140, 160]},
            {"kind": "Sprite", "name": "noAD", "picture": "shop/noAD.png", "size": [100, 40], "position": [220, 230]},
            {"kind": "Button", "name": "BuyButton", "normal": "shop/btn_buy.png", "size": [180, 64],
             "position": [140, 50], "text": "$17.99", "fontSize": 28}
          ]}
       ]},
      {"kind": "Sprite", "name": "top", "picture": "shop/top.png", "size": [300, 70], "position": [0, 520],
       "children": [
         {"kind": "Sprite", "name": "diamond", "picture": "common/diamond.png", "size": [80, 80], "position": [40, 35],
          "scale": 0.6},
         {"kind": "Text", "name": "Text_1", "text": "0", "fontSize": 34,
          "outline": {"color": [134, 37, 47, 255], "width": 2}, "position": [170, 35]}
       ]}
    ]
  },
  "timeline": {
    "fps": 60, "duration": 15,
    "tracks": [
      {"node": "bg", "property": "scale", "keys": [[0, 0.5], [10, 1.05], [15, 1]]},
      {"node": "bg", "property": "opacity", "keys": [[0, 0], [10, 255]]},
      {"node": "top", "property": "opacity", "keys": [[0, 0], [15, 255]]}
    ]
  }
}
JSON

# The in-level tool offer. The layout carries the hammer's art; the cross and
# the colour ball swap in their own frames. Without the pack side the single
# offer moves to x 330, the middle of "BG".
cat > "$root/csb/prop_layer_2.csb" <<'JSON'
{
  "root": {
    "kind": "Node", "name": "PropLayer2",
    "children": [
      {"kind": "Sprite", "name": "BG", "frame": "prop/bg2.png", "size": [660, 620], "cascadeOpacity": true,
       "children": [
         {"kind": "Button", "name": "btnClose", "normal": "jiannianhua/closeButton.png", "size": [72, 72],
          "position": [624, 584], "z": 2},
         {"kind": "Sprite", "name": "bgLeft", "frame": "prop/left.png", "size": [300, 500], "position": [165, 290],
          "children": [
            {"kind": "Sprite", "name": "title", "frame": "prop/titleIn1.png", "size": [260, 60], "position": [150, 450]},
            {"kind": "Sprite", "name": "item", "frame": "prop/in1.png", "size": [140, 140], "position": [150, 280]},
            {"kind": "Button", "name": "btnItem", "normal": "prop/25.png", "pressed": "prop/25.png",
             "resType": "plist", "size": [200, 80], "position": [150, 70]}
          ]},
         {"kind": "Sprite", "name": "bgRight", "frame": "prop/libao1.png", "size": [300, 500], "position": [495, 290],
          "children": [
            {"kind": "Button", "name": "btnLibao", "normal": "prop/btnLibao1.png", "pressed": "prop/btnLibao1.png",
             "resType": "plist", "size": [220, 80], "position": [150, 70],
             "children": [
               {"kind": "Sprite", "name": "off", "frame": "prop/off1.png", "size": [70, 70], "position": [200, 70]}
             ]}
          ]}
       ]}
    ]
  }
}
JSON

# The pre-level booster offer; its frames are chosen by the booster.
cat > "$root/csb/prop_layer.csb" <<'JSON'
{
  "root": {
    "kind": "Node", "name": "PropLayer",
    "children": [
      {"kind": "Sprite", "name": "BG", "frame": "prop/bg.png", "size": [600, 700], "cascadeOpacity": true,
       "children": [
         {"kind": "Button", "name": "btnClose", "normal": "jiannianhua/closeButton.png", "size": [72, 72],
          "position": [564, 664], "z": 2},
         {"kind": "Sprite", "name": "title", "frame": "prop/titleOut1.png", "size": [360, 70], "position": [300, 600]},
         {"kind": "Sprite", "name": "item", "frame": "prop/out1.png", "size": [160, 160], "position": [300, 390]},
         {"kind": "Button", "name": "btnBuy", "normal": "prop/15.png", "pressed": "prop/15.png", "resType": "plist",
          "size": [200, 80], "position": [300, 140]}
       ]}
    ]
  }
}
JSON

# ---------------------------------------------------------------- atlas frames
# name:width:height:colour:shape:mark (mark may be empty; "_" stands for a space).
prop_frames="
prop/bg2.png:660:620:#A07050:round:
prop/left.png:300:500:#C09070:round:
prop/in1.png:140:140:#C08040:round:hammer
prop/in2.png:140:140:#40A0E0:round:cross
prop/in3.png:140:140:#D050C0:circle:ball
prop/titleIn1.png:260:60:#86252F:round:Hammer
prop/titleIn2.png:260:60:#86252F:round:Cross
prop/titleIn3.png:260:60:#86252F:round:Colour_ball
prop/15.png:200:80:#5CC05C:round:15
prop/25.png:200:80:#5CC05C:round:25
prop/35.png:200:80:#5CC05C:round:35
prop/50.png:200:80:#5CC05C:round:50
prop/libao1.png:300:500:#E0A040:round:hammer_pack
prop/libao2.png:300:500:#40A0E0:round:cross_pack
prop/libao3.png:300:500:#D050C0:round:ball_pack
prop/btnLibao1.png:220:80:#F06A3A:round:pack
prop/btnLibao2.png:220:80:#F06A3A:round:pack
prop/btnLibao3.png:220:80:#F06A3A:round:pack
prop/off1.png:70:70:#E04040:star:off
prop/off2.png:70:70:#E04040:star:off
prop/off3.png:70:70:#E04040:star:off
prop/out1.png:160:160:#F09030:round:+3
prop/out2.png:160:160:#3D7FEA:round:bombs
prop/out3.png:160:160:#A05AD8:circle:colour
prop/titleOut1.png:360:70:#86252F:round:Three_moves
prop/titleOut2.png:360:70:#86252F:round:Stripe_and_bomb
prop/titleOut3.png:360:70:#86252F:round:Colour_bomb
prop/good_1.png:200:200:#C08040:round:hammer_x7
prop/good_2.png:200:200:#40A0E0:round:cross_x7
prop/good_3.png:200:200:#D050C0:round:ball_x7
prop/good_4.png:200:200:#40C0F0:diamond:coins
prop/good_5.png:200:200:#E05060:star:1h_lives
prop/good_6.png:200:200:#E05060:star:1h_lives
prop/good_7.png:200:200:#E05060:star:1h_lives
"
daily_frames="
daily/day1-liwu.png:160:160:#F0C040:round:+5
"

merge_plist prop "$prop_frames"
merge_plist daily "$daily_frames"

# ---------------------------------------------------------------- manifest
pictures=$(cat <<'JSON'
{
"shop/shop_bg.png": {"size": [640, 960], "color": "#30A0A0", "shape": "round"},
"shop/good.png": {"size": [280, 260], "color": "#FFF6E2", "shape": "round"},
"shop/noAD.png": {"size": [100, 40], "color": "#E04040", "shape": "round", "mark": "no ads"},
"shop/btn_buy.png": {"size": [180, 64], "color": "#5CC05C", "shape": "round"},
"shop/top.png": {"size": [300, 70], "color": "#50306080", "shape": "round"},
"common/diamond.png": {"size": [56, 56], "color": "#40C8F0", "shape": "diamond"},
"poor.png": {"size": [660, 600], "color": "#7080A0", "shape": "round", "mark": "Not enough coins"},
"jiannianhua/closeButton.png": {"size": [72, 72], "color": "#D04040", "shape": "circle", "mark": "X"},
"jiannianhua/shouye/boom013.png": {"size": [200, 200], "color": "#FFF0A060", "shape": "star"},
"watch a video/video_free.png": {"size": [140, 140], "color": "#F0A030", "shape": "round", "mark": "free"},
"super/t_goods_1.png": {"size": [160, 160], "color": "#E83A5A", "shape": "circle", "mark": "5 lives"},
"super/t_goods_2.png": {"size": [160, 160], "color": "#40C8F0", "shape": "diamond", "mark": "50"}
}
JSON
)
prop_hints=$(frame_hints "$prop_frames")
daily_hints=$(frame_hints "$daily_frames")

manifest="$root/pictures.json"
[ -f "$manifest" ] || echo '{"defaults": {"color": "#C8C8C8", "shape": "rect"}}' >"$manifest"
jq --argjson p "$pictures" --argjson prop "$prop_hints" --argjson daily "$daily_hints" '
    .pictures = ((.pictures // {}) + $p)
    | .atlases = (.atlases // {})
    | .atlases["plist/prop.plist"] = ((.atlases["plist/prop.plist"] // {texture: "plist/prop.png", color: "#A07050"})
        | .frames = ((.frames // {}) + $prop))
    | .atlases["plist/daily.plist"] = ((.atlases["plist/daily.plist"] // {texture: "plist/daily.png", color: "#D89040"})
        | .frames = ((.frames // {}) + $daily))
' "$manifest" >"$manifest.new"
mv "$manifest.new" "$manifest"
echo "shop assets written under $root"
