#!/bin/sh
# Writes the map's piece reveal and level unlock part of the demo asset pack:
# the picture-manifest entries of the reveal's halo "level/halo.png" and claim
# button "level/btnClaim.png", and the unlock's burst "lizi/waiwei_2.plist"
# with its particle picture.
#
# The reveal's light (skeleton "dedaojuguang"), its effect (armature
# "suipian1"), the pieces ("PuzzleLayer/P/unlocked/N.png"), the guide arrow
# "level/arrow.png", the settings menu's frames (atlas "plist/game.plist") and
# the texts "comingSoon" and "UnlockTip" come from the other scripts.
#
# Run from the repository root: tools/make_reveal_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours are
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"
mkdir -p "$root/lizi"

# ---------------------------------------------------------------- particle
# A ring of gold sparks thrown out of Play as the new number shows: 0.2 s of
# emission, particles of about 0.6 s, so the system ends by itself.
cat > "$root/lizi/waiwei_2.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>duration</key><real>0.2</real>
  <key>maxParticles</key><integer>40</integer>
  <key>emissionRate</key><real>200</real>
  <key>particleLifespan</key><real>0.6</real>
  <key>particleLifespanVariance</key><real>0.15</real>
  <key>angle</key><real>90</real>
  <key>angleVariance</key><real>180</real>
  <key>emitterType</key><integer>0</integer>
  <key>speed</key><real>320</real>
  <key>speedVariance</key><real>60</real>
  <key>gravityx</key><real>0</real>
  <key>gravityy</key><real>0</real>
  <key>sourcePositionVariancex</key><real>40</real>
  <key>sourcePositionVariancey</key><real>20</real>
  <key>startColorRed</key><real>1</real>
  <key>startColorGreen</key><real>0.9</real>
  <key>startColorBlue</key><real>0.4</real>
  <key>startColorAlpha</key><real>1</real>
  <key>finishColorRed</key><real>1</real>
  <key>finishColorGreen</key><real>0.6</real>
  <key>finishColorBlue</key><real>0.2</real>
  <key>finishColorAlpha</key><real>0</real>
  <key>startParticleSize</key><real>30</real>
  <key>startParticleSizeVariance</key><real>10</real>
  <key>finishParticleSize</key><real>6</real>
  <key>rotationStart</key><real>0</real>
  <key>rotationEnd</key><real>180</real>
  <key>blendFuncDestination</key><integer>1</integer>
  <key>positionType</key><integer>1</integer>
  <key>textureFileName</key><string>waiwei_2.png</string>
</dict>
</plist>
PLIST

# ---------------------------------------------------------------- manifest
mine=$(cat <<'JSON'
{"pictures": {
"level/halo.png": {"size": [420, 420], "color": "#FFF4B0A0", "shape": "star"},
"level/btnClaim.png": {"size": [260, 100], "color": "#50B060", "shape": "round", "mark": "Claim"},
"lizi/waiwei_2.png": {"size": [32, 32], "color": "#FFE080", "shape": "star"}
}}
JSON
)

merge_pictures "$mine"
echo "reveal assets written under $root"
