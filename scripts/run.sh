#!/usr/bin/env bash
# Builds Tervane and starts it on the database next to the program.
#   scripts/run.sh          start (an empty database is made on the first run)
#   scripts/run.sh --demo   the first run's database gets the demo firm's data
set -euo pipefail
cd "$(dirname "$0")/.."
DEMO=""
ARGS=()
for a in "$@"; do
  if [ "$a" = "--demo" ]; then DEMO="--demo"; else ARGS+=("$a"); fi
done
scripts/setup.sh
scripts/build.sh --target tervane
DB="build/tervane.db"
if [ ! -f "$DB" ]; then
  build/tervane --create-database "$DB" $DEMO
fi
exec build/tervane "${ARGS[@]}"
