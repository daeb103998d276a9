#!/bin/sh
# Writes the carnival hub's part of the demo asset pack: the layout
# "jiannianhua/shouye.csb" (under "BG", 720 x 1280 and centred: the countdown
# "countdown"/"Text_1", the ticket panel "ticketBG"/"ticketNum", the path
# "mission1".."mission8" with a "gift" in missions 3, 5 and 8, the play button
# "Button_2" with its ticket icon "piao_24", the play-by-video button
# "btnVideo" with its glow "boom013_19", and "close"), and the picture-manifest
# entries of the hub's art under "jiannianhua/shouye/" and of the marker
# "level/map_tip.png" and the ring "level/quan.png".
#
# Shared art comes from other generators: the video glow
# "jiannianhua/shouye/boom013.png" (tools/make_daily_assets.sh), the coin
# panel "level/dinglan.png", "level/zuanshi.png", "level/add.png"
# (tools/make_topbar_assets.sh), the burst "lizi/stat1.plist"
# (tools/make_board_effect_assets.sh), the OK frame "daily/btn_ok.png" in
# "plist/daily.plist" and the armature "jiangpingzhanshi02".
#
# Run from the repository root: tools/make_carnival_hub_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours are
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
mkdir -p "$root/jiannianhua"

# ---------------------------------------------------------------- layout
# "BG" sits at the root, which the hub puts at the window's centre; its
# children stand in its own 720 x 1280 space. The path winds up from the
# bottom: mission 1 at the bottom left, mission 8 at the top.
cat > "$root/jiannianhua/shouye.csb" <<'JSON'
{
  "root": {
    "kind": "Node", "name": "Carnival",
    "children": [
      {"kind": "Sprite", "name": "BG", "picture": "jiannianhua/shouye/bg.png", "size": [720, 1280],
       "children": [
         {"kind": "Sprite", "name": "countdown", "picture": "jiannianhua/shouye/countdown.png", "size": [300, 70],
          "position": [360, 1170], "z": 5,
          "children": [
            {"kind": "Text", "name": "Text_1", "text": "00:00:00", "fontSize": 36, "textColor": [255, 255, 255],
             "outline": {"color": [134, 37, 47, 255], "width": 2}, "position": [150, 35]}
          ]},
         {"kind": "Sprite", "name": "ticketBG", "picture": "jiannianhua/shouye/ticketBG.png", "size": [180, 70],
          "position": [140, 260], "z": 5,
          "children": [
            {"kind": "Sprite", "name": "ticket", "picture": "jiannianhua/shouye/piao.png", "size": [56, 40],
             "position": [45, 35]},
            {"kind": "Text", "name": "ticketNum", "text": "x3", "fontSize": 34, "textColor": [255, 255, 255],
             "outline": {"color": [134, 37, 47, 255], "width": 2}, "position": [120, 35]}
          ]},
         {"kind": "Sprite", "name": "mission1", "picture": "jiannianhua/shouye/misson1.png", "size": [130, 130],
          "position": [160, 420], "z": 2},
         {"kind": "Sprite", "name": "mission2", "picture": "jiannianhua/shouye/misson2.png", "size": [130, 130],
          "position": [400, 470], "z": 2},
         {"kind": "Sprite", "name": "mission3", "picture": "jiannianhua/shouye/misson3.png", "size": [130, 130],
          "position": [590, 580], "z": 2,
          "children": [
            {"kind": "Sprite", "name": "gift", "picture": "jiannianhua/shouye/gift1.png", "size": [80, 80],
             "position": [110, 120]}
          ]},
         {"kind": "Sprite", "name": "mission4", "picture": "jiannianhua/shouye/misson4.png", "size": [130, 130],
          "position": [380, 680], "z": 2},
         {"kind": "Sprite", "name": "mission5", "picture": "jiannianhua/shouye/misson5.png", "size": [130, 130],
          "position": [150, 780], "z": 2,
          "children": [
            {"kind": "Sprite", "name": "gift", "picture": "jiannianhua/shouye/gift2.png", "size": [80, 80],
             "position": [110, 120]}
          ]},
         {"kind": "Sprite", "name": "mission6", "picture": "jiannianhua/shouye/misson6.png", "size": [130, 130],
          "position": [360, 880], "z": 2},
         {"kind": "Sprite", "name": "mission7", "picture": "jiannianhua/shouye/misson7.png", "size": [130, 130],
          "position": [580, 960], "z": 2},
         {"kind": "Sprite", "name": "mission8", "picture": "jiannianhua/shouye/misson8.png", "size": [130, 130],
          "position": [360, 1050], "z": 2,
          "children": [
            {"kind": "Sprite", "name": "gift", "picture": "jiannianhua/shouye/gift3.png", "size": [80, 80],
             "position": [110, 120]}
          ]},
         {"kind": "Button", "name": "Button_2", "normal": "jiannianhua/shouye/play.png", "size": [260, 110],
          "position": [365, 150], "z": 6,
          "children": [
            {"kind": "Sprite", "name": "piao_24", "picture": "jiannianhua/shouye/piao.png", "size": [56, 40],
             "position": [210, 55]}
          ]},
         {"kind": "Button", "name": "btnVideo", "normal": "jiannianhua/shouye/btnVideo.png", "size": [110, 110],
          "position": [580, 150], "z": 6,
          "children": [
            {"kind": "Sprite", "name": "boom013_19", "picture": "jiannianhua/shouye/boom013.png", "size": [200, 200],
             "position": [55, 55], "z": -1},
            {"kind": "Sprite", "name": "video", "picture": "jiannianhua/shouye/video.png", "size": [64, 48],
             "position": [55, 55]}
          ]},
         {"kind": "Button", "name": "close", "normal": "jiannianhua/shouye/close.png", "size": [80, 80],
          "position": [660, 1220], "z": 6}
       ]}
    ]
  }
}
JSON

