#!/usr/bin/env bash
# Builds everything and runs every test: the Release build, then the engine and the processor under
# ASan and UBSan, then the processor's thread tests under TSan, and last the VST3 validators on the
# built plug-in when they are present beside the repository.
set -euo pipefail
source "$(dirname "$0")/env.sh"

"$NIMBRA_ROOT/scripts/install-deps.sh"

nimbra_build "$NIMBRA_ROOT/build" -DCMAKE_BUILD_TYPE=Release
ctest --test-dir "$NIMBRA_ROOT/build" --output-on-failure --parallel "$NIMBRA_JOBS"

# The sanitizer builds compile only their test programs: no plug-in formats, no benchmarks.
nimbra_build "$NIMBRA_ROOT/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNIMBRA_ENGINE_ONLY=OFF \
    -DNIMBRA_SANITIZE=ON -DNIMBRA_BUILD_BENCH=OFF
ctest --test-dir "$NIMBRA_ROOT/build-sanitize" --output-on-failure --parallel "$NIMBRA_JOBS"

# GCC 12's thread sanitizer crashes in the target_clones resolver before main; clang's works.
nimbra_build "$NIMBRA_ROOT/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DNIMBRA_SANITIZE_THREADS=ON -DNIMBRA_BUILD_BENCH=OFF
ctest --test-dir "$NIMBRA_ROOT/build-tsan" --output-on-failure --parallel "$NIMBRA_JOBS"

bash "$NIMBRA_ROOT/scripts/validate-vst3.sh"
