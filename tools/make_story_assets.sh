#!/bin/sh
# Writes the story cut-scene's part of the demo asset pack: the layout
# "csb/StoryLayer.csb" (background, the grandpa and cat portraits, the dialog
# box with its piece icon, the go-on marker, the continue and skip buttons) and
# the picture-manifest entries of its art and of the backgrounds the stories
# switch to ("BG/1.jpg".."BG/8.jpg", which the map shows too, and "story/3.jpg").
#
# Run from the repository root: tools/make_story_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours are
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"
mkdir -p "$root/csb"

# ---------------------------------------------------------------- layout
# The root sits at the window's centre, so every child is placed relative to
# it. The dialog box passes its opacity to the piece icon and the lines.
cat > "$root/csb/StoryLayer.csb" <<'JSON'
{
  "root": {
    "kind": "Node", "name": "StoryLayer",
    "children": [
      {"kind": "Sprite", "name": "bg", "picture": "story/bg.jpg", "size": [720, 1280], "z": 0},
      {"kind": "Sprite", "name": "grandpa", "picture": "story/grandpa.png", "size": [320, 420],
       "position": [-170, -170], "z": 1},
      {"kind": "Sprite", "name": "cat", "picture": "story/cat.png", "size": [300, 300],
       "position": [190, -230], "z": 1},
      {"kind": "Sprite", "name": "dialog", "picture": "story/dialog.png", "size": [700, 260],
       "position": [0, -480], "z": 2, "cascadeOpacity": true,
       "children": [
         {"kind": "Sprite", "name": "piece", "picture": "story/piece.png", "size": [90, 90],
          "position": [620, 200]}
       ]},
      {"kind": "Sprite", "name": "sanjiao", "picture": "story/sanjiao.png", "size": [36, 28],
       "position": [330, -600], "z": 3},
      {"kind": "Button", "name": "btnContinue", "normal": "story/btnContinue.png", "size": [200, 80],
       "position": [0, -570], "z": 3},
      {"kind": "Button", "name": "btnSkip", "normal": "story/btnSkip.png", "size": [140, 64],
       "position": [270, 588], "z": 3}
    ]
  }
}
JSON

# ---------------------------------------------------------------- manifest
mine=$(cat <<'JSON'
{"pictures": {
"story/bg.jpg": {"size": [720, 1280], "color": "#5A7FB0"},
"story/3.jpg": {"size": [720, 1280], "color": "#404870", "mark": "story 3"},
"story/grandpa.png": {"size": [320, 420], "color": "#C89060", "shape": "round", "mark": "grandpa"},
"story/cat.png": {"size": [300, 300], "color": "#F0A050", "shape": "round", "mark": "cat"},
"story/dialog.png": {"size": [700, 260], "color": "#FFF6E2F0", "shape": "round"},
"story/piece.png": {"size": [90, 90], "color": "#E05080", "shape": "diamond", "mark": "piece"},
"story/sanjiao.png": {"size": [36, 28], "color": "#86252F", "shape": "diamond"},
"story/btnContinue.png": {"size": [200, 80], "color": "#50B060", "shape": "round", "mark": "Continue"},
"story/btnSkip.png": {"size": [140, 64], "color": "#7080A0", "shape": "round", "mark": "Skip"},
"BG/1.jpg": {"size": [720, 1280], "color": "#4C7A9C", "mark": "1"},
"BG/2.jpg": {"size": [720, 1280], "color": "#6A8C4C", "mark": "2"},
"BG/3.jpg": {"size": [720, 1280], "color": "#9C6A4C", "mark": "3"},
"BG/4.jpg": {"size": [720, 1280], "color": "#7C4C9C", "mark": "4"},
"BG/5.jpg": {"size": [720, 1280], "color": "#4C9C8C", "mark": "5"},
"BG/6.jpg": {"size": [720, 1280], "color": "#9C4C6A", "mark": "6"},
"BG/7.jpg": {"size": [720, 1280], "color": "#8C8C4C", "mark": "7"},
"BG/8.jpg": {"size": [720, 1280], "color": "#4C5C9C", "mark": "8"}
}}
JSON
)

merge_pictures "$mine"
echo "story assets written under $root"
