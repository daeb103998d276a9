#!/bin/sh
# Writes the stand-in assets of the shared shell: the transition cover and its
# tips, the burst particle, the UI texts, the cached skeletons and their
# manifest pictures. Run from anywhere; writes under assets/.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)/assets"
mkdir -p "$root/csb" "$root/lizi"

# ---------------------------------------------------------------- cover
# Two shutters meet in the middle by frame 30 (closed) and part again by 60.
cat > "$root/csb/jump_scene.csb" <<'JSON'
{
  "root": {
    "kind": "Node", "name": "jump_scene", "size": [720, 1280],
    "children": [
      {"kind": "Panel", "name": "top", "size": [720, 660], "position": [0, 1280],
       "bgColorType": "solid", "bgColor": [120, 58, 140], "bgOpacity": 255,
       "children": [
         {"kind": "Text", "name": "title", "text": "Pralinor", "fontSize": 64,
          "textColor": [255, 236, 180], "outline": {"color": [134, 37, 47, 255], "width": 3},
          "position": [360, 120]}
       ]},
      {"kind": "Panel", "name": "bottom", "size": [720, 660], "position": [0, -660],
       "bgColorType": "solid", "bgColor": [92, 40, 110], "bgOpacity": 255}
    ]
  },
  "timeline": {
    "fps": 60, "duration": 60,
    "animations": [{"name": "close", "start": 0, "end": 30}, {"name": "open", "start": 30, "end": 60}],
    "tracks": [
      {"node": "top", "property": "position", "keys": [[0, [0, 1280]], [30, [0, 620]], [60, [0, 1280]]]},
      {"node": "bottom", "property": "position", "keys": [[0, [0, -660]], [30, [0, 0]], [60, [0, -660]]]}
    ]
  }
}
JSON

# ---------------------------------------------------------------- tips
# A card slides in from the left by frame 30 and leaves to the right by 60.
tip() {
  cat > "$root/csb/loading_tips$1.csb" <<JSON
{
  "root": {
    "kind": "Node", "name": "loading_tips$1", "size": [720, 400],
    "children": [
      {"kind": "Panel", "name": "card", "size": [600, 110], "position": [-660, 300],
       "bgColorType": "solid", "bgColor": [255, 246, 226], "bgOpacity": 235,
       "children": [
         {"kind": "Text", "name": "tipText", "text": "$2", "fontSize": 30,
          "textColor": [134, 37, 47], "areaSize": [560, 90], "hAlign": "center",
          "position": [300, 55]}
       ]}
    ]
  },
  "timeline": {
    "fps": 60, "duration": 60,
    "tracks": [
      {"node": "card", "property": "position", "keys": [[0, [-660, 300]], [30, [60, 300]], [60, [780, 300]]]},
      {"node": "card", "property": "opacity", "keys": [[0, 0], [20, 255], [40, 255], [60, 0]]}
    ]
  }
}
JSON
}
tip 1 "Tip: match five in a row for a colour bomb!"
tip 2 "Tip: swap two specials to combine their blasts."
tip 3 "Tip: lives come back one every twenty minutes."

# ---------------------------------------------------------------- particle
# A short golden burst: 0.1 s of emission, particles of about 0.4 s.
cat > "$root/lizi/jichuxiaolizi02.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>duration</key><real>0.1</real>
  <key>maxParticles</key><integer>30</integer>
  <key>emissionRate</key><real>300</real>
  <key>particleLifespan</key><real>0.4</real>
  <key>particleLifespanVariance</key><real>0.1</real>
  <key>angle</key><real>90</real>
  <key>angleVariance</key><real>180</real>
  <key>emitterType</key><integer>0</integer>
  <key>speed</key><real>260</real>
  <key>speedVariance</key><real>80</real>
  <key>gravityx</key><real>0</real>
  <key>gravityy</key><real>-400</real>
  <key>sourcePositionVariancex</key><real>10</real>
  <key>sourcePositionVariancey</key><real>10</real>
  <key>startColorRed</key><real>1</real>
  <key>startColorGreen</key><real>0.85</real>
  <key>startColorBlue</key><real>0.35</real>
  <key>startColorAlpha</key><real>1</real>
  <key>finishColorRed</key><real>1</real>
  <key>finishColorGreen</key><real>0.5</real>
  <key>finishColorBlue</key><real>0.2</real>
  <key>finishColorAlpha</key><real>0</real>
  <key>startParticleSize</key><real>26</real>
  <key>startParticleSizeVariance</key><real>8</real>
  <key>finishParticleSize</key><real>4</real>
  <key>rotationStart</key><real>0</real>
  <key>rotationEnd</key><real>360</real>
  <key>blendFuncDestination</key><integer>1</integer>
  <key>positionType</key><integer>1</integer>
  <key>textureFileName</key><string>jichuxiaolizi02.png</string>
