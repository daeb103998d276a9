#!/bin/sh
# Writes the in-level tool bar's pictures into the demo asset pack: the three
# tool buttons (80 x 44, so a full board's bottom row stays clear of them),
# the slot under each, and the snow that falls while a tool is aimed
# ("lizi/snow.plist", emitting until it is removed, drawn with the spark
# picture of tools/make_board_effect_assets.sh). The badge frames of the
# "game" atlas come from tools/make_app_assets.sh.
#
# Run from the repository root: tools/make_board_tool_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours are
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"
mkdir -p "$root/lizi"

cat >"$root/lizi/snow.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>duration</key><real>-1</real>
  <key>maxParticles</key><integer>60</integer>
  <key>emissionRate</key><real>20</real>
  <key>particleLifespan</key><real>3</real>
  <key>particleLifespanVariance</key><real>0.5</real>
  <key>angle</key><real>270</real>
  <key>angleVariance</key><real>10</real>
  <key>emitterType</key><integer>0</integer>
  <key>speed</key><real>80</real>
  <key>speedVariance</key><real>20</real>
  <key>gravityx</key><real>0</real>
  <key>gravityy</key><real>-20</real>
  <key>sourcePositionVariancex</key><real>360</real>
  <key>sourcePositionVariancey</key><real>20</real>
  <key>startColorRed</key><real>1</real>
  <key>startColorGreen</key><real>1</real>
  <key>startColorBlue</key><real>1</real>
  <key>startColorAlpha</key><real>0.9</real>
  <key>finishColorRed</key><real>0.9</real>
  <key>finishColorGreen</key><real>0.95</real>
  <key>finishColorBlue</key><real>1</real>
  <key>finishColorAlpha</key><real>0</real>
  <key>startParticleSize</key><real>14</real>
  <key>startParticleSizeVariance</key><real>6</real>
  <key>finishParticleSize</key><real>8</real>
  <key>rotationStart</key><real>0</real>
  <key>rotationEnd</key><real>180</real>
  <key>blendFuncDestination</key><integer>1</integer>
  <key>positionType</key><integer>0</integer>
  <key>textureFileName</key><string>board_spark.png</string>
</dict>
</plist>
PLIST

mine='{"pictures": {
  "box/tool_1.png": {"size": [80, 44], "color": "#C08040", "shape": "round", "mark": "hammer"},
  "box/tool_2.png": {"size": [80, 44], "color": "#40A0E0", "shape": "round", "mark": "cross"},
  "box/tool_3.png": {"size": [80, 44], "color": "#D050C0", "shape": "round", "mark": "ball"},
  "box/tool_bg.png": {"size": [110, 100], "color": "#30204080", "shape": "round"}
}}'
merge_pictures "$mine"
echo "board tool assets written under $root"
