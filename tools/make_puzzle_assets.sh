#!/bin/sh
# Writes the puzzle screen's part of the demo asset pack: the layout
# "csb/PuzzleLayer.csb" (the board "Sprite_1" with its close button and the 16
# slots in a 4 x 4 grid), the bar's two particles, and the picture-manifest
# entries of the board, the bar, the six gift buttons, the level arrow (the hand is the tutorial's), and of
# every piece, slot and flash picture of pictures 1-8 (each shows its number);
# the gifts' bubbles, preview and display pictures and their claim and
# unlock buttons; the completion stories' lines in "PLOT.xml".
#
# Run from the repository root: tools/make_puzzle_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours are
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"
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

# The gifts' items: a small preview picture and a large display picture each.
items="zuan5:#40B0F0:5 zuan10:#40B0F0:10 hammer:#B07040:H hengshu:#E05050:+ tongse:#C060E0:C 3move:#50C050:3 zhashu:#F09030:B liujiao:#F0D030:6 key:#E0C040:K"
gifts=""
for it in $items; do
    name=${it%%:*}
    rest=${it#*:}
    color=${rest%%:*}
    mark=${rest#*:}
    display=$name
    case $name in
    hammer | hengshu | tongse | 3move | zhashu | liujiao) display=${name}1 ;;
    esac
    gifts="$gifts\"PuzzleLayer/gift/$name.png\": {\"size\": [70, 70], \"color\": \"$color\", \"shape\": \"round\", \"mark\": \"$mark\"},
"
    # These display pictures are shared with the level screens and the
    # weekend challenge, whose scripts make them.
    case $display in
    zuan5 | zuan10 | 3move1 | zhashu1) continue ;;
    esac
    gifts="$gifts\"PuzzleLayer/$display.png\": {\"size\": [150, 150], \"color\": \"$color\", \"shape\": \"round\", \"mark\": \"$mark\"},
"
done
gifts="$gifts\"PuzzleLayer/gift/unlimitedLife.png\": {\"size\": [70, 70], \"color\": \"#F05070\", \"shape\": \"round\", \"mark\": \"L\"},
\"PuzzleLayer/life60.png\": {\"size\": [150, 150], \"color\": \"#F05070\", \"shape\": \"round\", \"mark\": \"60\"},
"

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
"level/btnUnlock.png": {"size": [220, 90], "color": "#E0A030", "shape": "round", "mark": "UNLOCK"},
"PuzzleLayer/1.png": {"size": [160, 130], "color": "#FFF6E0", "shape": "round"},
"PuzzleLayer/2.png": {"size": [260, 130], "color": "#FFF6E0", "shape": "round"},
"PuzzleLayer/3.png": {"size": [520, 140], "color": "#FFF6E0", "shape": "round"},
$gifts"lizi/jingdutiao123_1.png": {"size": [24, 24], "color": "#FFE080", "shape": "round"},
"lizi/jingdutiao123_2.png": {"size": [24, 24], "color": "#FFE080", "shape": "round"}
}}
JSON
)

merge_pictures "$mine"
# ---------------------------------------------------------------- story lines
# The completion stories' lines, merged into "PLOT.xml" (each has a character
# of more than one byte, as the typewriter counts bytes).
python3 "$(dirname "$0")/lib/merge_texts.py" "$root/PLOT.xml" <<'JSON'
{
    "puzzle_1_1": "Meow! The meadow picture is whole again — the bees are back!",
    "puzzle_2_1": "Meow! The river runs sweet once more — look at it sparkle!",
    "puzzle_3_1": "Meow! The orchard is ready — cherries, plums and crème!",
    "puzzle_4_1": "Meow! The windmill turns again — flour for the bakers!",
    "puzzle_5_1": "Meow! The harbour lights are on — the boats come home!",
    "puzzle_6_1": "Meow! The castle gate is open — the guards wave hello!",
    "puzzle_7_1": "Meow! The night sky is back — every star in its place!",
    "puzzle_8_1": "You did it, little one — the whole valley is mended…",
    "puzzle_8_2": "Meow! Every picture is home. Grandpa, can we play again?",
    "puzzle_8_3": "And so the candy valley smiled again — until the next storm…"
}
JSON
echo "puzzle assets written under $root"
