#!/usr/bin/env bash
# Starts the built standalone program on a private virtual display, checks that its window appears
# and that an interrupt ends it cleanly. Usage: standalone_test.sh PATH_TO_STANDALONE [SECONDS]
set -uo pipefail

app="${1:?usage: $0 PATH_TO_STANDALONE [SECONDS]}"
seconds="${2:-3}"

fail() {
    echo "FAILED: $*"
    [ -n "${work:-}" ] && [ -f "$work/app.log" ] && sed 's/^/  app: /' "$work/app.log"
    exit 1
}

[ -x "$app" ] || fail "no standalone program at $app"
for tool in Xvfb xdpyinfo xwininfo; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (Debian packages xvfb and x11-utils)"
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

# A display of our own: the first free number at which a new server actually answers.
display=""
for number in $(seq 90 189); do
    [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
    Xvfb ":$number" -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        if xdpyinfo -display ":$number" >/dev/null 2>&1; then
            display=":$number"
            break
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$display" ] && break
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

echo "1 passed, 0 failed: the window appeared on $display and SIGINT ended the program cleanly"
