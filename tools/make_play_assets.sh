#!/bin/sh
# Writes the pre-level pop-up's part of the demo asset pack: the layout
# "csb/play_layer.csb" (the panel "bg_1" with the three booster slots, the
# title, the level number, Play, the video start with its glow, close and
# rate), the frames it and its code name, merged into the "play" atlas
# ("plist/play.plist" and its manifest entry), and the manifest entries of its
# pictures: the two panels and titles (normal and hard level), the spotlight's
# square and ring and the rate reward's coins.
#
# The "play" atlas is first written by tools/make_app_assets.sh (with
# "play/bg.png" and "play/out_tool1.png"), so this script runs after it. The
# unlock show's armature "jiangpingzhanshi02" is one of that script's
# stand-ins.
#
# Run from the repository root: tools/make_play_assets.sh [ASSET_DIR]
# The manifest and the atlas are merged, not replaced: other entries are kept;
# ours are rewritten each run. Needs jq and python3.
set -eu

root=${1:-assets}
mkdir -p "$root/csb" "$root/plist"

# ---------------------------------------------------------------- layout
# The root sits at the window's centre. The slots are children of the panel
# (its own space, origin at its lower-left corner); Play moves to x 0 when no
# video start is offered.
slot() {
    # slot NUMBER X COUNT_NAME UNLOCK_LEVEL
    cat <<JSON
      {"kind": "Sprite", "name": "diban_$1", "frame": "play/tool_bg1.png", "size": [150, 150], "position": [$2, 300], "z": 1},
      {"kind": "Button", "name": "Button_tool$1", "normal": "play/out_tool$1.png", "resType": "plist",
       "size": [120, 120], "position": [$2, 300], "z": 2},
      {"kind": "Sprite", "name": "lan_$1", "frame": "play/blue.png", "size": [50, 50], "position": [$(($2 + 50)), 250], "z": 3},
      {"kind": "Text", "name": "$3", "text": "0", "fontSize": 26, "textColor": [255, 255, 255],
       "position": [$(($2 + 50)), 250], "z": 4},
      {"kind": "Sprite", "name": "suo$1", "frame": "play/suo.png", "size": [64, 72], "position": [$2, 310], "z": 4},
      {"kind": "Text", "name": "unlock$1", "text": "$4", "fontSize": 30, "textColor": [255, 255, 255],
       "outline": {"color": [134, 37, 47, 255], "width": 2}, "position": [$2, 245], "z": 5}
JSON
}

{
    cat <<'JSON'
{
  "root": {
    "kind": "Node", "name": "PlayLayer",
    "children": [
      {"kind": "Sprite", "name": "bg_1", "picture": "play/tankuang1.png", "size": [640, 720], "position": [0, 40],
       "children": [
JSON
    slot 1 130 Text_1 18
    echo ','
    slot 2 320 Text_1_0 23
    echo ','
    slot 3 510 Text_1_1 28
    cat <<'JSON'
       ]},
      {"kind": "Sprite", "name": "Sprite_1", "picture": "play/Select-Boosters.png", "size": [420, 60],
       "position": [0, 150], "z": 1},
      {"kind": "Text", "name": "Text_2", "text": "Level", "fontSize": 44, "textColor": [255, 255, 255],
       "outline": {"color": [134, 37, 47, 255], "width": 2}, "position": [-50, 330], "z": 1},
      {"kind": "Text", "name": "Text_2_0", "text": "1", "fontSize": 44, "textColor": [255, 240, 120],
       "outline": {"color": [134, 37, 47, 255], "width": 2}, "position": [80, 330], "z": 1},
      {"kind": "Button", "name": "Button_2", "normal": "play/btn_close.png", "resType": "plist", "size": [80, 80],
       "position": [290, 375], "z": 2},
      {"kind": "Button", "name": "btnRate", "normal": "play/btn_rate.png", "resType": "plist", "size": [100, 100],
       "position": [-270, 375], "z": 2},
      {"kind": "Button", "name": "Button_5", "normal": "play/btn_video.png", "resType": "plist", "size": [260, 110],
       "position": [-140, -230], "z": 2,
       "children": [
         {"kind": "Sprite", "name": "boom013_12", "frame": "play/boom013_12.png", "size": [140, 140],
          "position": [40, 55], "z": 1}
       ]},
      {"kind": "Button", "name": "Button_1", "normal": "play/btn_play.png", "resType": "plist", "size": [260, 110],
       "position": [140, -230], "z": 2}
    ]
  }
}
JSON
} >"$root/csb/play_layer.csb"
jq empty "$root/csb/play_layer.csb"

