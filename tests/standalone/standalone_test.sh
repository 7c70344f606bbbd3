#!/usr/bin/env bash
# Starts the built standalone program on a private virtual display, checks that its window appears,
# optionally leaves something open in the editor, and checks that an interrupt then ends the program
# cleanly, without a JUCE assertion on its output.
# Without something to leave open, it does so without a settings file and then with the one that run
# saved, both kept as they are; then with each hostile settings file of the table below, which
# the program must move aside, naming both paths in one line on stderr, before it starts on its
# defaults; and then with each hostile demo input of the table after it, which the program must
# refuse with one line on stderr naming it.
# Usage: standalone_test.sh PATH_TO_STANDALONE [SECONDS] [save-dialog|choice-menu|manual]
set -uo pipefail

app="${1:?usage: $0 PATH_TO_STANDALONE [SECONDS] [save-dialog|choice-menu|manual]}"
seconds="${2:-3}"
left_open="${3:-}"

log=""   # the output of the program's current run
trial="" # what the current run tries

fail() {
    echo "FAILED: ${trial:+$trial: }$*"
    [ -n "$log" ] && [ -f "$log" ] && sed 's/^/  app: /' "$log"
    exit 1
}

[ -x "$app" ] || fail "no standalone program at $app"
for tool in Xvfb xwininfo xdotool perl; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (Debian packages xvfb, x11-utils, xdotool and perl)"
done

work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A display of our own. A server that finds its number taken ends at once, and one that starts
# writes its number to -displayfd: only that proves the display is ours and not a parallel test's.
display=""
for attempt in $(seq 0 99); do
    number=$((90 + ($$ + attempt) % 100))
    [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
    : >"$work/displayfd"
    Xvfb ":$number" -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -s "$work/displayfd" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ "$(head -n 1 "$work/displayfd")" = "$number" ]; then
        display=":$number"
        break
    fi
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
done
[ -n "$display" ] || fail "no X server could be started"
export DISPLAY="$display"

# Clicks a point of the editor given in design units (1240 x 780). The editor opens at 1054 x 663
# at the bottom of the program's window, inside an equal border left, right and below.
click() {
    local id geometry width height border
    id="$(xdotool search --name '^Nimbra$' | head -n 1)"
    geometry="$(xdotool getwindowgeometry --shell "$id")"
    width="$(sed -n 's/^WIDTH=//p' <<<"$geometry")"
    height="$(sed -n 's/^HEIGHT=//p' <<<"$geometry")"
    border=$(((width - 1054) / 2))
    xdotool mousemove --window "$id" $((border + $1 * 1054 / 1240)) \
        $((height - 663 - border + $2 * 1054 / 1240)) click 1
    sleep 0.5
}
visible_windows() {
    xdotool search --onlyvisible --name '' | wc -l
}

# Leaves $left_open open in the editor, and checks that it opened.
leave_open() {
    sleep 1
    local windows_before new_windows=1
    windows_before="$(visible_windows)"
    case "$left_open" in
        "") new_windows=0 ;;
        save-dialog) click 644 30 ;;
        choice-menu) click 1066 30; click 89 373 ;; # the Advanced page, then its Sync box
        # The manual covers the top bar: a click on "Save" then opens no dialog.
        manual) click 1178 30; click 644 30; new_windows=0 ;;
        *) fail "unknown thing to leave open: $left_open" ;;
    esac
    [ "$(visible_windows)" -eq $((windows_before + new_windows)) ] || fail "the $left_open did not open as expected"
}

# Runs the program with HOME at $1 (it keeps its settings there), its output in $log: its window
# must appear within 20 s, and SIGINT must end it cleanly, within 10 s, after $2 more seconds with
# $left_open left open. The limits are in seconds of the clock: a program that blocks the display
# slows every look at it.
run_program() {
    local home="$1" stay="$2"
    HOME="$home" "$app" >"$log" 2>&1 &
    app_pid=$!

    local window="" deadline=$((SECONDS + 20))
    while [ "$SECONDS" -lt "$deadline" ]; do
        if xwininfo -root -tree 2>/dev/null | grep -q '"Nimbra"'; then
            window=yes
            break
        fi
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its window appeared"
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window named Nimbra appeared within 20 s"

    leave_open
    sleep "$stay"
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended on its own"

    kill -INT "$app_pid"
    deadline=$((SECONDS + 10))
    while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$app_pid" 2>/dev/null; do
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the program did not end within 10 s of SIGINT"

    wait "$app_pid"
    local status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "the program ended with status $status after SIGINT"
    grep -q "JUCE Assertion failure" "$log" && fail "JUCE asserted${left_open:+ with the $left_open open}"
}

# The hostile settings files, as users and other programs have left them: each function writes one
# to the path it is given.
nested_50000_deep() {
    {
        printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n'
        yes '<a>' | head -n 50000 | tr -d '\n'
        yes '</a>' | head -n 50000 | tr -d '\n'
        printf '\n</PROPERTIES>\n'
    } >"$1"
}

state_of_minus_1_bytes() {
    printf '<PROPERTIES>\n  <VALUE name="filterState" val="-1.AAAA"/>\n</PROPERTIES>\n' >"$1"
}

state_of_4294967295_bytes() {
    printf '<PROPERTIES>\n  <VALUE name="filterState" val="4294967295.AAAA"/>\n</PROPERTIES>\n' >"$1"
}

