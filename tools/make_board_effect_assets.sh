#!/bin/sh
# Writes the board's clear effects into the demo asset pack: the particle
# files under lizi/ that cleared pieces and hit blockers show (short bursts
# that end by themselves), the square special's comet ("FX_Hero_Comet": a
# trail that emits for as long as it flies), the level-start boosters' comet
# ("FX_Hero_Comet2", the same kind of trail), the lit star's burst ("stat1"),
# the spark picture they draw with, the jelly burst's texture and the flash of
# a booster's conversion ("lizi/r.png"), and their picture-manifest entries.
#
# "lizi/change.plist" (the charging burst) comes with the blocker pieces'
# assets, which use it too.
#
# The sounds the effects play ("music/...mp3") are optional files: the sound
# front only records them when they are missing, so none are written here.
#
# Run from the repository root: tools/make_board_effect_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours are
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"
mkdir -p "$root/lizi"

# particle FILE: a particle file drawn with the spark picture, from the
# variables its caller sets: r g b (colour), dur (seconds; -1 emits until the
# effect's node is removed), count, rate (per second), life (seconds), speed,
# speed_var, gravity (y), spread (around the source), start and finish
# (sizes), spin (degrees over a life), ptype (position type).
particle() {
    cat >"$1" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>duration</key><real>$dur</real>
  <key>maxParticles</key><integer>$count</integer>
  <key>emissionRate</key><real>$rate</real>
  <key>particleLifespan</key><real>$life</real>
  <key>particleLifespanVariance</key><real>0.1</real>
  <key>angle</key><real>90</real>
  <key>angleVariance</key><real>180</real>
  <key>emitterType</key><integer>0</integer>
  <key>speed</key><real>$speed</real>
  <key>speedVariance</key><real>$speed_var</real>
  <key>gravityx</key><real>0</real>
  <key>gravityy</key><real>$gravity</real>
  <key>sourcePositionVariancex</key><real>$spread</real>
  <key>sourcePositionVariancey</key><real>$spread</real>
  <key>startColorRed</key><real>$r</real>
  <key>startColorGreen</key><real>$g</real>
  <key>startColorBlue</key><real>$b</real>
  <key>startColorAlpha</key><real>1</real>
  <key>finishColorRed</key><real>$r</real>
  <key>finishColorGreen</key><real>$g</real>
  <key>finishColorBlue</key><real>$b</real>
  <key>finishColorAlpha</key><real>0</real>
  <key>startParticleSize</key><real>$start</real>
  <key>startParticleSizeVariance</key><real>6</real>
  <key>finishParticleSize</key><real>$finish</real>
  <key>rotationStart</key><real>0</real>
  <key>rotationEnd</key><real>$spin</real>
  <key>blendFuncDestination</key><integer>1</integer>
  <key>positionType</key><integer>$ptype</integer>
  <key>textureFileName</key><string>board_spark.png</string>
</dict>
</plist>
PLIST
}

# name:red:green:blue:duration:particles:speed:scale-of-size
effects="yellow:1:0.9:0.2:0.1:24:260:1
orange:1:0.6:0.1:0.1:24:260:1
red:1:0.2:0.2:0.1:24:260:1
darkblue:0.2:0.3:0.9:0.1:24:260:1
green:0.3:0.9:0.3:0.1:24:260:1
purple:0.7:0.3:0.9:0.1:24:260:1
blue:0.3:0.7:1:0.1:24:260:1
pink:1:0.5:0.8:0.1:24:260:1
xinguguang_1:1:1:0.8:0.15:12:120:1.6
baomihua_1:1:0.95:0.7:0.15:20:220:1.2
guojiang2:0.9:0.2:0.4:0.15:20:200:1
guojiang:0.95:0.95:1:0.2:16:160:1
dibanshitou_1:0.6:0.5:0.4:0.15:18:200:1
yun:0.9:0.9:1:0.2:20:120:1.5
luoboye:0.3:0.8:0.2:0.15:14:180:1
tiantianquan3to2:1:0.7:0.8:0.15:16:180:1
tiantianquan2to1:1:0.6:0.7:0.15:16:180:1
paopao1_1:0.6:0.9:1:0.15:18:180:1.2
paopaoxiaochu:0.7:0.9:1:0.15:18:200:1.2
shuangtang_1:1:1:1:0.2:14:100:1
dingdang:1:0.85:0.3:0.15:14:160:1"

echo "$effects" | while IFS=: read -r name r g b dur count speed size; do
    start=$(awk "BEGIN { print 24 * $size }")
    rate=$(awk "BEGIN { print $count / $dur }")
    life=0.45 speed_var=60 gravity=-300 spread=12 finish=4 spin=270 ptype=1
    particle "$root/lizi/$name.plist"
done

# name:red:green:blue:duration:particles:rate:life:speed:gravity-y:start-size:position-type
# A duration of -1 emits until the effect's node is removed.
trails="FX_Hero_Comet:1:0.9:0.5:-1:40:120:0.3:30:0:28:0
FX_Hero_Comet2:0.6:0.9:1:-1:48:150:0.35:30:0:32:0
stat1:1:0.85:0.2:0.2:30:150:0.6:150:-200:30:1"

echo "$trails" | while IFS=: read -r name r g b dur count rate life speed gravity start ptype; do
    speed_var=20 spread=6 finish=6 spin=180
    particle "$root/lizi/$name.plist"
done

mine='{"pictures": {
  "lizi/board_spark.png": {"size": [32, 32], "color": "#FFFFFF", "shape": "circle"},
  "lizi/jelly111.png": {"size": [32, 32], "color": "#F070A0", "shape": "circle"},
  "lizi/r.png": {"size": [64, 64], "color": "#FFFFFF", "shape": "circle"}
}}'

merge_pictures "$mine"
echo "board effect assets written under $root"
