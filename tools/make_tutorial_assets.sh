#!/bin/sh
# Writes the guided lessons' part of the demo asset pack: the lesson texts
# "Grade.xml" (one key per step, named as the step) and the picture-manifest
# entries of the overlays: the text panel, the holes of the information steps
# ("grade/aa.png"; the white square "grade/bai.png" of the forced moves comes
# from the board's own scripts), the spotlight square and its circle, and the
# pointing hand's three frames.
#
# Run from the repository root: tools/make_tutorial_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours are
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"

cat >"$root/Grade.xml" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>showGrade1_2</key><string>Slide the candy to line up three of a colour!</string>
  <key>showGrade2_1</key><string>Three in a row clear away. Try it here!</string>
  <key>showGrade2_3</key><string>Every match counts for your targets. Make another!</string>
  <key>showGrade2_4</key><string>Well done! Now clear the last pair yourself.</string>
  <key>showGrade3_1</key><string>Match next to a blocker to crack it.</string>
  <key>showGrade3_2</key><string>Some blockers need two hits. Hit it again!</string>
  <key>showGrade3_3</key><string>Matches work up and down too. Slide this one down!</string>
  <key>showGrade3_4</key><string>Clear every blocker to reach your target.</string>
  <key>showGrade4_1</key><string>Match on the coloured tiles to wash them off.</string>
  <key>showGrade4_2</key><string>Thick tiles take two matches. Keep going!</string>
  <key>showGrade6_1</key><string>Match beside the haystack to open it.</string>
  <key>showGrade6_2</key><string>Caged candies must be matched to break free.</string>
  <key>showGrade9_1</key><string>Here is a hammer! Tap it to pick it up.</string>
  <key>showGrade9_2</key><string>Now tap a candy: the hammer smashes it.</string>
  <key>showGrade12_1</key><string>The cross is yours! Tap it to pick it up.</string>
  <key>showGrade12_2</key><string>Tap a candy: the cross clears its row and its column.</string>
  <key>showGrade19_1</key><string>These blockers spread when you leave them alone. Hit one every turn!</string>
  <key>showGrade14_1</key><string>Crack the nuts and the jellies by matching next to them.</string>
  <key>showGrade17_1</key><string>Big blocks fill four cells. Hit them until they break!</string>
  <key>showGrade21_1</key><string>The belt moves the candies one step after every move.</string>
  <key>showGrade171_1</key><string>Bubbles and cages hold candies. Match them to set them free.</string>
  <key>showGrade25_1</key><string>A colour ball! Tap it to pick it up.</string>
  <key>showGrade25_2</key><string>Tap a candy: every candy of its colour is cleared.</string>
  <key>showGrade29_1</key><string>Look at your targets at the top before you move.</string>
  <key>showGrade29_2</key><string>Stripes and bombs help where moves are few.</string>
  <key>showGrade31_1</key><string>Walls stop falling candies. Plan your matches around them.</string>
  <key>showGrade36_1</key><string>Candies fall through the portals to the cell below the wall.</string>
  <key>showGrade51_1</key><string>Haystacks open after a match beside them.</string>
  <key>showGrade151_1</key><string>Six colours from here on: look closer for matches!</string>
  <key>showGrade152_1</key><string>Two special candies swapped together make a big blast.</string>
  <key>showGrade153_1</key><string>A colour bomb swapped with a candy clears its whole colour.</string>
  <key>showGrade191_1</key><string>Gift boxes open only when every box of a row is hit.</string>
  <key>showGrade251_1</key><string>Slide this candy down to break the blocker below.</string>
  <key>showGrade251_2</key><string>The lit cells are what is left to clear. Tap to go on.</string>
  <key>showGrade251_3</key><string>One more slide down and the way is clear!</string>
  <key>showGrade311_1</key><string>Jellies wobble away after a match beside them.</string>
  <key>showGrade351_1</key><string>Sugar boxes melt when you match three of them.</string>
  <key>showGrade431_1</key><string>Milk and radishes are collected as they reach the bottom.</string>
  <key>showGrade431_2</key><string>Use your tools when a target is hard to reach.</string>
  <key>showGrade471_1</key><string>The lit cells hide the candies you need.</string>
  <key>showGrade471_2</key><string>Slide this candy down to start.</string>
  <key>showGrade471_3</key><string>And once more, down!</string>
  <key>showGrade471_4</key><string>Now finish the level on your own. Good luck!</string>
</dict>
</plist>
PLIST

mine='{"pictures": {
  "grade/grade_bg2.png": {"size": [560, 190], "color": "#FFF6E2F0", "shape": "round"},
  "grade/aa.png": {"size": [78, 78], "color": "#FFFFFF"},
  "grade/fang.png": {"size": [70, 60], "color": "#FFFFFF", "shape": "round"},
  "grade/circle3.png": {"size": [120, 120], "color": "#FFE070C0", "shape": "circle"},
  "ani/hand/hand001.png": {"size": [80, 100], "color": "#F8D0B0", "shape": "round", "mark": "hand"},
  "ani/hand/hand002.png": {"size": [80, 100], "color": "#F0C0A0", "shape": "round", "mark": "hand"},
  "ani/hand/hand003.png": {"size": [80, 100], "color": "#E8B090", "shape": "round", "mark": "tap"}
}}'
merge_pictures "$mine"
echo "tutorial assets written under $root"
