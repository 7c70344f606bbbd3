#!/usr/bin/env bash
# Measures the standalone program's share of one core as a musician runs it: the spoken demo plays
# through a JACK server with the dummy driver, the window is on a virtual display, birds fly.
# Prints the whole process's share and the message thread's, from /proc over the given seconds.
# The tests do not run it; the machine's other load shows in the figures, so measure a few times.
# Usage: standalone-cpu.sh [simple|advanced|manual|manual-advanced] [SECONDS]
set -euo pipefail
source "$(dirname "$0")/env.sh"

view="${1:-simple}"
seconds="${2:-20}"
settle_seconds=4

app="${NIMBRA_STANDALONE:-$NIMBRA_ROOT/build/Nimbra_artefacts/Release/Standalone/Nimbra}"
[ -x "$app" ] || { echo "no standalone program at $app (build the Release tree first)" >&2; exit 1; }

demo="$NIMBRA_ROOT/build/demo/nimbra-demo.wav"
nimbra_demo "$demo"

# The editor's snapshot variables choose the page and open the manual; the picture is a by-product.
case "$view" in
    simple) page=0 manual=0 ;;
    advanced) page=1 manual=0 ;;
    manual) page=0 manual=1 ;;
    manual-advanced) page=1 manual=1 ;;
    *) echo "unknown view $view" >&2; exit 1 ;;
esac

work="$(mktemp -d)"
jack_pid=""
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

export JACK_DEFAULT_SERVER="nimbra_cpu_$$" JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jack.log" 2>&1 &
jack_pid=$!
for _ in $(seq 100); do
    jack_lsp >/dev/null 2>&1 && break
    sleep 0.1
done
jack_lsp >/dev/null 2>&1 || fail "the JACK server did not start"

Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "no virtual display could be started"
export DISPLAY=":$(head -n 1 "$work/display")"

mkdir -p "$work/home"
HOME="$work/home" NIMBRA_DEMO_INPUT="$demo" NIMBRA_SNAPSHOT="$work/shot.png" NIMBRA_WAIT=0 \
    NIMBRA_PAGE="$page" NIMBRA_MANUAL="$manual" "$app" >"$work/app.log" 2>&1 &
app_pid=$!

for _ in $(seq 150); do
    jack_lsp 2>/dev/null | grep -q '^Nimbra:' && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
jack_lsp 2>/dev/null | grep -q '^Nimbra:' || fail "the standalone did not connect to the JACK server"
sleep "$settle_seconds"

# Clock ticks spent in user and system mode, fields 14 and 15 of a stat line (after the name).
ticks() { awk '{ sub (/^.*\) /, ""); print $12 + $13 }' "$1"; }

process_before="$(ticks "/proc/$app_pid/stat")"
message_before="$(ticks "/proc/$app_pid/task/$app_pid/stat")"
sleep "$seconds"
process_after="$(ticks "/proc/$app_pid/stat")"
message_after="$(ticks "/proc/$app_pid/task/$app_pid/stat")"

hz="$(getconf CLK_TCK)"
awk -v p=$((process_after - process_before)) -v m=$((message_after - message_before)) -v hz="$hz" -v s="$seconds" \
    -v view="$view" 'BEGIN { printf "%s: process %.1f %% of a core, message thread %.1f %%\n", view, 100 * p / (hz * s), 100 * m / (hz * s) }'
