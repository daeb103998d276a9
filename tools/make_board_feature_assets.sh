#!/bin/sh
# Writes what the board features, the after-cascade actions and the duel show
# beyond the pieces and blockers: the dye cells' effect pictures
# ("lizi/1.png".."lizi/11.png", one tint per dye value, 11 for every special),
# the jam piece's picture that the type-9 dye marker shows ("box/box9.png"),
# the sugar bottle's trail ("lizi/shan_2.plist", emitting until its sprite is
# removed), with their picture-manifest entries. The opponent's lightning is
# tools/make_board_duel_assets.sh's.
# The turn banners' frames "game/pk1_turn.png" and "game/pk2_turn.png" live
# in the "game" atlas of tools/make_app_assets.sh.
#
# Run from the repository root: tools/make_board_feature_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours are
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"
mkdir -p "$root/lizi"

cat >"$root/lizi/shan_2.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>duration</key><real>-1</real>
  <key>maxParticles</key><integer>30</integer>
  <key>emissionRate</key><real>60</real>
  <key>particleLifespan</key><real>0.4</real>
  <key>particleLifespanVariance</key><real>0.1</real>
  <key>angle</key><real>90</real>
  <key>angleVariance</key><real>180</real>
  <key>emitterType</key><integer>0</integer>
  <key>speed</key><real>40</real>
  <key>speedVariance</key><real>20</real>
  <key>gravityx</key><real>0</real>
  <key>gravityy</key><real>0</real>
  <key>sourcePositionVariancex</key><real>10</real>
  <key>sourcePositionVariancey</key><real>10</real>
  <key>startColorRed</key><real>1</real>
  <key>startColorGreen</key><real>1</real>
  <key>startColorBlue</key><real>1</real>
  <key>startColorAlpha</key><real>1</real>
  <key>finishColorRed</key><real>1</real>
  <key>finishColorGreen</key><real>0.95</real>
  <key>finishColorBlue</key><real>0.8</real>
  <key>finishColorAlpha</key><real>0</real>
  <key>startParticleSize</key><real>16</real>
  <key>startParticleSizeVariance</key><real>6</real>
  <key>finishParticleSize</key><real>4</real>
  <key>rotationStart</key><real>0</real>
  <key>rotationEnd</key><real>270</real>
  <key>blendFuncDestination</key><integer>1</integer>
  <key>positionType</key><integer>0</integer>
  <key>textureFileName</key><string>board_spark.png</string>
</dict>
</plist>
PLIST

mine=$(cat <<'JSON'
{"pictures": {
"box/box9.png": {"size": [78, 78], "color": "#B03050", "shape": "round", "mark": "9"},
"lizi/1.png": {"size": [32, 32], "color": "#E8403A", "shape": "circle"},
"lizi/2.png": {"size": [32, 32], "color": "#F59A23", "shape": "circle"},
"lizi/3.png": {"size": [32, 32], "color": "#F5D430", "shape": "circle"},
"lizi/4.png": {"size": [32, 32], "color": "#4CC35A", "shape": "circle"},
"lizi/5.png": {"size": [32, 32], "color": "#3D7FEA", "shape": "circle"},
"lizi/6.png": {"size": [32, 32], "color": "#A05AD8", "shape": "circle"},
"lizi/7.png": {"size": [32, 32], "color": "#3CC8D0", "shape": "circle"},
"lizi/8.png": {"size": [32, 32], "color": "#F27EC0", "shape": "circle"},
"lizi/9.png": {"size": [32, 32], "color": "#B03050", "shape": "circle"},
"lizi/10.png": {"size": [32, 32], "color": "#D8B050", "shape": "diamond"},
"lizi/11.png": {"size": [32, 32], "color": "#FFFFFF", "shape": "star"}
}}
JSON
)

merge_pictures "$mine"
echo "board feature assets written under $root"
