#!/usr/bin/env bash
# Installs what is missing, builds the VST3 plug-in and the standalone program, and starts the
# standalone with a short spoken demo looping in place of its audio input.
set -euo pipefail
source "$(dirname "$0")/env.sh"

"$NIMBRA_ROOT/scripts/install-deps.sh"

build="$NIMBRA_ROOT/build"
cmake -S "$NIMBRA_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "$NIMBRA_JOBS" --target Nimbra_VST3 Nimbra_Standalone

artefacts="$build/Nimbra_artefacts/Release"
echo "VST3 plug-in: $artefacts/VST3/Nimbra.vst3"
echo "Standalone:   $artefacts/Standalone/Nimbra"

demo="$build/demo/nimbra-demo.wav"
nimbra_demo "$demo"

if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    echo "No display to open the standalone window on. On a machine without a screen, start it on"
    echo "a virtual one instead (stop it with Ctrl+C):"
    echo "    xvfb-run -a bash scripts/run.sh"
    exit 1
fi

echo "Starting the standalone with the demo input $demo (stop it by closing its window)."
NIMBRA_DEMO_INPUT="$demo" exec "$artefacts/Standalone/Nimbra"
