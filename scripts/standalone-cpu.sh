#!/usr/bin/env bash
# Measures the standalone program's share of one core as a musician runs it: the spoken demo plays
# through a JACK server with the dummy driver, the window is on a virtual display, birds fly.
# Prints the whole process's share and each thread's (the message thread first), from /proc over
# the given seconds. The tests do not run it; other work on the machine shows in its figures, so
# measure a few times.
# Usage: [NIMBRA_STANDALONE=PROGRAM] standalone-cpu.sh [simple|advanced|manual|manual-advanced] [SECONDS]
set -euo pipefail
source "$(dirname "$0")/env.sh"

view="${1:-simple}"
seconds="${2:-20}"
settle_seconds=4

"$NIMBRA_ROOT/scripts/install-deps.sh"

# This tree's program, built first, or another one to compare it with.
if [ -z "${NIMBRA_STANDALONE:-}" ]; then
    cmake -S "$NIMBRA_ROOT" -B "$NIMBRA_ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$NIMBRA_ROOT/build" --parallel "$NIMBRA_JOBS" --target Nimbra_Standalone >/dev/null
fi
app="${NIMBRA_STANDALONE:-$NIMBRA_ROOT/build/Nimbra_artefacts/Release/Standalone/Nimbra}"
[ -x "$app" ] || { echo "no standalone program at $app" >&2; exit 1; }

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

source "$NIMBRA_ROOT/scripts/demo-session.sh"
start_jack nimbra_cpu
start_display

mkdir -p "$work/home"
HOME="$work/home" NIMBRA_DEMO_INPUT="$demo" NIMBRA_SNAPSHOT="$work/shot.png" NIMBRA_WAIT=0 \
    NIMBRA_PAGE="$page" NIMBRA_MANUAL="$manual" "$app" >"$work/app.log" 2>&1 &
app_pid=$!

await_audio "$work/app.log"
sleep "$settle_seconds"

# Clock ticks spent in user and system mode, fields 14 and 15 of a stat line (after the name).
ticks() { awk '{ sub (/^.*\) /, ""); print $12 + $13 }' "$1"; }

# Every thread's ticks, then the process's, before and after.
sample() {
    for task in /proc/"$app_pid"/task/*; do
        echo "${task##*/} $(ticks "$task/stat") $(tr ' ' '_' <"$task/comm")"
    done
    echo "process $(ticks "/proc/$app_pid/stat") process"
}
sample >"$work/before"
sleep "$seconds"
sample >"$work/after"

# The message thread is the process's first; the others by name, with the same name summed.
awk -v hz="$(getconf CLK_TCK)" -v s="$seconds" -v view="$view" -v main="$app_pid" '
    NR == FNR { before[$1] = $2; next }
    {
        used = $2 - before[$1]
        name = $1 == "process" ? "process" : $1 == main ? "message thread" : $3
        share[name] += 100 * used / (hz * s)
        if (! (name in order)) { order[name] = ++count; names[count] = name }
    }
    END {
        printf "%s: process %.1f %% of a core, message thread %.1f %%", view, share["process"], share["message thread"]
        for (i = 1; i <= count; ++i)
            if (names[i] != "process" && names[i] != "message thread")
                printf ", %s %.1f %%", names[i], share[names[i]]
        printf "\n"
    }' "$work/before" "$work/after"