</dict>
</plist>
PLIST

# ---------------------------------------------------------------- texts
cat > "$root/UI.xml" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>Hard</key><string>Hard Level</string>
  <key>Level</key><string>Level</string>
  <key>UnlockTip</key><string>Finish the picture puzzle to unlock new levels!</string>
  <key>comingSoon</key><string>Coming soon</string>
  <key>loading</key><string>Loading...</string>
  <key>noVideo</key><string>No video right now, try again later.</string>
</dict>
</plist>
PLIST

# ---------------------------------------------------------------- skeletons
# skeleton DIR BASE COLOUR "anim:seconds ..."
skeleton() {
  dir="$root/ani/$1"
  mkdir -p "$dir"
  anims=""
  for a in $4; do
    name="${a%%:*}"
    secs="${a#*:}"
    [ -n "$anims" ] && anims="$anims,"
    anims="$anims
    \"$name\": {\"bones\": {\"root\": {\"rotate\": [{\"time\": 0, \"angle\": 0}, {\"time\": $secs, \"angle\": 0}]}}}"
  done
  cat > "$dir/$2.json" <<JSON
{
  "skeleton": {"spine": "3.6", "width": 160, "height": 160},
  "bones": [{"name": "root"}],
  "slots": [{"name": "body", "bone": "root", "attachment": "body"}],
  "skins": {"default": {"body": {"body": {"width": 128, "height": 128}}}},
  "animations": {$anims
  }
}
JSON
  cat > "$dir/$2.atlas" <<ATLAS

$2.png
size: 128,128
format: RGBA8888
filter: Linear,Linear
repeat: none
body
  rotate: false
  xy: 0, 0
  size: 128, 128
  orig: 128, 128
  offset: 0, 0
  index: -1
ATLAS
  echo "    \"ani/$1/$2.png\": { \"size\": [128, 128], \"color\": \"$3\", \"shape\": \"ring\" }" >> "$pictures"
}

pictures="$(mktemp)"
skeleton baoshihua baoshihua "#E0508C" "bao0:1 bao1:1 bao2:1 bao3:1 bao4:1 bao5:1 bao6:1 bao7:1 bao8:1"
skeleton boom_zhadan skeleton "#FF8030" "xiaozha:0.8 dazha:1"
skeleton cage skeleton "#A0A0B0" "longzi_1_zha:0.8 longzi_2_zha:0.8"
skeleton dedaojuguang dedaojuguang "#FFF0A0" "daojuguang:2"
skeleton fang fang "#80D0FF" "fang:0.8"
skeleton jichuxiao skeleton "#FFFFFF" "animation:0.6"
skeleton kala skeleton "#F09030" "kala_1:1 kala_2:1 kala_3:1 kala_2_ani:0.5 kala_3_ani:0.5"
skeleton lihe1 lihe1 "#F05060" "dongtiao:1 kaigai:1"
skeleton lihe2 lihe2 "#50B0F0" "dongtiao:1 kaigai:1"
skeleton lihe3 lihe3 "#A060E0" "dongtiao:1 kaigai:1"
skeleton paopaodiban skeleton "#90E0F0" "animation:1"
skeleton qiu skeleton "#F0F060" "qiu_zhuan:1"
skeleton tool1 skeleton "#C08040" "hammer:1"
skeleton tool3 skeleton "#F0F060" "qiu_zhuan:1"
skeleton video_boost skeleton "#60F0A0" "animation:1.5"
skeleton yunzhongzi skeleton "#E8E8F0" "zhongzi:1 yun:1 yun_shengzhang:0.6"
echo "    \"lizi/jichuxiaolizi02.png\": { \"size\": [32, 32], \"color\": \"#FFE080\", \"shape\": \"star\" }" >> "$pictures"

# ---------------------------------------------------------------- manifest
# Only written when absent: the full pack's generator owns it afterwards and
# takes these entries over.
if [ ! -f "$root/pictures.json" ]; then
  {
    echo '{'
    echo '  "defaults": { "color": "#C8C8C8", "shape": "rect" },'
    echo '  "pictures": {'
    sort "$pictures" | sed '$!s/$/,/'
    echo '  }'
    echo '}'
  } > "$root/pictures.json"
else
  echo "assets/pictures.json exists; add these entries to it:" >&2
  sort "$pictures" >&2
fi
rm -f "$pictures"
