# The standalone program playing the spoken demo on a machine without sound card or screen: a
# scratch folder, a JACK server with the dummy driver, a virtual display and the program, all ended
# when the script that sources this file exits. Sourced, after env.sh.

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

# A JACK server of this script's own at 48 kHz, the rate the demo is made at: start_jack NAME
start_jack() {
    export JACK_DEFAULT_SERVER="${1}_$$" JACK_NO_AUDIO_RESERVATION=1
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jack.log" 2>&1 &
    jack_pid=$!
    for _ in $(seq 100); do
        # A client can wait without end on a server that is still starting.
        timeout 2 jack_lsp >/dev/null 2>&1 && return
        kill -0 "$jack_pid" 2>/dev/null || break
        sleep 0.1
    done
    sed 's/^/  jackd: /' "$work/jack.log" >&2
    fail "the JACK server did not start"
}

start_display() {
    # Xvfb picks a free display itself and names it on the descriptor given.
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        if [ -s "$work/display" ]; then
            DISPLAY=":$(head -n 1 "$work/display")"
            export DISPLAY
            xdpyinfo >/dev/null 2>&1 && return
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    fail "no virtual display could be started"
}

# Waits until the program started as app_pid has its ports on the JACK server, which it has once its
# audio runs; without that no grain would play. Fails, showing the program's log, when it does not
# come within 15 s: await_audio LOG
await_audio() {
    for _ in $(seq 150); do
        timeout 2 jack_lsp 2>/dev/null | grep -q '^Nimbra:' && return
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    sed 's/^/  app: /' "$1" >&2
    fail "the standalone did not connect to the JACK server"
}

stop_app() {
    kill -INT "$app_pid" 2>/dev/null || true
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}
