#!/bin/sh
# Writes the daily reward's part of the demo asset pack: the layout
# "csb/daily_layer.csb" (the calendar panel "bg" with its close button
# "close", the claim button "ok", the day cells "day1" .. "day7" each holding
# "gift", "top" and "tick", and the coin video panel "video" with its button
# "liwu", the count badge "videoNumBG"/"Text_1", the shine "guang" and the
# free label "shipingfree_45"), the pop-up's frames in the "daily" atlas, and
# the picture-manifest entries of the pictures it loads as files (the double
# button and its label, the prize display's claim button, the doubled
# prizes).
#
# The prize display's burst is the armature "jiangpingzhanshi02" and the
# double offer's shine the picture "jiannianhua/shouye/boom013.png"; the hand
# guide's pictures "ani/hand/hand001.png" .. "hand003.png" come from the
# lessons' script. The sound "music/get_coin.mp3" is an optional file.
#
# Run from the repository root, after tools/make_app_assets.sh (which writes
# the atlases afresh): tools/make_daily_assets.sh [ASSET_DIR]
# The atlas and the manifest are merged, not replaced: frames and entries
# other screens added are kept; ours are rewritten each run. Needs jq.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"
mkdir -p "$root/csb" "$root/plist"

# ---------------------------------------------------------------- layout
# The root sits at the window's centre; the panel's children stand in the
# panel's own box (origin bottom-left, 680 x 800). Days 1-4 fill the top row,
# days 5-6 and the wide day 7 the second; the claim button and the coin video
# panel sit below them.
cell() {
    # name x y cell-frame width
    w=$5; half=$((w / 2))
    cat <<JSON
      {"kind": "Sprite", "name": "$1", "frame": "$4", "size": [$w, 200], "position": [$2, $3],
       "children": [
         {"kind": "Sprite", "name": "top", "frame": "daily/top.png", "size": [160, 40], "position": [$half, 180]},
         {"kind": "Text", "name": "label", "text": "Day ${1#day}", "fontSize": 26, "textColor": [255, 255, 255],
          "outline": {"color": [134, 37, 47, 255], "width": 2}, "position": [$half, 180], "z": 1},
         {"kind": "Sprite", "name": "gift", "frame": "daily/${1}-box.png", "size": [120, 120],
          "position": [$half, 90], "z": 2},
         {"kind": "Sprite", "name": "tick", "frame": "daily/tick.png", "size": [60, 60],
          "position": [$((w - 30)), 30], "z": 3}
       ]}
JSON
}

{
    cat <<'JSON'
{
  "root": {
    "kind": "Node", "name": "DailyLayer",
    "children": [
      {"kind": "Sprite", "name": "bg", "frame": "daily/panel.png", "size": [680, 800],
       "children": [
         {"kind": "Text", "name": "title", "text": "Daily reward", "fontSize": 48, "textColor": [255, 255, 255],
          "outline": {"color": [134, 37, 47, 255], "width": 3}, "position": [340, 750]},
         {"kind": "Button", "name": "close", "normal": "daily/close.png", "resType": "plist", "size": [72, 72],
          "position": [640, 760], "z": 4},
JSON
    cell day1 92 570 daily/bg11.png 160; echo ','
    cell day2 257 570 daily/bg11.png 160; echo ','
    cell day3 422 570 daily/bg11.png 160; echo ','
    cell day4 587 570 daily/bg11.png 160; echo ','
    cell day5 92 350 daily/bg11.png 160; echo ','
    cell day6 257 350 daily/bg11.png 160; echo ','
    cell day7 505 350 daily/7bg.png 325; echo ','
    cat <<'JSON'
         {"kind": "Button", "name": "ok", "normal": "daily/btn_get.png", "resType": "plist", "size": [300, 100],
          "position": [230, 100], "z": 4},
         {"kind": "Sprite", "name": "video", "frame": "daily/bg_video.png", "size": [200, 170], "position": [545, 125],
          "z": 4,
          "children": [
            {"kind": "Sprite", "name": "guang", "frame": "daily/guang.png", "size": [150, 150], "position": [100, 95]},
            {"kind": "Button", "name": "liwu", "normal": "daily/liwu.png", "resType": "plist", "size": [110, 110],
             "position": [100, 95], "z": 1},
            {"kind": "Sprite", "name": "videoNumBG", "frame": "daily/numBG.png", "size": [44, 44],
             "position": [170, 150], "z": 2,
             "children": [
               {"kind": "Text", "name": "Text_1", "text": "3", "fontSize": 24, "textColor": [255, 255, 255],
                "position": [22, 22]}
             ]},
            {"kind": "Sprite", "name": "shipingfree_45", "frame": "daily/free.png", "size": [120, 36],
             "position": [100, 22], "z": 2}
          ]}
       ]}
    ]
  }
}
JSON
} >"$root/csb/daily_layer.csb"
jq empty "$root/csb/daily_layer.csb"

