#!/usr/bin/env bash
# Checks that the source folders form layers: a file in src/<folder> includes only headers
# of its own folder and of the folders below it. The order, lowest first, is the one
# ARCHITECTURE.md states. Exit 1 lists every include that reaches up.
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(dos base dirfile report conference run)
rank() {
  local i
  for i in "${!layers[@]}"; do
    [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}
bad=0
for dir in src/*/; do
  folder=$(basename "$dir")
  own=$(rank "$folder")
  if [ "$own" -lt 0 ]; then
    echo "src/$folder is not in the layer order of scripts/check-layers.sh" >&2
    bad=1
    continue
  fi
  while IFS=: read -r file line text; do
    target=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$text")
    other=$(rank "$target")
    if [ "$other" -lt 0 ] || [ "$other" -gt "$own" ]; then
      echo "$file:$line: $folder includes $target, which is not below it" >&2
      bad=1
    fi
  done < <(grep -nHE '^#include "[a-z_]+/' "$dir"*.h "$dir"*.cc 2>/dev/null || true)
done
exit "$bad"
