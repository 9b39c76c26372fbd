#!/usr/bin/env bash
# Runs clang-tidy 14 with the checks of .clang-tidy over every C++ source file of src/,
# tools/ and tests/, using the compile commands of build/tidy. Exit 1 on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
tidy=clang-tidy-14
cmake -S . -B build/tidy -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- 'src/*.cc' 'tools/*.cc' 'tests/*.cc')
existing=()
for f in "${files[@]}"; do [ -f "$f" ] && existing+=("$f"); done
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
printf '%s\n' "${existing[@]}" |
  xargs -P "$(nproc)" -n 4 "$tidy" -p build/tidy --quiet >"$out" 2>/dev/null || status=1
if [ "$status" -ne 0 ]; then
  grep -E 'error:|warning:' -A3 "$out" >&2 || cat "$out" >&2
  echo "clang-tidy found faults (see above)" >&2
  exit 1
fi
