#!/bin/sh
# Writes the puzzle screen's part of the demo asset pack: the layout
# "csb/PuzzleLayer.csb" (the board "Sprite_1" with its close button and the 16
# slots in a 4 x 4 grid), the bar's two particles, and the picture-manifest
# entries of the board, the bar, the six gift buttons, the level arrow (the hand is the tutorial's), and of
# every piece, slot and flash picture of pictures 1-8 (each shows its number).
#
# Run from the repository root: tools/make_puzzle_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours are
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
mkdir -p "$root/csb" "$root/lizi"

# ---------------------------------------------------------------- layout
# The board is 640 x 960 around the window's centre. Slots are 140 points,
# 4 x 4 from (110, 790) in steps of 140; slot 1 is at the top left. The bar
# runs along the bottom at y 75, under the grid.
slots=""
n=1
for row in 0 1 2 3; do
    for col in 0 1 2 3; do
        x=$((110 + col * 140))
        y=$((790 - row * 140))
        slots="$slots,
         {\"kind\": \"Sprite\", \"name\": \"$n\", \"picture\": \"PuzzleLayer/unlockingWrong/$n.png\", \"size\": [140, 140], \"position\": [$x, $y]}"
        n=$((n + 1))
    done
done

cat > "$root/csb/PuzzleLayer.csb" <<JSON
{
  "root": {
    "kind": "Node", "name": "PuzzleLayer",
    "children": [
      {"kind": "Sprite", "name": "Sprite_1", "picture": "PuzzleLayer/board.png", "size": [640, 960],
       "children": [
         {"kind": "Button", "name": "close", "normal": "PuzzleLayer/close.png", "size": [80, 80],
          "position": [590, 910]}$slots
       ]}
    ]
  }
}
JSON

# ---------------------------------------------------------------- particles
# The rider on the bar's fill end (endless) and the spark that flies to it.
particle() {
    cat > "$root/lizi/$1.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>duration</key><real>$2</real>
  <key>maxParticles</key><integer>20</integer>
  <key>emissionRate</key><real>40</real>
  <key>particleLifespan</key><real>0.4</real>
  <key>angle</key><real>90</real>
  <key>angleVariance</key><real>180</real>
  <key>speed</key><real>40</real>
  <key>startColorRed</key><real>1</real>
  <key>startColorGreen</key><real>0.9</real>
  <key>startColorBlue</key><real>0.4</real>
  <key>startColorAlpha</key><real>1</real>
  <key>finishColorAlpha</key><real>0</real>
  <key>startParticleSize</key><real>24</real>
  <key>finishParticleSize</key><real>6</real>
  <key>positionType</key><integer>1</integer>
  <key>textureFileName</key><string>$1.png</string>
</dict>
</plist>
PLIST
}
particle jingdutiao123_1 -1
particle jingdutiao123_2 0.6

# ---------------------------------------------------------------- manifest
colors="#E07070 #E0A060 #D0D060 #70C070 #60B0D0 #7080E0 #B070D0 #D070A0"
pieces=""
p=1
for c in $colors; do
    for n in $(seq 1 16); do
        pieces="$pieces\"PuzzleLayer/$p/$n.png\": {\"size\": [140, 140], \"color\": \"$c\", \"shape\": \"round\", \"mark\": \"$n\"},
\"PuzzleLayer/$p/unlocked/$n.png\": {\"size\": [140, 140], \"color\": \"$c\", \"mark\": \"$n\"},
\"PuzzleLayer/$p/unlocking/$n.png\": {\"size\": [140, 140], \"color\": \"#FFFFFFC0\", \"mark\": \"$n\"},
"
    done
    p=$((p + 1))
done
for n in $(seq 1 16); do
    pieces="$pieces\"PuzzleLayer/unlockingWrong/$n.png\": {\"size\": [140, 140], \"color\": \"#8080A0\", \"mark\": \"$n\"},
\"PuzzleLayer/unlockingRight/$n.png\": {\"size\": [140, 140], \"color\": \"#F0E070\", \"mark\": \"$n\"},
"
done

mine=$(cat <<JSON
{"pictures": {
$pieces"PuzzleLayer/board.png": {"size": [640, 960], "color": "#F4E8D0", "shape": "round"},
"PuzzleLayer/close.png": {"size": [80, 80], "color": "#C04040", "shape": "round", "mark": "X"},
"PuzzleLayer/progressBG.png": {"size": [560, 40], "color": "#604830", "shape": "round"},
"PuzzleLayer/progress.png": {"size": [560, 40], "color": "#F0B030", "shape": "round"},
"PuzzleLayer/gift1.png": {"size": [70, 70], "color": "#E06080", "shape": "round", "mark": "4"},
"PuzzleLayer/gift2.png": {"size": [70, 70], "color": "#E06080", "shape": "round", "mark": "8"},
"PuzzleLayer/gift3.png": {"size": [80, 80], "color": "#E06080", "shape": "round", "mark": "16"},
"PuzzleLayer/gift1over.png": {"size": [70, 70], "color": "#909090", "shape": "round", "mark": "4"},
"PuzzleLayer/gift2over.png": {"size": [70, 70], "color": "#909090", "shape": "round", "mark": "8"},
"PuzzleLayer/gift3over.png": {"size": [80, 80], "color": "#909090", "shape": "round", "mark": "16"},
"level/arrow.png": {"size": [80, 100], "color": "#F0C020", "shape": "diamond"},
"lizi/jingdutiao123_1.png": {"size": [24, 24], "color": "#FFE080", "shape": "round"},
"lizi/jingdutiao123_2.png": {"size": [24, 24], "color": "#FFE080", "shape": "round"}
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
echo "puzzle assets written under $root"
