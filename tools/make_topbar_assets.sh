#!/bin/sh
# Writes the map top bar's and side buttons' part of the demo asset pack: the
# layouts "csb/Btnjnu.csb" (the carnival entry: button "button" and the
# armature "ArmatureNode_1") and "csb/video_free.csb" (the video-gift button
# "Button_2"), the carnival button's armature "jnh_anniu", the special pack's
# star particles "lizi/box_star.plist", and the picture-manifest entries of
# the greyed lives "+", the gift-pack and weekend buttons, the carnival's
# ticket counts, spotlight stencil and locked notice, and the native icon's
# "maybeLike.png" caption.
#
# The lives and coin panels' other pictures ("level/dinglan.png",
# "level/aixin.png", ...) and "watch a video/video_free.png" come from the
# level screens' scripts; the hand frames "ani/hand/hand00*.png" likewise.
#
# Run from the repository root: tools/make_topbar_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours are
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"
mkdir -p "$root/csb" "$root/lizi" "$root/ani/jnh_anniu"

# ---------------------------------------------------------------- layouts
# The carnival entry stands at its place on the map; its children are laid
# out around the node's origin. The ticket count goes on at (50, 0).
cat > "$root/csb/Btnjnu.csb" <<'JSON'
{
  "root": {
    "kind": "Node", "name": "Btnjnu",
    "children": [
      {"kind": "Sprite", "name": "glow", "picture": "jiannianhua/shouye/boom013.png", "scale": 0.8, "z": -1},
      {"kind": "Button", "name": "button", "normal": "jiannianhua/icon2.png", "size": [150, 150], "z": 0},
      {"kind": "Armature", "name": "ArmatureNode_1", "armature": "jnh_anniu",
       "file": "ani/jnh_anniu/jnh_anniu.ExportJson", "animation": 0, "loop": true,
       "position": [0, 10], "z": 1}
    ]
  }
}
JSON

cat > "$root/csb/video_free.csb" <<'JSON'
{
  "root": {
    "kind": "Node", "name": "video_free",
    "children": [
      {"kind": "Button", "name": "Button_2", "normal": "watch a video/video_free.png", "size": [140, 140]}
    ]
  }
}
JSON

# ---------------------------------------------------------------- armature
# The carnival button's sparkle, a one-picture stand-in looping once a second.
stand_in_armature jnh_anniu 150 150

# ---------------------------------------------------------------- particles
# Slow golden stars twinkling around the special pack, for ever.
cat > "$root/lizi/box_star.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>duration</key><real>-1</real>
  <key>maxParticles</key><integer>16</integer>
  <key>emissionRate</key><real>8</real>
  <key>particleLifespan</key><real>1.6</real>
  <key>particleLifespanVariance</key><real>0.4</real>
  <key>angle</key><real>90</real>
  <key>angleVariance</key><real>180</real>
  <key>emitterType</key><integer>0</integer>
  <key>speed</key><real>12</real>
  <key>speedVariance</key><real>6</real>
  <key>gravityx</key><real>0</real>
  <key>gravityy</key><real>0</real>
  <key>sourcePositionVariancex</key><real>55</real>
  <key>sourcePositionVariancey</key><real>55</real>
  <key>startColorRed</key><real>1</real>
  <key>startColorGreen</key><real>0.9</real>
  <key>startColorBlue</key><real>0.4</real>
  <key>startColorAlpha</key><real>1</real>
  <key>finishColorRed</key><real>1</real>
  <key>finishColorGreen</key><real>1</real>
  <key>finishColorBlue</key><real>0.8</real>
  <key>finishColorAlpha</key><real>0</real>
  <key>startParticleSize</key><real>18</real>
  <key>startParticleSizeVariance</key><real>6</real>
  <key>finishParticleSize</key><real>6</real>
  <key>rotationStart</key><real>0</real>
  <key>rotationEnd</key><real>180</real>
  <key>blendFuncDestination</key><integer>1</integer>
  <key>positionType</key><integer>1</integer>
  <key>textureFileName</key><string>board_spark.png</string>
</dict>
</plist>
PLIST

# ---------------------------------------------------------------- manifest
mine=$(cat <<'JSON'
{"pictures": {
"level/add_hui.png": {"size": [56, 56], "color": "#A0A0A0", "shape": "circle", "mark": "+"},
"super/super_btn.png": {"size": [130, 130], "color": "#F5A623", "shape": "round", "mark": "Super"},
"super/special_btn.png": {"size": [130, 130], "color": "#E85A8A", "shape": "round", "mark": "Special"},
"bonus/libao11.png": {"size": [130, 130], "color": "#3DB8A0", "shape": "round", "mark": "Weekend"},
"jiannianhua/icon2.png": {"size": [150, 150], "color": "#8A4CC0", "shape": "circle", "mark": "Carnival"},
"jiannianhua/tickets0.png": {"size": [60, 40], "color": "#707070", "shape": "round", "mark": "0"},
"jiannianhua/tickets1.png": {"size": [60, 40], "color": "#F0C030", "shape": "round", "mark": "1"},
"jiannianhua/tickets2.png": {"size": [60, 40], "color": "#F0C030", "shape": "round", "mark": "2"},
"jiannianhua/tickets3.png": {"size": [60, 40], "color": "#F0C030", "shape": "round", "mark": "3"},
"jiannianhua/bg12.png": {"size": [560, 420], "color": "#8A4CC0", "shape": "round", "mark": "Carnival opens at level 50"},
"ani/jnh_anniu/jnh_anniu0.png": {"size": [150, 150], "color": "#FFF0A080", "shape": "star"},
"maybeLike.png": {"size": [120, 32], "color": "#FFFFFF", "shape": "round", "mark": "You may like"}
}}
JSON
)

merge_pictures "$mine"
echo "top bar assets written under $root"
