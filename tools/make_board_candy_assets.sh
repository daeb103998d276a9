#!/bin/sh
# Writes the board pieces' part of the demo asset pack: the picture-manifest
# entries of the candies, specials and blockers (box/*) and of the flash
# pictures (grade/*), the area bomb's armature with one movement per candy
# colour, and the particle files the pieces play (written only when the pack
# has none yet: the clear effects share them).
#
# Run from the repository root: tools/make_board_candy_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours are
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
manifest="$root/pictures.json"

mine=$(mktemp)
trap 'rm -f "$mine"' EXIT
# All one cell (78 x 78) unless said. Every candy colour has its own colour,
# shape and number, so colours stay apart also for colour-blind eyes.
cat >"$mine" <<'JSON'
{"pictures": {
    "box/aocao.png": {"size":[78,78],"color":"#30205080","shape":"round"},
    "box/ball.png": {"size":[78,78],"color":"#E05050","shape":"circle","mark":"ball"},
    "box/bgdi.png": {"size":[78,78],"color":"#2E2850","shape":"rect"},
    "box/bgfen.png": {"size":[78,78],"color":"#8A4C7CC8","shape":"rect"},
    "box/bigobs_*.png": {"size":[156,156],"color":"#805030","shape":"round","mark":"big"},
    "box/bottle_*.png": {"size":[78,78],"color":"#60B0E0","shape":"round","mark":"BM"},
    "box/box1.png": {"size":[78,78],"color":"#E8403A","shape":"circle","mark":"1"},
    "box/box10*.png": {"size":[78,78],"color":"#D8B050","shape":"rect","mark":"H"},
    "box/box2.png": {"size":[78,78],"color":"#F59A23","shape":"round","mark":"2"},
    "box/box3.png": {"size":[78,78],"color":"#F5D430","shape":"star","mark":"3"},
    "box/box4.png": {"size":[78,78],"color":"#4CC35A","shape":"diamond","mark":"4"},
    "box/box5.png": {"size":[78,78],"color":"#3D7FEA","shape":"circle","mark":"5"},
    "box/box6.png": {"size":[78,78],"color":"#A05AD8","shape":"round","mark":"6"},
    "box/box7.png": {"size":[78,78],"color":"#3CC8D0","shape":"diamond","mark":"7"},
    "box/box8.png": {"size":[78,78],"color":"#F27EC0","shape":"star","mark":"8"},
    "box/box_zha.png": {"size":[78,78],"color":"#FFF0A060","shape":"circle"},
    "box/cage_*.png": {"size":[78,78],"color":"#30303870","shape":"rect","mark":"cage"},
    "box/cookie*.png": {"size":[78,78],"color":"#C08040","shape":"circle","mark":"C"},
    "box/dan*.png": {"size":[78,78],"color":"#F4F0D8","shape":"circle","mark":"egg"},
    "box/fangtang1.png": {"size":[78,78],"color":"#F0D0F0","shape":"rect","mark":"F"},
    "box/floor_*.png": {"size":[78,78],"color":"#F090C090","shape":"round"},
    "box/gift_box*.png": {"size":[78,78],"color":"#E04080","shape":"rect","mark":"gift"},
    "box/hengxiao.png": {"size":[78,78],"shape":"none","mark":"row"},
    "box/jelly_*.png": {"size":[78,78],"color":"#E070C0B0","shape":"round","mark":"J"},
    "box/kala.png": {"size":[78,78],"color":"#B06030","shape":"round","mark":"K"},
    "box/milk.png": {"size":[78,78],"color":"#FAFAF0","shape":"round","mark":"M"},
    "box/milk_ball.png": {"size":[78,78],"color":"#FAFAF0","shape":"circle","mark":"m"},
    "box/move_bg.png": {"size":[78,78],"color":"#50607890","shape":"rect","mark":"move"},
    "box/obstacle_*.png": {"size":[78,78],"color":"#6B4428","shape":"round","mark":"lock"},
    "box/paopao_*.png": {"size":[78,78],"color":"#A0E0FFC0","shape":"ring"},
    "box/popcorn.png": {"size":[78,78],"color":"#F8E8A0","shape":"circle","mark":"P"},
    "box/popcorn_*.png": {"size":[78,78],"color":"#E8C860","shape":"round","mark":"PM"},
    "box/shikuai*.png": {"size":[78,78],"color":"#8C8C98","shape":"diamond","mark":"S"},
    "box/shuxiao.png": {"size":[78,78],"shape":"none","mark":"col"},
    "box/sugar_1.png": {"size":[78,78],"color":"#F6B5B1","shape":"ring","mark":"1"},
    "box/sugar_2.png": {"size":[78,78],"color":"#FAD3A0","shape":"ring","mark":"2"},
    "box/sugar_3.png": {"size":[78,78],"color":"#FAEBA8","shape":"ring","mark":"3"},
    "box/sugar_4.png": {"size":[78,78],"color":"#B5E6BC","shape":"ring","mark":"4"},
    "box/sugar_5.png": {"size":[78,78],"color":"#B1CCF6","shape":"ring","mark":"5"},
    "box/sugar_6.png": {"size":[78,78],"color":"#D7BAF0","shape":"ring","mark":"6"},
    "box/sugar_7.png": {"size":[78,78],"color":"#B1E9EC","shape":"ring","mark":"7"},
    "box/sugar_8.png": {"size":[78,78],"color":"#F9CCE5","shape":"ring","mark":"8"},
    "box/sugar_bg.png": {"size":[78,78],"color":"#FFF4E8A0","shape":"rect"},
    "box/sugar_bottle_*.png": {"size":[78,78],"color":"#F0E8F8","shape":"round","mark":"SM"},
    "box/sugar_box.png": {"size":[78,78],"color":"#FFF2EA","shape":"round","mark":"SB"},
    "box/task_*.png": {"size":[78,78],"color":"#F08030","shape":"circle","mark":"T"},
    "box/yingzi*.png": {"size":[78,78],"color":"#20202060","shape":"circle"},
    "box/yun.png": {"size":[78,78],"color":"#F0F0F8D0","shape":"round","mark":"fog"},
    "box/sugar_target.png": {"size":[78,78],"color":"#FFF4E8","shape":"round","mark":"sugar"},
    "box/tiao.png": {"size":[78,20],"color":"#F0D060","shape":"round"},
    "grade/bai.png": {"size":[78,78],"color":"#FFFFFF","shape":"rect"},
    "grade/guang_4.png": {"size":[96,96],"color":"#FFFFF0","shape":"circle"}
}}
JSON

