#!/usr/bin/env bash
# Makes the manual's 13 pictures from scratch: builds the standalone program, plays the spoken demo
# into it through a JACK server with the dummy driver on a virtual display, lets the editor picture
# itself once per picture (its snapshot mode), checks that every picture shows a living instrument,
# then crops, scales and writes each one as a progressive JPEG into resources/manual/img.
# Takes a few minutes; the tests do not run it.
# Usage: make-manual-pictures.sh [PICTURE...]   (file names without ".jpg"; all 13 by default)
set -euo pipefail
source "$(dirname "$0")/env.sh"

"$NIMBRA_ROOT/scripts/install-deps.sh" pictures

build="$NIMBRA_ROOT/build"
cmake -S "$NIMBRA_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "$NIMBRA_JOBS" --target Nimbra_Standalone
app="$build/Nimbra_artefacts/Release/Standalone/Nimbra"

demo="$build/demo/nimbra-demo.wav"
nimbra_demo "$demo"

out="$NIMBRA_ROOT/resources/manual/img"
# The editor's own pictures stay here for a look at what was cut, or at why a picture failed.
snapshots="$build/manual-snapshots"
presets="$NIMBRA_ROOT/resources/presets"

# Seconds of demo the engine records before each picture, so the horizon holds the voice.
wait_seconds="${NIMBRA_PICTURE_WAIT:-6}"
attempts=3

# One picture per row: file name | factory preset | page (0 Simple, 1 Advanced) | manual open |
# the area cut from the snapshot (x y w h in its pixels, or "all") | the picture's size.
# The editor's design surface is pictured at 2480 x 1560, twice its 1240 x 780 units: the top bar
# is units 0-60, the pages lie below it, the flock view at (14, 70, 840, 532), the cloud panel at
# (866, 70, 360, 670), the small knobs' panel at (14, 612, 840, 128), and the Advanced panels,
# 294 x 329 each, in two rows of four from (14, 70) with 12 between them. With the manual open the
# snapshot is the whole window (1054 x 663) at twice its size. The panel areas keep a narrow margin of
# background, clear of the neighbouring panels and of the line under the top bar.
pictures=(
    "topbar|First Nimbra|0|0|0 0 2480 122|1600 79"
    "manual|First Nimbra|0|1|all|1600 1006"
    "simple|First Nimbra|0|0|all|1600 1006"
    "flock|Starling Cloud|0|0|28 140 1680 1064|1600 1013"
    "flock-octaves|Octave Shower|0|0|28 140 1680 1064|1600 1013"
    "cloud|Choir Rising|0|0|1710 126 770 1367|769 1365"
    "smallknobs|Octave Shower|0|0|16 1214 1704 276|1600 259"
    "tapescatter|Tape Scatter|0|0|all|1600 1006"
    "advanced|First Nimbra|1|0|all|1600 1006"
    "adv-grains-time|Sixteenth Stutter|1|0|20 134 1216 670|1245 686"
    "adv-pitch-env|Glass Halo|1|0|1247 134 1211 670|1240 686"
    "adv-tone-lfo1|Breathing Cloud|1|0|21 816 1214 670|1245 687"
    "adv-lfo2-effects|Breathing Cloud|1|0|1248 816 1209 670|1240 687"
)

source "$NIMBRA_ROOT/scripts/demo-session.sh"

# Everything from here on runs under a home of its own: no settings come in or stay behind.
export HOME="$work/home"
mkdir -p "$HOME"

# The index of a factory preset in the program's list: the factory files in name order.
preset_index() {
    local index=0 file
    for file in "$presets"/*.json; do
        if grep -q "^ *\"name\": \"$1\"," "$file"; then
            echo "$index"
            return
        fi
        index=$((index + 1))
    done
    fail "no factory preset named \"$1\" in $presets"
}

# Runs the standalone once with the snapshot variables and waits for its PNG:
# snapshot PNG PRESET_INDEX PAGE MANUAL
snapshot() {
    local png="$1" log="$work/${1##*/}.log" home
    home="$(mktemp -d "$work/run.XXXX")"
    rm -f "$png"

    HOME="$home" NIMBRA_DEMO_INPUT="$demo" NIMBRA_SNAPSHOT="$png" NIMBRA_PRESET="$2" NIMBRA_PAGE="$3" \
        NIMBRA_MANUAL="$4" NIMBRA_WAIT="$wait_seconds" NIMBRA_FREEZE_AT=-1 "$app" >"$log" 2>&1 &
    app_pid=$!

    await_audio "$log"

    for _ in $(seq $(((wait_seconds + 30) * 10))); do
        if [ -s "$png" ]; then
            # The program finishes writing before it handles the interrupt.
            stop_app
            identify "$png" >/dev/null || fail "the editor's picture $png does not decode"
            return
        fi
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    sed 's/^/  app: /' "$log" >&2
    fail "the editor wrote no picture to $png (is the snapshot mode in this build?)"
}

