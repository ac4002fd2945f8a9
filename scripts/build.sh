#!/usr/bin/env bash
# Configures and builds incrementally into build/ (or $BUILD_DIR).
#   ASAN=1  an address and undefined-behaviour sanitizer build (in build-asan/
#           unless BUILD_DIR says otherwise)
#   CI=true or WERROR=1  warnings are errors
# Extra arguments go to the build tool.
set -euo pipefail
cd "$(dirname "$0")/.."
ASAN="${ASAN:-0}"
if [ "$ASAN" = "1" ]; then
  BUILD_DIR="${BUILD_DIR:-build-asan}"
  BUILD_TYPE="${BUILD_TYPE:-Debug}"
else
  BUILD_DIR="${BUILD_DIR:-build}"
  BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
fi
STRICT=OFF
if [ "${CI:-}" = "true" ] || [ "${WERROR:-}" = "1" ]; then
  STRICT=ON
fi
SANITIZE=OFF
[ "$ASAN" = "1" ] && SANITIZE=ON
# Every configure states the build type and options, so a build directory
# never keeps a stale choice from an earlier run.
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE="$BUILD_TYPE" \
  -DTERVANE_WERROR="$STRICT" -DTERVANE_ASAN="$SANITIZE" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" "$@"
