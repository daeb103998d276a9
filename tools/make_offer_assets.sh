#!/bin/sh
# Writes the in-level offers' part of the demo asset pack: the two
# out-of-moves layouts "csb/fuhuolayer1.csb" and "csb/fuhuolayer2.csb", the
# price pictures "fuhuo/%d.png" (0 for the free revive, then 35, 40, 45, 50,
# 51 and 55), the moves signs' label pictures, the buttons of the +1-move gift
# and the +5-coins balloon, the +5 coins' diamonds, the armature stand-ins of
# the gift, the balloon and the price tag, and their picture-manifest entries.
# The moves sign's "game/add5step.png" is a frame of the "game" atlas: it is
# added to plist/game.plist (written by tools/make_app_assets.sh, which runs
# first).
#
# Already in the pack and used as they are: "game/add5fly.png" and
# "game/step_1.png" (tools/make_board_screen_assets.sh), the frame
# "play/out_tool1.png" and the prize show "jiangpingzhanshi02"
# (tools/make_app_assets.sh), the comets "lizi/FX_Hero_Comet.plist" and
# "lizi/FX_Hero_Comet2.plist" (tools/make_board_effect_assets.sh).
#
# Run from the repository root: tools/make_offer_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours are
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"
mkdir -p "$root/csb"

# ---------------------------------------------------------------- layouts
# Both roots stand at the window's centre. The first offer's panel "bg" is
# moved 400 down and rises 500 when it opens, so it comes to rest 100 above
# where it is placed here; its video button stays below it, on the root.
cat > "$root/csb/fuhuolayer1.csb" <<'JSON'
{
  "root": {
    "kind": "Node", "name": "fuhuolayer1",
    "children": [
      {"kind": "Sprite", "name": "bg", "picture": "fuhuo/bg1.png", "size": [620, 640],
       "position": [0, -60], "z": 0, "cascadeOpacity": true,
       "children": [
         {"kind": "Text", "name": "title", "text": "Out of moves!", "fontSize": 44,
          "textColor": [255, 255, 255], "outline": {"color": [134, 37, 47, 255], "width": 3},
          "position": [310, 570]},
         {"kind": "Sprite", "name": "plus5", "picture": "fuhuo/plus5.png", "size": [220, 160],
          "position": [310, 340]},
         {"kind": "Button", "name": "btnBuy", "normal": "fuhuo/btn_buy.png", "size": [260, 100],
          "position": [310, 90]},
         {"kind": "Button", "name": "btnClose", "normal": "fuhuo/btn_close.png", "size": [80, 80],
          "position": [590, 610]}
       ]},
      {"kind": "Button", "name": "btnVideo", "normal": "fuhuo/btn_video.png", "size": [260, 100],
       "position": [0, -470], "z": 1,
       "children": [
         {"kind": "Sprite", "name": "guang", "picture": "fuhuo/guang.png", "size": [150, 150],
          "position": [40, 50], "z": -1}
       ]}
    ]
  }
}
JSON

# The second offer: what is missing is listed on "bg" at y 400; "add5" and
# "add2" are groups centred on their x, so "add5" alone moves to x 331.5.
cat > "$root/csb/fuhuolayer2.csb" <<'JSON'
{
  "root": {
    "kind": "Node", "name": "fuhuolayer2", "cascadeOpacity": true,
    "children": [
      {"kind": "Sprite", "name": "bg", "picture": "fuhuo/bg2.png", "size": [670, 760],
       "position": [0, 0], "z": 0, "cascadeOpacity": true,
       "children": [
         {"kind": "Text", "name": "title", "text": "Still to collect", "fontSize": 40,
          "textColor": [255, 255, 255], "outline": {"color": [134, 37, 47, 255], "width": 3},
          "position": [335, 560]},
         {"kind": "Node", "name": "add5", "size": [260, 220], "anchor": [0.5, 0.5],
          "position": [190, 170], "cascadeOpacity": true,
          "children": [
            {"kind": "Sprite", "name": "plus5", "picture": "fuhuo/plus5.png", "size": [160, 110],
             "position": [130, 160]},
            {"kind": "Button", "name": "btnBuy", "normal": "fuhuo/btn_buy.png", "size": [240, 96],
             "position": [130, 50]}
          ]},
         {"kind": "Node", "name": "add2", "size": [260, 220], "anchor": [0.5, 0.5],
          "position": [480, 170], "cascadeOpacity": true,
          "children": [
            {"kind": "Sprite", "name": "plus2", "picture": "fuhuo/plus2.png", "size": [160, 110],
             "position": [130, 160]},
            {"kind": "Button", "name": "btnVideo", "normal": "fuhuo/btn_video.png", "size": [240, 96],
             "position": [130, 50],
             "children": [
               {"kind": "Sprite", "name": "guang", "picture": "fuhuo/guang.png", "size": [150, 150],
                "position": [40, 48], "z": -1}
             ]}
          ]},
         {"kind": "Button", "name": "btnClose", "normal": "fuhuo/btn_close.png", "size": [80, 80],
          "position": [640, 730]}
       ]}
    ]
  }
}
JSON

