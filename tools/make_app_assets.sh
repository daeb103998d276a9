#!/bin/sh
# Writes the start-up screens' part of the demo asset pack: the eleven shared
# atlases (frame lists whose pages are manifest placeholders), the 29 armature
# stand-ins, the loading and title pictures, and their picture-manifest
# entries. (The skeletons, the particle file and the cover layouts come from
# tools/make_shell_assets.sh.)
#
# Run from the repository root: tools/make_app_assets.sh [ASSET_DIR]
# The manifest is merged, not replaced: entries other screens put in
# pictures.json are kept; ours are rewritten each run. Needs jq.
set -eu

root=${1:-assets}
. "$(dirname "$0")/lib/assets.sh"
mkdir -p "$root/plist"

atlases="daily life lose play spin win game prop fuhuo shop rate"

# Frames every atlas carries. The settings menu's six buttons live in "game";
# the other atlases start with one panel frame each and grow with their screens
# ("play" also holds the extra-moves booster's picture the board flies in).
frames_of() {
    case "$1" in
    game) echo "game/btn_music.png:110:110 game/btn_music_x.png:110:110 game/btn_sound.png:110:110 game/btn_sound_x.png:110:110 game/btn_quit.png:110:110 game/game_pause.png:110:110 game/game_star01.png:44:44 game/game_star02.png:44:44 game/gou.png:50:50 game/5moves.png:200:80 game/tool_suo.png:56:56 game/tool_add.png:40:40 game/tool_yuan.png:40:40 game/pk1_turn.png:720:400 game/pk2_turn.png:720:400" ;;
    play) echo "play/bg.png:600:700 play/out_tool1.png:120:120" ;;
    *) echo "$1/bg.png:600:700" ;;
    esac
}

colour_of() {
    case "$1" in
    daily) echo "#D89040" ;; life) echo "#E05060" ;; lose) echo "#7080A0" ;; play) echo "#50B060" ;;
    spin) echo "#C060C0" ;; win) echo "#F0C030" ;; game) echo "#4090D0" ;; prop) echo "#A07050" ;;
    fuhuo) echo "#E07030" ;; shop) echo "#30A0A0" ;; rate) echo "#F08080" ;; *) echo "#C8C8C8" ;;
    esac
}

for a in $atlases; do
    write_plist "$a" "$(frames_of "$a")"
done

armatures="zhekou kanshipre kanshipqiqiu suipian1 lihe23 guojiang1 tongsexiaochu hengshuxiao henshuxiao12 ice
xx_complete jiangpingzhanshi02 zhizhupadonghua zizhuwangpiolie sanjiaojiantou yuansubiansheng guojiangcaochengse
guojiangcaofense guojiangcaohongse guojiangcaohuangse guojiangcaolanse guojiangcaolvse guojiangcaoqianlanse
guojiangcaozise guojiangcaodaocao guojiangcaoniunai jelly zuanshibaozha41 bbt"

for n in $armatures; do
    stand_in_armature "$n" 200 200
done

# Manifest entries of this group.
mine=$(mktemp)
trap 'rm -f "$mine"' EXIT
{
    echo '{"pictures": {'
    echo '"home.png": {"size": [720, 1280], "color": "#3A6EA5"},'
    echo '"bottom.png": {"size": [720, 320], "color": "#4C8A3C"},'
    echo '"logo.png": {"size": [520, 300], "color": "#F2B134", "shape": "round", "mark": "logo"},'
    echo '"loading_txt.png": {"size": [300, 40], "color": "#FFFFFF", "mark": "loading"},'
    echo '"loading_under.png": {"size": [560, 44], "color": "#50303A", "shape": "round"},'
    echo '"loading_top.png": {"size": [550, 32], "color": "#F06090", "shape": "round"},'
    echo '"btn_play.png": {"size": [320, 130], "color": "#5CC05C", "shape": "round", "mark": "play"},'
    echo '"loading.png": {"size": [100, 100], "color": "#FFFFFF", "shape": "ring"},'
    echo '"tree/huanye.png": {"size": [60, 40], "color": "#60B040", "shape": "diamond"},'
    echo '"shop/zuan0.png": {"size": [64, 64], "color": "#40C0F0", "shape": "diamond"},'
    echo '"win/doubleguang.png": {"size": [120, 300], "color": "#FFFFFF80"},'
    echo '"level/playButton2.png": {"size": [300, 120], "color": "#5CC05C", "shape": "round", "mark": "play"},'
    for a in $atlases; do
        echo "\"plist/$a.png\": {\"size\": [1024, 1024], \"color\": \"$(colour_of "$a")\"},"
    done
    sep=""
    for n in $armatures; do
        printf '%s"ani/%s/%s0.png": {"size": [200, 200], "color": "#E0A0F0", "shape": "circle"}' "$sep" "$n" "$n"
        sep=",
"
    done
    echo '},'
    echo '"atlases": {'
    sep=""
    for a in $atlases; do
        printf '%s"plist/%s.plist": {"texture": "plist/%s.png", "color": "%s", "frames": {' "$sep" "$a" "$a" "$(colour_of "$a")"
        fsep=""
        for entry in $(frames_of "$a"); do
            name=${entry%%:*}; rest=${entry#*:}; w=${rest%%:*}; h=${rest#*:}
            case "$name" in
            *_x.png) hint=', "color": "#808080", "mark": "x"' ;;
            *game_pause.png) hint=', "shape": "circle", "mark": "gear"' ;;
            *btn_quit.png) hint=', "shape": "circle", "mark": "quit"' ;;
            *btn_music.png) hint=', "shape": "circle", "mark": "music"' ;;
            *btn_sound.png) hint=', "shape": "circle", "mark": "sound"' ;;
            *game_star01.png) hint=', "color": "#F0D040", "shape": "star"' ;;
            *game_star02.png) hint=', "color": "#606060", "shape": "star"' ;;
            *gou.png) hint=', "color": "#40C040", "shape": "circle", "mark": "ok"' ;;
            *5moves.png) hint=', "color": "#E05050", "shape": "round", "mark": "5"' ;;
            *out_tool1.png) hint=', "color": "#F09030", "shape": "round", "mark": "+3"' ;;
            *tool_suo.png) hint=', "color": "#707080", "shape": "round", "mark": "lock"' ;;
            *tool_add.png) hint=', "color": "#40B040", "shape": "circle", "mark": "+"' ;;
            *tool_yuan.png) hint=', "color": "#E04060", "shape": "circle"' ;;
            *pk1_turn.png) hint=', "color": "#E05050", "shape": "round", "mark": "their turn"' ;;
            *pk2_turn.png) hint=', "color": "#50A0E0", "shape": "round", "mark": "your turn"' ;;
            *) hint='' ;;
            esac
            printf '%s"%s": {"size": [%s, %s]%s}' "$fsep" "$name" "$w" "$h" "$hint"
            fsep=", "
        done
        printf '}}'
        sep=",
"
    done
    echo '}}'
} >"$mine"

manifest="$root/pictures.json"
if [ -f "$manifest" ]; then
    jq --slurpfile m "$mine" '.pictures = ((.pictures // {}) + $m[0].pictures) | .atlases = ((.atlases // {}) + $m[0].atlases)' \
        "$manifest" >"$manifest.new"
else
    jq '{defaults: {color: "#C8C8C8", shape: "rect"}} + .' "$mine" >"$manifest.new"
fi
mv "$manifest.new" "$manifest"
echo "app assets written under $root"