if [ -f "$manifest" ]; then
    jq --slurpfile m "$mine" '.pictures = ((.pictures // {}) + $m[0].pictures)' "$manifest" >"$manifest.new"
else
    jq '{defaults: {color: "#C8C8C8", shape: "rect"}} + .' "$mine" >"$manifest.new"
fi
mv "$manifest.new" "$manifest"

# The area bomb shows the colour of its candy: movement type - 1.
d="$root/ani/zuanshibaozha41"
mkdir -p "$d"
cat >"$d/zuanshibaozha41.ExportJson" <<'JSON'
{
  "name": "zuanshibaozha41",
  "fps": 60,
  "size": [200, 200],
  "picture": "zuanshibaozha410.png",
  "animations": [
    {"name": "Animation1", "frames": 60, "loop": true},
    {"name": "Animation2", "frames": 60, "loop": true},
    {"name": "Animation3", "frames": 60, "loop": true},
    {"name": "Animation4", "frames": 60, "loop": true},
    {"name": "Animation5", "frames": 60, "loop": true},
    {"name": "Animation6", "frames": 60, "loop": true},
    {"name": "Animation7", "frames": 60, "loop": true},
    {"name": "Animation8", "frames": 60, "loop": true}
  ]
}
JSON

# particle NAME SECONDS COUNT SPEED "R G B": a short burst that ends by itself.
particle() {
    f="$root/lizi/$1.plist"
    [ -f "$f" ] && return 0
    rgb=$5
    r=${rgb%% *}; rest=${rgb#* }; g=${rest%% *}; b=${rest#* }
    cat >"$f" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>duration</key><real>$2</real>
  <key>maxParticles</key><integer>$3</integer>
  <key>emissionRate</key><real>200</real>
  <key>particleLifespan</key><real>0.5</real>
  <key>particleLifespanVariance</key><real>0.1</real>
  <key>angle</key><real>90</real>
  <key>angleVariance</key><real>180</real>
  <key>emitterType</key><integer>0</integer>
  <key>speed</key><real>$4</real>
  <key>speedVariance</key><real>40</real>
  <key>gravityx</key><real>0</real>
  <key>gravityy</key><real>-200</real>
  <key>sourcePositionVariancex</key><real>20</real>
  <key>sourcePositionVariancey</key><real>20</real>
  <key>startColorRed</key><real>$r</real>
  <key>startColorGreen</key><real>$g</real>
  <key>startColorBlue</key><real>$b</real>
  <key>startColorAlpha</key><real>1</real>
  <key>finishColorRed</key><real>$r</real>
  <key>finishColorGreen</key><real>$g</real>
  <key>finishColorBlue</key><real>$b</real>
  <key>finishColorAlpha</key><real>0</real>
  <key>startParticleSize</key><real>22</real>
  <key>startParticleSizeVariance</key><real>6</real>
  <key>finishParticleSize</key><real>4</real>
  <key>blendFuncDestination</key><integer>1</integer>
  <key>positionType</key><integer>1</integer>
  <key>textureFileName</key><string>jichuxiaolizi02.png</string>
</dict>
</plist>
PLIST
}
mkdir -p "$root/lizi"
particle hudiefei 0.3 24 160 "0.6 0.8 1"
particle change 0.6 30 90 "1 0.9 0.5"
particle zhangaiwulizi02 0.15 30 240 "0.6 0.45 0.3"

echo "board piece assets written under $root"
