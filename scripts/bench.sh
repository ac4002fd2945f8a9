#!/usr/bin/env bash
# Builds and runs the benchmarks, then prints each figure as a ratio to the
# bare engine doing the same reading.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh --target tervane_bench
export QT_QPA_PLATFORM=offscreen
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
build/bench/tervane_bench "$@" | tee "$out"
echo
echo "Ratios (lower is better; 1 = as fast as the bare engine):"
awk '/^BM_/ {
  name = $1; line = $0
  while (match(line, /ratio[_a-z0-9]*=[0-9.]+/)) {
    kv = substr(line, RSTART, RLENGTH); line = substr(line, RSTART + RLENGTH)
    split(kv, p, "="); printf "  %-32s %-16s %s\n", name, p[1], p[2]
  }
  # The label, after the counters, says what the ratios compare.
  what = ""
  for (i = NF; i > 1 && $i !~ /=/; --i) what = $i (what == "" ? "" : " ") what
  if (what != "" && $0 ~ /ratio/) printf "  %-32s   (%s)\n", "", what
}' "$out"
