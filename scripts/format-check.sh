#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format makes of it
# with the tree's .clang-format; `scripts/format-check.sh --fix` formats them.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find src tests bench -name '*.cpp' -o -name '*.h' | sort)
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/tervane-format.$$; then
  grep -E '^[^ ].*: (error|warning):' /tmp/tervane-format.$$ | cut -d: -f1 | sort -u |
    sed 's/^/format: not formatted: /' >&2
  echo "format: run scripts/format-check.sh --fix" >&2
  rm -f /tmp/tervane-format.$$
  exit 1
fi
rm -f /tmp/tervane-format.$$
