#!/bin/sh
# Writes the prize wheel's part of the demo asset pack: the layout
# "csb/SpinLayer.csb" (the panel "bg" with its close button "btnClose", the
# turning disc "wheel" with the eight prize icons, the pointer and the lamp
# ring; the buttons "btnStart" and "btnVideo", the latter with its glow
# "guang", its video mark "video" and its "countdown" text; a timeline whose
# frames 0-15 are the spinning loop and 25-55 the idle loop), the wheel's
# frames in the "spin" atlas ("spin/1.png" .. "spin/8.png", the prize icons,
# and "spin/btnStart.png", the free spin's button) and the manifest entries
# of the pictures the wheel loads as files.
#
# Segment k's icon sits where the pointer (straight up) meets it when the
# wheel's rotation is 22.5 + 45k degrees: at 22.5 + 45k degrees anticlockwise
# from the top of the disc, turned so that it stands upright then.
#
# The prize show's burst is the armature "jiangpingzhanshi02", which
# tools/make_app_assets.sh writes. The sounds ("music/spin_1.mp3",
# "music/spin.mp3") are optional files.
#
# Run from the repository root, after tools/make_app_assets.sh (which writes
# the atlases afresh): tools/make_spin_assets.sh [ASSET_DIR]
# The atlas and the manifest are merged, not replaced: frames and entries
# other screens added are kept; ours are rewritten each run. Needs jq and awk.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"
mkdir -p "$root/csb" "$root/plist"

# ---------------------------------------------------------------- layout
# The icon of segment k (the segment table's frames, by segment).
icons="6 1 5 3 7 2 4 8"
wheel_size=560
icon_radius=190
segment_icons=$(echo "$icons" | awk -v size="$wheel_size" -v r="$icon_radius" '{
    pi = atan2(0, -1); c = size / 2; sep = ""
    for (k = 0; k < NF; k++) {
        a = (90 + 22.5 + 45 * k) * pi / 180
        printf "%s         {\"kind\": \"Sprite\", \"name\": \"seg%d\", \"frame\": \"spin/%d.png\", \"position\": [%.1f, %.1f], \"rotation\": %.1f}", \
            sep, k, $(k + 1), c + r * cos(a), c + r * sin(a), -(22.5 + 45 * k)
        sep = ",\n"
    }
    printf "\n"
}')

cat > "$root/csb/SpinLayer.csb" <<JSON
{
  "root": {
    "kind": "Node", "name": "SpinLayer",
    "children": [
      {"kind": "Sprite", "name": "bg", "picture": "spin/panel.png", "size": [660, 880], "position": [0, 80],
       "children": [
         {"kind": "Text", "name": "title", "text": "Lucky wheel", "fontSize": 48, "textColor": [255, 255, 255],
          "outline": {"color": [134, 37, 47, 255], "width": 3}, "position": [330, 820]},
         {"kind": "Sprite", "name": "lights", "picture": "spin/lights.png", "size": [620, 620],
          "position": [330, 420], "z": 0},
         {"kind": "Sprite", "name": "wheel", "picture": "spin/wheel.png", "size": [$wheel_size, $wheel_size],
          "position": [330, 420], "z": 1,
          "children": [
$segment_icons
          ]},
         {"kind": "Sprite", "name": "pointer", "picture": "spin/pointer.png", "size": [60, 90],
          "position": [330, 720], "z": 2},
         {"kind": "Button", "name": "btnClose", "normal": "spin/btn_close.png", "size": [80, 80],
          "position": [620, 840], "z": 3}
       ]},
      {"kind": "Button", "name": "btnStart", "normal": "spin/btnStart.png", "pressed": "spin/btnStart.png",
       "resType": "plist", "size": [240, 100], "position": [0, -440]},
      {"kind": "Button", "name": "btnVideo", "normal": "spin/btn_video.png", "size": [240, 100],
       "position": [170, -440],
       "children": [
         {"kind": "Sprite", "name": "guang", "picture": "spin/guang.png", "size": [150, 150],
          "position": [50, 50], "z": -1},
         {"kind": "Sprite", "name": "video", "picture": "spin/video.png", "size": [60, 44], "position": [50, 50]},
         {"kind": "Text", "name": "countdown", "text": "", "fontSize": 30, "textColor": [255, 255, 255],
          "outline": {"color": [40, 60, 120, 255], "width": 2}, "position": [160, 50]}
       ]}
    ]
  },
  "timeline": {
    "fps": 60, "duration": 55,
    "animations": [{"name": "spin", "start": 0, "end": 15}, {"name": "idle", "start": 25, "end": 55}],
    "tracks": [
      {"node": "bg/lights", "property": "opacity",
       "keys": [[0, 255], [7, 90], [15, 255], [25, 255], [40, 150], [55, 255]]},
      {"node": "bg/pointer", "property": "rotation", "keys": [[0, 0], [4, -12], [8, 0], [15, 0], [25, 0], [55, 0]]}
    ]
  }
}
JSON

# ---------------------------------------------------------------- atlas frames
# name:width:height:colour:shape:mark (mark may be empty; "_" stands for a space).
spin_frames="
spin/1.png:110:110:#3D7FEA:round:bombs
spin/2.png:110:110:#40C8F0:diamond:+50
spin/3.png:110:110:#40C8F0:diamond:+30
spin/4.png:110:110:#40A0E0:round:cross
spin/5.png:110:110:#C08040:round:hammer
spin/6.png:110:110:#E83A5A:star:30_min_lives
spin/7.png:110:110:#A05AD8:circle:colour
spin/8.png:110:110:#F09030:round:+3_moves
spin/btnStart.png:240:100:#50B060:round:Free_spin
"

merge_plist spin "$spin_frames" 2048,1024

# ---------------------------------------------------------------- manifest
pictures=$(cat <<'JSON'
{
"spin/panel.png": {"size": [660, 880], "color": "#7A3A9A", "shape": "round"},
"spin/lights.png": {"size": [620, 620], "color": "#FFE070", "shape": "ring"},
"spin/wheel.png": {"size": [560, 560], "color": "#F4E8D0", "shape": "circle"},
"spin/pointer.png": {"size": [60, 90], "color": "#E04040", "shape": "diamond"},
"spin/btn_close.png": {"size": [80, 80], "color": "#D04040", "shape": "circle", "mark": "X"},
"spin/btn_video.png": {"size": [240, 100], "color": "#3D7FEA", "shape": "round"},
"spin/guang.png": {"size": [150, 150], "color": "#FFF0A0A0", "shape": "star"},
"spin/video.png": {"size": [60, 44], "color": "#FFFFFF", "shape": "rect", "mark": "video"},
"spin/start30.png": {"size": [240, 100], "color": "#F5A623", "shape": "round", "mark": "Spin 30"},
"spin/bt_clam.png": {"size": [240, 90], "color": "#50B060", "shape": "round", "mark": "Claim"}
}
JSON
)
spin_hints=$(frame_hints "$spin_frames")

manifest="$root/pictures.json"
[ -f "$manifest" ] || echo '{"defaults": {"color": "#C8C8C8", "shape": "rect"}}' >"$manifest"
jq --argjson p "$pictures" --argjson spin "$spin_hints" '
    .pictures = ((.pictures // {}) + $p)
    | .atlases = (.atlases // {})
    | .atlases["plist/spin.plist"] = ((.atlases["plist/spin.plist"] // {texture: "plist/spin.png", color: "#C060C0"})
        | .frames = ((.frames // {}) + $spin))
' "$manifest" >"$manifest.new"
mv "$manifest.new" "$manifest"
echo "spin assets written under $root"