# ---------------------------------------------------------------- atlas
# name:width:height:colour:shape:mark (an underscore in the mark is a space)
daily_frames="
daily/panel.png:680:800:#F7E3C4:round:
daily/close.png:72:72:#D04040:circle:X
daily/bg11.png:160:200:#FFF4E0:round:
daily/7bg.png:325:200:#FFE8C0:round:
daily/bg13.png:160:200:#C8E8B0:round:
daily/7wei.png:325:200:#B0E0A0:round:
daily/top.png:160:40:#E07050:round:
daily/xuanzhongday1.png:160:40:#60B060:round:
daily/tick.png:60:60:#40B040:circle:ok
daily/day1-box.png:120:120:#E06080:round:5_coins
daily/day2-box.png:120:120:#E06080:round:10_coins
daily/day3-box.png:120:120:#E06080:round:ball
daily/day4-box.png:120:120:#E06080:round:cross
daily/day5-box.png:120:120:#E06080:round:2_hammers
daily/day6-box.png:120:120:#E06080:round:2_balls
daily/day7-box.png:120:120:#E06080:star:big_gift
daily/day1-liwu.png:160:160:#F0C040:round:+5
daily/day2-liwu.png:160:160:#F0C040:round:+10
daily/day3-liwu.png:160:160:#D050C0:round:ball
daily/day4-liwu.png:160:160:#40A0E0:round:cross
daily/day5-liwu.png:160:160:#C08040:round:2_hammers
daily/day6-liwu.png:160:160:#D050C0:round:2_balls
daily/day7-liwu.png:160:160:#F5A623:star:big_gift
daily/boom013.png:200:200:#FFF0A060:star:
daily/btn_get.png:300:100:#50B060:round:Claim
daily/btn_ok.png:300:100:#3D7FEA:round:OK
daily/bg_video.png:200:170:#FFF4E0:round:
daily/bg12.png:200:170:#A0A0A0:round:
daily/liwu.png:110:110:#F0A030:round:video
daily/guang.png:150:150:#FFF0A080:star:
daily/numBG.png:44:44:#E04040:circle:
daily/free.png:120:36:#50B060:round:free
daily/free_hui.png:120:36:#909090:round:free
"

merge_plist daily "$daily_frames"

# ---------------------------------------------------------------- manifest
pictures=$(cat <<'JSON'
{
"daily/dou.png": {"size": [300, 100], "color": "#F5A623", "shape": "round", "mark": "x2"},
"daily/Free.png": {"size": [90, 40], "color": "#50B060", "shape": "round", "mark": "Free"},
"daily/claim.png": {"size": [260, 90], "color": "#50B060", "shape": "round", "mark": "Claim"},
"daily/day1-liwuDouble.png": {"size": [160, 160], "color": "#F0C040", "shape": "round", "mark": "+5 +5"},
"daily/day2-liwuDouble.png": {"size": [160, 160], "color": "#F0C040", "shape": "round", "mark": "+10 +10"},
"daily/day3-liwuDouble.png": {"size": [160, 160], "color": "#D050C0", "shape": "round", "mark": "2 balls"},
"daily/day4-liwuDouble.png": {"size": [160, 160], "color": "#40A0E0", "shape": "round", "mark": "2 crosses"},
"daily/day5-liwuDouble.png": {"size": [160, 160], "color": "#C08040", "shape": "round", "mark": "4 hammers"},
"daily/day6-liwuDouble.png": {"size": [160, 160], "color": "#D050C0", "shape": "round", "mark": "4 balls"},
"daily/day7-liwuDouble.png": {"size": [160, 160], "color": "#F5A623", "shape": "star", "mark": "x2"},
"jiannianhua/shouye/boom013.png": {"size": [200, 200], "color": "#FFF0A060", "shape": "star"}
}
JSON
)
daily_hints=$(frame_hints "$daily_frames")

manifest="$root/pictures.json"
[ -f "$manifest" ] || echo '{"defaults": {"color": "#C8C8C8", "shape": "rect"}}' >"$manifest"
jq --argjson p "$pictures" --argjson daily "$daily_hints" '
    .pictures = ((.pictures // {}) + $p)
    | .atlases = (.atlases // {})
    | .atlases["plist/daily.plist"] = ((.atlases["plist/daily.plist"] // {texture: "plist/daily.png", color: "#D89040"})
        | .frames = ((.frames // {}) + $daily))
' "$manifest" >"$manifest.new"
mv "$manifest.new" "$manifest"
echo "daily assets written under $root"
