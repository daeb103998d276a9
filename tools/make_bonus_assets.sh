#!/bin/sh
# Writes the bonus phase's part of the demo asset pack: the skip button's
# picture ("win/TapToSkip.png") and, where the pack does not hold them yet,
# stand-ins for the rest the phase names: the level-complete armature
# ("ani/xx_complete"), the ten shower pictures, the stripe comet and the
# colour-bomb comet ("lizi/FX_Hero_Comet.plist", "lizi/FX_Hero_Comet2.plist")
# and the conversion's flash ("lizi/r.png"). What another script already
# wrote is left as it is, so this one may run before or after them.
#
# Run from the repository root: tools/make_bonus_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours are
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
manifest="$root/pictures.json"
mkdir -p "$root/lizi" "$root/ani"

# ---------------------------------------------------------------- armature
# One looping movement, as the other armature stand-ins.
if [ ! -f "$root/ani/xx_complete/xx_complete.ExportJson" ]; then
    mkdir -p "$root/ani/xx_complete"
    cat >"$root/ani/xx_complete/xx_complete.ExportJson" <<'JSON'
{
  "name": "xx_complete",
  "fps": 60,
  "size": [200, 200],
  "picture": "xx_complete0.png",
  "animations": [
    {"name": "Animation1", "frames": 60, "loop": true}
  ]
}
JSON
fi

# ---------------------------------------------------------------- comets
# A trail drawn with the board's spark picture that emits until its node is
# removed; $1 the file, $2 $3 $4 its colour.
comet() {
    [ -f "$1" ] && return 0
    cat >"$1" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>duration</key><real>-1</real>
  <key>maxParticles</key><integer>40</integer>
  <key>emissionRate</key><real>120</real>
  <key>particleLifespan</key><real>0.3</real>
  <key>particleLifespanVariance</key><real>0.1</real>
  <key>angle</key><real>90</real>
  <key>angleVariance</key><real>180</real>
  <key>emitterType</key><integer>0</integer>
  <key>speed</key><real>30</real>
  <key>speedVariance</key><real>20</real>
  <key>gravityx</key><real>0</real>
  <key>gravityy</key><real>0</real>
  <key>sourcePositionVariancex</key><real>6</real>
  <key>sourcePositionVariancey</key><real>6</real>
  <key>startColorRed</key><real>$2</real>
  <key>startColorGreen</key><real>$3</real>
  <key>startColorBlue</key><real>$4</real>
  <key>startColorAlpha</key><real>1</real>
  <key>finishColorRed</key><real>$2</real>
  <key>finishColorGreen</key><real>$3</real>
  <key>finishColorBlue</key><real>$4</real>
  <key>finishColorAlpha</key><real>0</real>
  <key>startParticleSize</key><real>28</real>
  <key>startParticleSizeVariance</key><real>6</real>
  <key>finishParticleSize</key><real>6</real>
  <key>rotationStart</key><real>0</real>
  <key>rotationEnd</key><real>180</real>
  <key>blendFuncDestination</key><integer>1</integer>
  <key>positionType</key><integer>0</integer>
  <key>textureFileName</key><string>board_spark.png</string>
</dict>
</plist>
PLIST
}
comet "$root/lizi/FX_Hero_Comet.plist" 1 0.9 0.5
comet "$root/lizi/FX_Hero_Comet2.plist" 0.6 0.9 1

# ---------------------------------------------------------------- manifest
# Ours: the skip button. The others only when no entry (exact or pattern)
# of the manifest names them.
mine='{
  "win/TapToSkip.png": {"size": [360, 90], "color": "#FFF4D0", "shape": "round", "mark": "Tap to skip"}
}'
fallback='{
  "box/box1.png": {"size": [78, 78], "color": "#E8403A", "shape": "circle", "mark": "1"},
  "box/box2.png": {"size": [78, 78], "color": "#F59A23", "shape": "round", "mark": "2"},
  "box/box3.png": {"size": [78, 78], "color": "#F5D430", "shape": "star", "mark": "3"},
  "box/box5.png": {"size": [78, 78], "color": "#3D7FEA", "shape": "circle", "mark": "5"},
  "box/box6.png": {"size": [78, 78], "color": "#A05AD8", "shape": "round", "mark": "6"},
  "box/box8.png": {"size": [78, 78], "color": "#F27EC0", "shape": "star", "mark": "8"},
  "box/box101.png": {"size": [78, 78], "color": "#D8B050", "shape": "rect", "mark": "H"},
  "box/task_11.png": {"size": [78, 78], "color": "#F08030", "shape": "circle", "mark": "T"},
  "box/task_21.png": {"size": [78, 78], "color": "#F08030", "shape": "circle", "mark": "T"},
  "box/obstacle_23.png": {"size": [78, 78], "color": "#6B4428", "shape": "round", "mark": "lock"},
  "lizi/board_spark.png": {"size": [32, 32], "color": "#FFFFFF", "shape": "circle"},
  "lizi/r.png": {"size": [64, 64], "color": "#FFFFFF", "shape": "circle"}
}'

if [ ! -f "$manifest" ]; then
    echo '{"defaults": {"color": "#C8C8C8", "shape": "rect"}, "pictures": {}}' >"$manifest"
fi
jq --argjson mine "$mine" --argjson fallback "$fallback" '
  # A key names the picture: the same name, or a pattern with "*" matching it.
  def names($n): . as $k | $k == $n or
    (($k | contains("*")) and ($n | test("^" + ($k | gsub("\\."; "\\.") | gsub("\\*"; ".*")) + "$")));
  (.pictures // {}) as $p
  | .pictures = ($p + $mine
      + ($fallback | with_entries(select(.key as $n | [$p | keys[] | names($n)] | any | not))))
' "$manifest" >"$manifest.new"
mv "$manifest.new" "$manifest"
echo "bonus phase assets written under $root"
