#!/usr/bin/env bash
# Runs two independent VST3 validators on the built plug-in: Steinberg's validator (extensive suite)
# and pluginval at its strictest, once plainly and once per seed with its tests in random order.
# The validators are not part of the project: they are looked for in ../shared/tools beside the
# repository, and without them this says so in one line and succeeds.
# Usage: validate-vst3.sh [PATH_TO_Nimbra.vst3]; the logs go to build/validate-vst3.
set -euo pipefail
source "$(dirname "$0")/env.sh"

tools="$NIMBRA_ROOT/../shared/tools"
sdk_validator="$tools/vst3-validator"
pluginval="$tools/pluginval"
bundle="${1:-$NIMBRA_ROOT/build/Nimbra_artefacts/Release/VST3/Nimbra.vst3}"
# Seeds whose random order once put a program change before the state-restoration test.
seeds=(0x7f3a9c21 0x11111111 0x2468ace0 0x5a5a5a5a)

if [ ! -x "$sdk_validator" ] || [ ! -x "$pluginval" ]; then
    echo "VST3 validators skipped: vst3-validator and pluginval are not in $(cd "$NIMBRA_ROOT/.." && pwd)/shared/tools"
    exit 0
fi
[ -d "$bundle" ] || { echo "No plug-in bundle at $bundle: build it first"; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (Debian package xvfb)"; exit 1; }

logs="$NIMBRA_ROOT/build/validate-vst3"
rm -rf "$logs"
mkdir -p "$logs"
homes="$(mktemp -d)"
trap 'rm -rf "$homes"' EXIT

# One validator run with an empty home of its own (both write settings there): NAME COMMAND...
run() {
    local name="$1"
    shift
    local started=$SECONDS
    mkdir -p "$homes/$name"
    if HOME="$homes/$name" "$@" >"$logs/$name.log" 2>&1; then
        echo "passed ($((SECONDS - started)) s)" >"$logs/$name.result"
    else
        echo "FAILED ($((SECONDS - started)) s), log: $logs/$name.log" >"$logs/$name.result"
    fi
}

started=$SECONDS
run steinberg "$sdk_validator" -e "$bundle"

# pluginval opens the editor, so it runs on a virtual display (xvfb-run -a moves on to the next free
# display when two start at once). Its runs mostly wait, so they run side by side.
run pluginval-plain xvfb-run -a "$pluginval" --strictness-level 10 --vst3validator "$sdk_validator" \
    --validate "$bundle" &
for seed in "${seeds[@]}"; do
    run "pluginval-$seed" xvfb-run -a "$pluginval" --strictness-level 10 --randomise --repeat 5 \
        --random-seed "$seed" --validate "$bundle" &
done
wait

failed=0
for result in steinberg pluginval-plain "${seeds[@]/#/pluginval-}"; do
    echo "$result: $(cat "$logs/$result.result")"
    if grep -q FAILED "$logs/$result.result"; then
        failed=1
        grep -E '^!!!|FAILED|Result:' "$logs/$result.log" | head -n 20 | sed 's/^/    /'
    fi
done
echo "VST3 validators took $((SECONDS - started)) s"
exit "$failed"
