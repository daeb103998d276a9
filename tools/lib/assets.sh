# Shared pieces of the demo-pack scripts (tools/make_*_assets.sh): packing
# frames into an atlas plist and merging entries into the picture manifest.
# Source it after setting root (the asset folder):
#     . "$(dirname "$0")/lib/assets.sh"
# The functions work on $root and, as plain sh functions, set their working
# variables globally. Needs jq and awk.

# write_plist ATLAS FRAMES [SHEET_SIZE]: writes $root/plist/ATLAS.plist afresh
# with FRAMES (name:width:height entries) packed left to right in one row of
# the texture ATLAS.png; SHEET_SIZE is the texture's size as "w,h"
# (1024,1024 unless given).
write_plist() {
    atlas=$1; sheet_size=${3:-1024,1024}
    f="$root/plist/$atlas.plist"
    {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo '<plist version="1.0">'
        echo '<dict>'
        echo '	<key>frames</key>'
        echo '	<dict>'
        x=0
        for entry in $2; do
            name=${entry%%:*}; rest=${entry#*:}; w=${rest%%:*}; h=${rest#*:}
            echo "		<key>$name</key>"
            echo '		<dict>'
            echo "			<key>frame</key><string>{{$x,0},{$w,$h}}</string>"
            echo '			<key>offset</key><string>{0,0}</string>'
            echo '			<key>rotated</key><false/>'
            echo "			<key>sourceSize</key><string>{$w,$h}</string>"
            echo '		</dict>'
            x=$((x + w))
        done
        echo '	</dict>'
        echo '	<key>metadata</key>'
        echo '	<dict>'
        echo '		<key>format</key><integer>2</integer>'
        echo "		<key>textureFileName</key><string>$atlas.png</string>"
        echo "		<key>size</key><string>{$sheet_size}</string>"
        echo '	</dict>'
        echo '</dict>'
        echo '</plist>'
    } >"$f.new"
    mv "$f.new" "$f"
}

# merge_plist ATLAS FRAMES [SHEET_SIZE]: rewrites $root/plist/ATLAS.plist with
# the frames it already holds plus FRAMES (ours win on a name), packed as
# write_plist packs them. FRAMES is a list of name:width:height[:...] entries.
merge_plist() {
    atlas=$1; frames=$2; sheet_size=${3:-1024,1024}
    f="$root/plist/$atlas.plist"
    old=""
    if [ -f "$f" ]; then
        old=$(awk '
            /<key>[^<]*<\/key>/ && !/<key>(frames|frame|offset|rotated|sourceSize|metadata|format|textureFileName|size)<\/key>/ {
                n = $0; sub(/.*<key>/, "", n); sub(/<\/key>.*/, "", n); name = n; next }
            /<key>frame<\/key>/ && name != "" {
                s = $0; sub(/.*\},\{/, "", s); sub(/\}\}.*/, "", s); split(s, wh, ",");
                print name ":" wh[1] ":" wh[2]; name = "" }' "$f")
    fi
    mine_names=$(printf '%s\n' $frames | cut -d: -f1)
    all=$(
        for e in $old; do
            n=${e%%:*}
            printf '%s\n' "$mine_names" | grep -qxF "$n" || echo "$e"
        done
        for e in $frames; do echo "$e" | cut -d: -f1-3; done
    )
    write_plist "$atlas" "$all" "$sheet_size"
}

# frame_hints FRAMES: the manifest's hints of the frames in a
# name:width:height:colour:shape:mark list (an underscore in the mark is a
# space), printed as {"name": {size, color, shape, mark}}.
frame_hints() {
    sep=""
    printf '{'
    for e in $1; do
        name=$(echo "$e" | cut -d: -f1); w=$(echo "$e" | cut -d: -f2); h=$(echo "$e" | cut -d: -f3)
        colour=$(echo "$e" | cut -d: -f4); shape=$(echo "$e" | cut -d: -f5); mark=$(echo "$e" | cut -d: -f6 | tr '_' ' ')
        printf '%s"%s": {"size": [%s, %s], "color": "%s", "shape": "%s"' "$sep" "$name" "$w" "$h" "$colour" "$shape"
        [ -n "$mark" ] && printf ', "mark": "%s"' "$mark"
        printf '}'
        sep=", "
    done
    printf '}'
}

# merge_pictures JSON: adds JSON's "pictures" (an object {"pictures": {...}})
# to $root/pictures.json, ours winning on a name; a missing manifest is
# started with the pack's default colour and shape.
merge_pictures() {
    manifest="$root/pictures.json"
    if [ -f "$manifest" ]; then
        jq --argjson m "$1" '.pictures = ((.pictures // {}) + $m.pictures)' "$manifest" >"$manifest.new"
    else
        jq -n --argjson m "$1" '{defaults: {color: "#C8C8C8", shape: "rect"}} + $m' >"$manifest.new"
    fi
    mv "$manifest.new" "$manifest"
}

# stand_in_armature NAME WIDTH HEIGHT: an armature stand-in under
# $root/ani/NAME: one looping movement of 60 frames drawing the picture
# NAME0.png, and beside it the bone-part frame list the editor writes (empty:
# the stand-in draws one picture).
stand_in_armature() {
    arm_dir="$root/ani/$1"
    mkdir -p "$arm_dir"
    cat >"$arm_dir/$1.ExportJson" <<JSON
{
  "name": "$1",
  "fps": 60,
  "size": [$2, $3],
  "picture": "${1}0.png",
  "animations": [
    {"name": "Animation1", "frames": 60, "loop": true}
  ]
}
JSON
    cat >"$arm_dir/${1}0.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>frames</key>
	<dict/>
	<key>metadata</key>
	<dict>
		<key>format</key><integer>2</integer>
		<key>textureFileName</key><string>${1}0.png</string>
	</dict>
</dict>
</plist>
PLIST
}