# The number of pixels of an area of a PNG whose channel values all pass a threshold:
# count_pixels PNG "X Y W H" CHANNELS PERCENT
count_pixels() {
    local x y w h
    read -r x y w h <<<"$2"
    convert "$1" -crop "${w}x${h}+${x}+${y}" +repage -channel "$3" -separate +channel \
        -evaluate-sequence min -threshold "$4%" -format "%[fx:round(mean * w * h)]" info:
}

# A living instrument: sound reaches the input meter, and on the Simple page birds fly in the flock
# view (light or, when reversed, sea green: green and blue both high, unlike any text or mark there).
# An idle flock shows a handful of such pixels at most; a few birds in flight show a hundred or more.
# check_living PNG PAGE MANUAL; prints why the picture fails, nothing when it passes.
check_living() {
    local size
    size="$(identify -format "%w %h" "$1")"

    if [ "$3" != 0 ]; then
        # The whole window at twice its size, which keeps the design's proportions.
        awk -v size="$size" 'BEGIN { split (size, s, " "); if (s[1] < 1600 || (s[1] * 780 - s[2] * 1240) ^ 2 > (s[1] * 780 / 100) ^ 2) exit 1 }' \
            || echo "the window picture is $size, not at least 1600 wide in the proportions 1240:780"
        return
    fi

    [ "$size" = "2480 1560" ] || { echo "the design-surface picture is $size, not 2480 1560"; return; }

    local meter birds
    meter="$(count_pixels "$1" "388 56 60 16" G 55)"
    [ "$meter" -ge 16 ] || echo "the input meter is empty ($meter bar pixels): no audio reached the program"

    if [ "$2" = 0 ]; then
        birds="$(count_pixels "$1" "28 140 1680 1064" GB 63)"
        [ "$birds" -ge 40 ] || echo "the flock is idle ($birds bird pixels)"
    fi
}

# Cuts the area out of the snapshot and writes it at the picture's size as a progressive JPEG.
# write_jpeg PNG "X Y W H"|all "W H" JPEG
write_jpeg() {
    local crop=() x y w h width height
    if [ "$2" != all ]; then
        read -r x y w h <<<"$2"
        # An area past the picture's edge would be cut short and then stretched out of proportion.
        identify -format "%w %h" "$1" | awk -v x="$x" -v y="$y" -v w="$w" -v h="$h" \
            '{ exit !(x >= 0 && y >= 0 && x + w <= $1 && y + h <= $2) }' \
            || fail "the area $2 does not lie within the editor's picture $1"
        crop=(-crop "${w}x${h}+${x}+${y}" +repage)
    fi
    read -r width height <<<"$3"
    # The areas are chosen with the pictures' proportions; "!" absorbs the last fraction of a pixel.
    convert "$1" -alpha off "${crop[@]}" -resize "${width}x${height}!" -strip -type TrueColor \
        -interlace Plane -quality 85 "$4"
}

make_picture() {
    local name preset page manual area size
    IFS='|' read -r name preset page manual area size <<<"$1"
    local png="$snapshots/$name.png" index attempt problem=""
    index="$(preset_index "$preset")"

    for attempt in $(seq "$attempts"); do
        echo "$name: \"$preset\" (preset $index), page $page, manual $manual, attempt $attempt"
        snapshot "$png" "$index" "$page" "$manual"
        problem="$(check_living "$png" "$page" "$manual")"
        [ -z "$problem" ] && break
        echo "  $problem"
    done
    [ -z "$problem" ] || fail "$name: $problem"

    mkdir -p "$out"
    write_jpeg "$png" "$area" "$size" "$out/$name.jpg"
    echo "  $out/$name.jpg: $(identify -format "%w x %h, %b" "$out/$name.jpg")"
}

wanted=("$@")
selected=()
for row in "${pictures[@]}"; do
    name="${row%%|*}"
    if [ ${#wanted[@]} -eq 0 ] || printf '%s\n' "${wanted[@]}" | grep -qx -- "$name"; then
        selected+=("$row")
    fi
done
[ ${#selected[@]} -gt 0 ] || fail "no picture named ${wanted[*]}"

mkdir -p "$snapshots"
start_jack nimbra_pictures
start_display

for row in "${selected[@]}"; do
    make_picture "$row"
done

echo "${#selected[@]} pictures written to $out"
