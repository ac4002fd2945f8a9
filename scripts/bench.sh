#!/usr/bin/env bash
# Builds and runs the benchmarks; each figure is printed as a ratio to the bare engine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh --target tervane_bench
export QT_QPA_PLATFORM=offscreen
build/bench/tervane_bench "$@"
