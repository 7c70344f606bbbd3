#!/usr/bin/env bash
# Builds everything and runs every test: the Release build, then the engine under ASan and UBSan,
# then the VST3 validators on the built plug-in when they are present beside the repository.
set -euo pipefail
source "$(dirname "$0")/env.sh"

"$NIMBRA_ROOT/scripts/install-deps.sh"

nimbra_build "$NIMBRA_ROOT/build" -DCMAKE_BUILD_TYPE=Release
ctest --test-dir "$NIMBRA_ROOT/build" --output-on-failure --parallel "$NIMBRA_JOBS"

nimbra_build "$NIMBRA_ROOT/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNIMBRA_ENGINE_ONLY=ON \
    -DNIMBRA_SANITIZE=ON -DNIMBRA_BUILD_BENCH=OFF
ctest --test-dir "$NIMBRA_ROOT/build-sanitize" --output-on-failure --parallel "$NIMBRA_JOBS"

bash "$NIMBRA_ROOT/scripts/validate-vst3.sh"
