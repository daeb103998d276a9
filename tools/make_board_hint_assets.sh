#!/bin/sh
# Writes the move search's picture-manifest entries: the no-more-matches
# banner of the reshuffle and the three praise pictures shown after a move
# with cascades ("good", "nice", "Perfect"). The reshuffle's burst
# "lizi/change.plist" comes with the blocker pieces' effects.
#
# Run from the repository root: tools/make_board_hint_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: other entries are kept; ours are
# rewritten each run. Needs jq.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"
mine=$(cat <<'JSON'
{"pictures": {
"wenzi/No-More-Matches.png": {"size": [640, 200], "color": "#F06A3A", "shape": "round", "mark": "No more matches"},
"wenzi/good.png": {"size": [300, 120], "color": "#5CC05C", "shape": "round", "mark": "good"},
"wenzi/nice.png": {"size": [300, 120], "color": "#3D9FEA", "shape": "round", "mark": "nice"},
"wenzi/Perfect.png": {"size": [380, 140], "color": "#F5B830", "shape": "round", "mark": "Perfect"}
}}
JSON
)

merge_pictures "$mine"
echo "board hint assets written under $root"