# ---------------------------------------------------------------- manifest
mine=$(cat <<'JSON'
{"pictures": {
"jiannianhua/shouye/bg.png": {"size": [720, 1280], "color": "#5B3A8C", "shape": "rect"},
"jiannianhua/shouye/countdown.png": {"size": [300, 70], "color": "#2E1F4F", "shape": "round"},
"jiannianhua/shouye/ticketBG.png": {"size": [180, 70], "color": "#2E1F4F", "shape": "round"},
"jiannianhua/shouye/piao.png": {"size": [56, 40], "color": "#F5C542", "shape": "rect", "mark": "T"},
"jiannianhua/shouye/play.png": {"size": [260, 110], "color": "#50B060", "shape": "round", "mark": "Play"},
"jiannianhua/shouye/play30.png": {"size": [260, 110], "color": "#F5A623", "shape": "round", "mark": "Play 30"},
"jiannianhua/shouye/retry20.png": {"size": [260, 110], "color": "#E86A3A", "shape": "round", "mark": "Retry 20"},
"jiannianhua/shouye/btnVideo.png": {"size": [110, 110], "color": "#3D7FEA", "shape": "round", "mark": "Video"},
"jiannianhua/shouye/btnRetry.png": {"size": [300, 140], "color": "#3D7FEA", "shape": "round", "mark": "Retry"},
"jiannianhua/shouye/video.png": {"size": [64, 48], "color": "#FFFFFF", "shape": "rect", "mark": "video"},
"jiannianhua/shouye/close.png": {"size": [80, 80], "color": "#D04040", "shape": "circle", "mark": "X"},
"jiannianhua/shouye/misson1.png": {"size": [130, 130], "color": "#F28DB2", "shape": "circle", "mark": "1"},
"jiannianhua/shouye/misson2.png": {"size": [130, 130], "color": "#F28DB2", "shape": "circle", "mark": "2"},
"jiannianhua/shouye/misson3.png": {"size": [130, 130], "color": "#F28DB2", "shape": "circle", "mark": "3"},
"jiannianhua/shouye/misson4.png": {"size": [130, 130], "color": "#F28DB2", "shape": "circle", "mark": "4"},
"jiannianhua/shouye/misson5.png": {"size": [130, 130], "color": "#F28DB2", "shape": "circle", "mark": "5"},
"jiannianhua/shouye/misson6.png": {"size": [130, 130], "color": "#F28DB2", "shape": "circle", "mark": "6"},
"jiannianhua/shouye/misson7.png": {"size": [130, 130], "color": "#F28DB2", "shape": "circle", "mark": "7"},
"jiannianhua/shouye/misson8.png": {"size": [130, 130], "color": "#F28DB2", "shape": "circle", "mark": "8"},
"jiannianhua/shouye/misson1over.png": {"size": [130, 130], "color": "#8FD16A", "shape": "circle", "mark": "1 done"},
"jiannianhua/shouye/misson2over.png": {"size": [130, 130], "color": "#8FD16A", "shape": "circle", "mark": "2 done"},
"jiannianhua/shouye/misson3over.png": {"size": [130, 130], "color": "#8FD16A", "shape": "circle", "mark": "3 done"},
"jiannianhua/shouye/misson4over.png": {"size": [130, 130], "color": "#8FD16A", "shape": "circle", "mark": "4 done"},
"jiannianhua/shouye/misson5over.png": {"size": [130, 130], "color": "#8FD16A", "shape": "circle", "mark": "5 done"},
"jiannianhua/shouye/misson6over.png": {"size": [130, 130], "color": "#8FD16A", "shape": "circle", "mark": "6 done"},
"jiannianhua/shouye/misson7over.png": {"size": [130, 130], "color": "#8FD16A", "shape": "circle", "mark": "7 done"},
"jiannianhua/shouye/misson8over.png": {"size": [130, 130], "color": "#8FD16A", "shape": "circle", "mark": "8 done"},
"jiannianhua/shouye/gift1.png": {"size": [80, 80], "color": "#F5C542", "shape": "rect", "mark": "gift"},
"jiannianhua/shouye/gift2.png": {"size": [80, 80], "color": "#F5C542", "shape": "rect", "mark": "gift"},
"jiannianhua/shouye/gift3.png": {"size": [80, 80], "color": "#F5C542", "shape": "rect", "mark": "gift"},
"jiannianhua/shouye/gift1over.png": {"size": [80, 80], "color": "#9A9A9A", "shape": "rect", "mark": "open"},
"jiannianhua/shouye/gift2over.png": {"size": [80, 80], "color": "#9A9A9A", "shape": "rect", "mark": "open"},
"jiannianhua/shouye/gift3over.png": {"size": [80, 80], "color": "#9A9A9A", "shape": "rect", "mark": "open"},
"jiannianhua/shouye/reward1.png": {"size": [160, 160], "color": "#40C8F0", "shape": "diamond", "mark": "17"},
"jiannianhua/shouye/reward21.png": {"size": [140, 140], "color": "#40C8F0", "shape": "diamond", "mark": "20"},
"jiannianhua/shouye/reward22.png": {"size": [120, 120], "color": "#B07A3A", "shape": "rect", "mark": "hammer"},
"jiannianhua/shouye/reward31.png": {"size": [110, 110], "color": "#40C8F0", "shape": "diamond", "mark": "30"},
"jiannianhua/shouye/reward32.png": {"size": [110, 110], "color": "#7A5AC0", "shape": "rect", "mark": "cross"},
"jiannianhua/shouye/reward33.png": {"size": [110, 110], "color": "#B07A3A", "shape": "rect", "mark": "hammer"},
"jiannianhua/shouye/reward34.png": {"size": [110, 110], "color": "#E83A5A", "shape": "circle", "mark": "2h"},
"jiannianhua/shouye/tip1.png": {"size": [300, 120], "color": "#FFF4E0", "shape": "round", "mark": "17 coins"},
"jiannianhua/shouye/tip2.png": {"size": [300, 120], "color": "#FFF4E0", "shape": "round", "mark": "20 coins + hammer"},
"jiannianhua/shouye/tip3.png": {"size": [360, 120], "color": "#FFF4E0", "shape": "round", "mark": "30 coins + cross + hammer + 2h"},
"level/map_tip.png": {"size": [80, 100], "color": "#F5C542", "shape": "diamond", "mark": "v"},
"level/quan.png": {"size": [160, 160], "color": "#FFFFFF80", "shape": "circle"}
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
echo "carnival hub assets written under $root"
