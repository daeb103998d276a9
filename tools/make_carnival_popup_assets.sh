#!/bin/sh
# Writes the carnival pop-ups' part of the demo asset pack: the quit
# confirmation's layout "jiannianhua/tuichu.csb" (a 720 x 1280 frame with the
# panel, the quit button "Button_1_0" and the stay button "Button_1") and the
# picture-manifest entries of its art.
#
# The mission-won pop-up shares "csb/win_layer.csb" with the level-won pop-up;
# tools/make_endings_assets.sh writes it (with "btnDouble", "btnNext",
# "rewardBG"/"rewardNum" and an opening to frame 140) and the diamond
# "win/zuanshi1.png". This script only checks the layout and adds the diamond
# when no other script has.
#
# Run from the repository root: tools/make_carnival_popup_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours are
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
mkdir -p "$root/jiannianhua"

# ---------------------------------------------------------------- quit layout
# The frame is the design screen: the pop-up puts its bottom left corner at
# the window's bottom left (shifted to centre it on a wide window) and slides
# it in from the left. The buttons are the frame's own children.
cat > "$root/jiannianhua/tuichu.csb" <<'JSON'
{
  "root": {
    "kind": "Node", "name": "tuichu", "size": [720, 1280],
    "children": [
      {"kind": "Sprite", "name": "bg", "picture": "jiannianhua/tuichu/bg.png", "size": [600, 520],
       "position": [360, 680], "z": 0},
      {"kind": "Text", "name": "title", "text": "Leave the carnival?", "fontSize": 46,
       "textColor": [255, 255, 255], "outline": {"color": [134, 37, 47, 255], "width": 3},
       "position": [360, 870], "z": 1},
      {"kind": "Text", "name": "tip", "text": "Your run ends here.", "fontSize": 34,
       "textColor": [134, 37, 47], "position": [360, 740], "z": 1},
      {"kind": "Button", "name": "Button_1_0", "normal": "jiannianhua/tuichu/btnQuit.png", "size": [230, 96],
       "position": [215, 560], "z": 1},
      {"kind": "Button", "name": "Button_1", "normal": "jiannianhua/tuichu/btnStay.png", "size": [230, 96],
       "position": [505, 560], "z": 1}
    ]
  }
}
JSON

# ---------------------------------------------------------------- shared win layout
win="$root/csb/win_layer.csb"
if [ ! -f "$win" ]; then
    echo "$win is missing: run tools/make_endings_assets.sh first" >&2
    exit 1
fi
jq -e '
  def named($n): [.. | objects | select(.name? == $n)] | length > 0;
  (.root | named("btnDouble") and named("btnNext") and named("rewardBG") and named("rewardNum"))
  and ((.timeline.duration // 0) >= 140)
' "$win" >/dev/null || {
    echo "$win lacks a node of the carnival win pop-up or an opening to frame 140" >&2
    exit 1
}

# ---------------------------------------------------------------- manifest
mine=$(cat <<'JSON'
{"pictures": {
"jiannianhua/tuichu/bg.png": {"size": [600, 520], "color": "#8A4CC0", "shape": "round"},
"jiannianhua/tuichu/btnQuit.png": {"size": [230, 96], "color": "#D04040", "shape": "round", "mark": "Quit"},
"jiannianhua/tuichu/btnStay.png": {"size": [230, 96], "color": "#50B060", "shape": "round", "mark": "Stay"}
}}
JSON
)
diamond='{"size": [56, 56], "color": "#40C0F0", "shape": "diamond"}'

manifest="$root/pictures.json"
if [ -f "$manifest" ]; then
    jq --argjson m "$mine" --argjson d "$diamond" \
        '.pictures = ((.pictures // {}) + $m.pictures) | .pictures["win/zuanshi1.png"] //= $d' \
        "$manifest" >"$manifest.new"
else
    jq -n --argjson m "$mine" --argjson d "$diamond" \
        '{defaults: {color: "#C8C8C8", shape: "rect"}} + $m | .pictures["win/zuanshi1.png"] = $d' >"$manifest.new"
fi
mv "$manifest.new" "$manifest"
echo "carnival pop-up assets written under $root"
