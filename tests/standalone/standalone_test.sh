#!/usr/bin/env bash
# Starts the built standalone program on a private virtual display, checks that its window appears,
# optionally leaves something open in the editor, and checks that an interrupt then ends the program
# cleanly, without a JUCE assertion on its output.
# Usage: standalone_test.sh PATH_TO_STANDALONE [SECONDS] [save-dialog|choice-menu|manual]
set -uo pipefail

app="${1:?usage: $0 PATH_TO_STANDALONE [SECONDS] [save-dialog|choice-menu|manual]}"
seconds="${2:-3}"
left_open="${3:-}"

fail() {
    echo "FAILED: $*"
    [ -n "${work:-}" ] && [ -f "$work/app.log" ] && sed 's/^/  app: /' "$work/app.log"
    exit 1
}

[ -x "$app" ] || fail "no standalone program at $app"
for tool in Xvfb xwininfo xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (Debian packages xvfb, x11-utils and xdotool)"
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

# The program keeps its settings under HOME: give it a scratch one.
mkdir -p "$work/home"
HOME="$work/home" DISPLAY="$display" "$app" >"$work/app.log" 2>&1 &
app_pid=$!

window=""
for _ in $(seq 100); do
    if xwininfo -display "$display" -root -tree 2>/dev/null | grep -q '"Nimbra"'; then
        window=yes
        break
    fi
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its window appeared"
    sleep 0.1
done
[ -n "$window" ] || fail "no window named Nimbra appeared within 10 s"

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
export DISPLAY="$display"
sleep 1
windows_before="$(visible_windows)"
new_windows=1
case "$left_open" in
    "") new_windows=0 ;;
    save-dialog) click 644 30 ;;
    choice-menu) click 1066 30; click 89 373 ;; # the Advanced page, then its Sync box
    # The manual covers the top bar: a click on "Save" then opens no dialog.
    manual) click 1178 30; click 644 30; new_windows=0 ;;
    *) fail "unknown thing to leave open: $left_open" ;;
esac
[ "$(visible_windows)" -eq $((windows_before + new_windows)) ] || fail "the $left_open did not open as expected"

sleep "$seconds"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended on its own"

kill -INT "$app_pid"
for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not end within 10 s of SIGINT"

wait "$app_pid"
status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status after SIGINT"
grep -q "JUCE Assertion failure" "$work/app.log" && fail "JUCE asserted${left_open:+ with the $left_open open}"

echo "1 passed, 0 failed: the window appeared on $display and SIGINT ended the program cleanly${left_open:+ with the $left_open open}"
