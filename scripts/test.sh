#!/usr/bin/env bash
# The one test command: installs what is missing, builds, runs every test offscreen,
# twice: on SQLite files, and (ctest label "server") on a throwaway PostgreSQL server.
#   ASAN=1 scripts/test.sh   the same under the address and undefined-behaviour
#                            sanitizers (build-asan/); any report fails the test
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# An unformatted file fails the run before anything is built.
scripts/format-check.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
# One throwaway PostgreSQL server for the server's run of the suite, stopped
# and removed however the run ends; without PostgreSQL that run fails (the
# engine's own tests skip): `ctest -LE server` runs the file's run alone.
ROOT="$(pwd)"
PG_ENV=""
if PG_ENV="$(scripts/pg-test-server.sh start)"; then
  export TERVANE_PG_ENV="$PG_ENV"
  trap '"$ROOT/scripts/pg-test-server.sh" stop "$PG_ENV" >/dev/null 2>&1 || true' EXIT
else
  echo "test: no PostgreSQL server started; its tests start their own or skip" >&2
fi
if [ "${ASAN:-0}" = "1" ]; then
  cd "${BUILD_DIR:-build-asan}"
  export ASAN_OPTIONS="halt_on_error=1:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  # Full stacks, so that the suppressions of Qt's own allocations match.
  export LSAN_OPTIONS="suppressions=$(pwd)/../scripts/lsan.supp:print_suppressions=0:fast_unwind_on_malloc=0"
else
  cd "${BUILD_DIR:-build}"
fi
ctest --output-on-failure -j"$(nproc)" "$@"
