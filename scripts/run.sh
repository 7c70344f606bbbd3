#!/usr/bin/env bash
# Installs what is missing, builds Nimbra and runs the engine benchmark.
set -euo pipefail
source "$(dirname "$0")/env.sh"

"$NIMBRA_ROOT/scripts/install-deps.sh"
nimbra_build "$NIMBRA_ROOT/build" -DCMAKE_BUILD_TYPE=Release
"$NIMBRA_ROOT/build/bench/engine_bench"