# ---------------------------------------------------------------- frames
# name:width:height:colour:shape:mark (mark may be empty)
frames='play/out_tool2.png:120:120:#E04070:round:bombs
play/out_tool3.png:120:120:#9050E0:circle:ball
play/tool_bg1.png:150:150:#FFFFFF50:round:
play/tool_bg2.png:150:150:#60E07090:round:
play/blue.png:50:50:#3D7FEA:circle:
play/gouqi.png:50:50:#40C040:circle:ok
play/add.png:50:50:#40B040:circle:+
play/suo.png:64:72:#707080:round:lock
play/btn_play.png:260:110:#5CC05C:round:Play
play/play.png:220:110:#5CC05C:round:Play
play/btn_play_press.png:260:110:#70D070:round:Play
play/btn_video.png:260:110:#F0A030:round:Video
play/boom013_12.png:140:140:#FFF0A060:star:
play/btn_close.png:80:80:#E05050:circle:x
play/btn_rate.png:100:100:#F08080:star:rate
ani/hand/hand001.png:80:100:#FFE0C0:round:hand
ani/hand/hand002.png:80:100:#FFD0B0:round:hand
ani/hand/hand003.png:80:100:#FFC0A0:round:hand'

FRAMES="$frames" python3 - "$root/plist/play.plist" <<'PY'
import os, plistlib, sys

path = sys.argv[1]
with open(path, "rb") as f:
    atlas = plistlib.load(f)
frames = atlas.setdefault("frames", {})
ours = [line.split(":") for line in os.environ["FRAMES"].splitlines()]
names = {o[0] for o in ours}
# Ours go to the right of the atlas's other frames on its (placeholder) page.
def right(v):
    (x, _), (w, _) = [map(int, p.split(",")) for p in v["frame"].strip("{}").split("},{")]
    return x + w
x = max((right(v) for k, v in frames.items() if k not in names), default=0)
for o in ours:
    name, w, h = o[:3]
    frames[name] = {
        "frame": "{{%d,0},{%s,%s}}" % (x, w, h),
        "offset": "{0,0}",
        "rotated": False,
        "sourceSize": "{%s,%s}" % (w, h),
    }
    x += int(w)
with open(path, "wb") as f:
    plistlib.dump(atlas, f, sort_keys=False)
PY

atlas_frames=$(echo "$frames" | jq -R -s '
  split("\n") | map(select(length > 0) | split(":")) |
  map({key: .[0], value: ({size: [(.[1] | tonumber), (.[2] | tonumber)], color: .[3], shape: .[4]}
                          + (if .[5] == "" then {} else {mark: .[5]} end))}) | from_entries')

# ---------------------------------------------------------------- manifest
mine=$(cat <<'JSON'
{"pictures": {
"play/tankuang1.png": {"size": [640, 720], "color": "#F6E2B8", "shape": "round"},
"play/tankuang2.png": {"size": [640, 720], "color": "#E8A0A0", "shape": "round", "mark": "hard"},
"play/Select-Boosters.png": {"size": [420, 60], "color": "#5A7FB0", "shape": "round", "mark": "Select boosters"},
"play/Select-Boosters2.png": {"size": [420, 60], "color": "#B04A4A", "shape": "round", "mark": "Select boosters"},
"PuzzleLayer/zuan5.png": {"size": [200, 200], "color": "#40C0F0", "shape": "diamond", "mark": "+5"}
}}
JSON
)

manifest="$root/pictures.json"
if [ -f "$manifest" ]; then
    jq --argjson m "$mine" --argjson f "$atlas_frames" '
      .pictures = ((.pictures // {}) + $m.pictures)
      | .atlases = (.atlases // {})
      | .atlases["plist/play.plist"] = ((.atlases["plist/play.plist"] // {texture: "plist/play.png"})
          | .frames = ((.frames // {}) + $f))' "$manifest" >"$manifest.new"
else
    jq -n --argjson m "$mine" --argjson f "$atlas_frames" '{defaults: {color: "#C8C8C8", shape: "rect"}} + $m
      + {atlases: {"plist/play.plist": {texture: "plist/play.png", frames: $f}}}' >"$manifest.new"
fi
mv "$manifest.new" "$manifest"
echo "pre-level pop-up assets written under $root"