a_pipe() {
    mkfifo "$1"
}

# JUCE's compressed format, "CPRP" and a zlib stream of its binary one: about 1 MB that inflates to
# a count of one value and then 1 GiB of a key that never ends.
compressed_1_MB_inflating_to_1_GiB() {
    {
        printf 'CPRP'
        perl -MCompress::Raw::Zlib -e '
            my ($zlib) = Compress::Raw::Zlib::Deflate->new (-Level => 9, -Strategy => Z_RLE, -AppendOutput => 1);
            my $out = "";
            $zlib->deflate (pack ("V", 1), $out);
            my $piece = "a" x (1 << 20);
            $zlib->deflate ($piece, $out) for 1 .. 1024;
            $zlib->flush ($out);
            print $out;'
    } >"$1"
}

# The compressed format again: 4 kB that inflates to audio settings whose input channel mask, which
# JUCE parses in time that grows with the square of its length, masks 4 million channels.
compressed_4_kB_masking_4_million_channels() {
    {
        printf 'CPRP'
        perl -MCompress::Raw::Zlib -e '
            my ($zlib) = Compress::Raw::Zlib::Deflate->new (-Level => 9, -AppendOutput => 1);
            my $out = "";
            $zlib->deflate (pack ("V", 1) . "audioSetup\0<DEVICESETUP audioDeviceInChans=\"" . ("1" x 4000000) . "\"/>\0", $out);
            $zlib->flush ($out);
            print $out;'
    } >"$1"
}

hostile_files=(nested_50000_deep state_of_minus_1_bytes state_of_4294967295_bytes a_pipe
               compressed_1_MB_inflating_to_1_GiB compressed_4_kB_masking_4_million_channels)

# The hostile demo inputs: each function writes one to the path it is given.

# A chained Ogg Vorbis file of a stereo stream and then a mono one (sox writes each).
chained_ogg_stereo_then_mono() {
    sox -r 44100 -c 2 -n "$1.first.ogg" synth 0.1 noise vol 0.5 &&
        sox -r 44100 -c 1 -n "$1.second.ogg" synth 0.1 noise vol 0.5 &&
        cat "$1.first.ogg" "$1.second.ogg" >"$1" &&
        rm "$1.first.ogg" "$1.second.ogg"
}

# A 16-bit mono WAV of 200 samples whose last chunk, a list of cue texts, claims 100 bytes and ends
# after its type, at the end of the file: 456 bytes.
wav_ending_inside_a_cue_list() {
    {
        printf 'RIFF\x20\x02\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00'
        printf '\x44\xac\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00'
        printf 'data\x90\x01\x00\x00'
        head -c 400 /dev/zero
        printf 'LIST\x64\x00\x00\x00adtl'
    } >"$1"
}

hostile_demos=(chained_ogg_stereo_then_mono.ogg wav_ending_inside_a_cue_list.wav)

passed=0

# No settings file, then the one that run saved: the program keeps both where they are. With
# something to leave open, the first run alone.
home="$work/home"
settings="$home/.config/Nimbra.settings"
mkdir -p "$home"
trials=("without a settings file" "with the settings file it saved")
[ -n "$left_open" ] && trials=("with the $left_open open")
for trial in "${trials[@]}"; do
    log="$work/$passed.log"
    run_program "$home" "$seconds"
    grep -qF "$settings" "$log" && fail "the program spoke of its settings file"
    [ -f "$settings" ] || fail "the program saved no settings file at $settings"
    [ -e "$settings.bad" ] && fail "the program moved its settings file aside"
    passed=$((passed + 1))
done
trial=""

if [ -n "$left_open" ]; then
    echo "$passed passed, 0 failed: the window appeared on $display and SIGINT ended the program cleanly with the $left_open open"
    exit 0
fi

# Has the function named by $trial (less any extension) write its hostile file to $1, runs the
# program with HOME at $2 for a second, and checks that one line of its output names the file.
run_with_hostile_file() {
    local file="$1" home="$2"
    mkdir -p "$(dirname "$file")" "$home"
    "${trial%.*}" "$file" || fail "the file could not be made"
    log="$work/$trial.log"

    run_program "$home" 1
    local lines
    lines="$(grep -cF "$file" "$log")"
    [ "$lines" -eq 1 ] || fail "$lines lines of output name $file, not 1"
}

for trial in "${hostile_files[@]}"; do
    settings="$work/$trial/.config/Nimbra.settings"
    run_with_hostile_file "$settings" "$work/$trial"
    grep -F "$settings" "$log" | grep -qF "$settings.bad" || fail "the line does not name $settings.bad"
    [ -e "$settings.bad" ] || fail "the file is not kept at $settings.bad"
    passed=$((passed + 1))
done
trial=""

for trial in "${hostile_demos[@]}"; do
    demo="$work/$trial"
    NIMBRA_DEMO_INPUT="$demo" run_with_hostile_file "$demo" "$work/$trial.home"
    grep -qF "Nimbra: demo input $demo not used: " "$log" || fail "the line does not say the demo input is not used"
    passed=$((passed + 1))
done
trial=""

echo "$passed passed, 0 failed: on $display the window appeared and SIGINT ended the program cleanly" \
     "without a settings file, with its own, with each of ${#hostile_files[@]} hostile ones set aside" \
     "and with each of ${#hostile_demos[@]} hostile demo inputs refused"