# ---------------------------------------------------------------- armatures
# The gift, the balloon and the price tag, each with its own picture.
stand_in_armature kanshipre 160 160
stand_in_armature kanshipqiqiu 150 200
stand_in_armature zhekou 120 60

# ---------------------------------------------------------------- atlas frame
atlas="$root/plist/game.plist"
if [ -f "$atlas" ] && ! grep -q '<key>game/add5step.png</key>' "$atlas"; then
    awk 'done != 1 && $0 == "\t</dict>" {
        print "\t\t<key>game/add5step.png</key>"
        print "\t\t<dict>"
        print "\t\t\t<key>frame</key><string>{{0,400},{240,120}}</string>"
        print "\t\t\t<key>offset</key><string>{0,0}</string>"
        print "\t\t\t<key>rotated</key><false/>"
        print "\t\t\t<key>sourceSize</key><string>{240,120}</string>"
        print "\t\t</dict>"
        done = 1
    }
    { print }' "$atlas" >"$atlas.new"
    mv "$atlas.new" "$atlas"
fi

# ---------------------------------------------------------------- manifest
mine=$(cat <<'JSON'
{"pictures": {
"fuhuo/bg1.png": {"size": [620, 640], "color": "#E07030", "shape": "round"},
"fuhuo/bg2.png": {"size": [670, 760], "color": "#D06838", "shape": "round"},
"fuhuo/plus5.png": {"size": [220, 160], "color": "#F5B830", "shape": "round", "mark": "+5 moves"},
"fuhuo/plus2.png": {"size": [160, 110], "color": "#60C0F0", "shape": "round", "mark": "+2 moves"},
"fuhuo/btn_buy.png": {"size": [260, 100], "color": "#5CC05C", "shape": "round", "mark": "35"},
"fuhuo/btn_close.png": {"size": [80, 80], "color": "#C04040", "shape": "circle", "mark": "x"},
"fuhuo/btn_video.png": {"size": [260, 100], "color": "#3D7FEA", "shape": "round", "mark": "video"},
"fuhuo/guang.png": {"size": [150, 150], "color": "#FFF0A080", "shape": "star"},
"fuhuo/0.png": {"size": [260, 100], "color": "#F5B830", "shape": "round", "mark": "free"},
"fuhuo/35.png": {"size": [260, 100], "color": "#5CC05C", "shape": "round", "mark": "35"},
"fuhuo/40.png": {"size": [260, 100], "color": "#5CC05C", "shape": "round", "mark": "40"},
"fuhuo/45.png": {"size": [260, 100], "color": "#5CC05C", "shape": "round", "mark": "45"},
"fuhuo/50.png": {"size": [260, 100], "color": "#5CC05C", "shape": "round", "mark": "50"},
"fuhuo/51.png": {"size": [260, 100], "color": "#5CC05C", "shape": "round", "mark": "51"},
"fuhuo/55.png": {"size": [260, 100], "color": "#5CC05C", "shape": "round", "mark": "55"},
"game/step_2.png": {"size": [120, 120], "color": "#60C0F0", "shape": "round", "mark": "+2"},
"game/free1step.png": {"size": [160, 160], "color": "#F09030", "shape": "circle", "mark": "+1"},
"game/free5shiping.png": {"size": [150, 200], "color": "#40C0F0", "shape": "circle", "mark": "+5"},
"PuzzleLayer/zuan5.png": {"size": [200, 200], "color": "#40C0F0", "shape": "diamond", "mark": "+5"},
"ani/kanshipre/kanshipre0.png": {"size": [160, 160], "color": "#F09030", "shape": "circle", "mark": "+1 video"},
"ani/kanshipqiqiu/kanshipqiqiu0.png": {"size": [150, 200], "color": "#40C0F0", "shape": "circle", "mark": "+5 video"},
"ani/zhekou/zhekou0.png": {"size": [120, 60], "color": "#E04060", "shape": "round", "mark": "free"}
},
"frames": {
"game/add5step.png": {"size": [240, 120], "color": "#F5B830", "shape": "round", "mark": "+5"}
}}
JSON
)

manifest="$root/pictures.json"
if [ -f "$manifest" ]; then
    jq --argjson m "$mine" '.pictures = ((.pictures // {}) + $m.pictures)
        | .atlases["plist/game.plist"].frames = ((.atlases["plist/game.plist"].frames // {}) + $m.frames)' \
        "$manifest" >"$manifest.new"
else
    jq -n --argjson m "$mine" '{defaults: {color: "#C8C8C8", shape: "rect"}, pictures: $m.pictures,
        atlases: {"plist/game.plist": {texture: "plist/game.png", frames: $m.frames}}}' >"$manifest.new"
fi
mv "$manifest.new" "$manifest"
echo "offer assets written under $root"
