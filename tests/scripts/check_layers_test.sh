#!/usr/bin/env bash
# The layer check on a small tree of its own: an include that climbs, in src/ and in
# tools/, and a system header outside the layer that may include it, each fail it; the
# tree without them passes.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/scripts" "$tree/src/host" "$tree/src/screen" "$tree/src/dos" \
  "$tree/src/report" "$tree/tools/common" "$tree/tools/demo"
cp "$source_dir/scripts/check-layers.sh" "$tree/scripts/"
check() { bash "$tree/scripts/check-layers.sh" 2>&1; }

printf '#include <thread>\n#include <unistd.h>\n' >"$tree/src/host/a.cc"
printf '#include <termios.h>\n#include "host/a.h"\n' >"$tree/src/screen/b.cc"
printf '#include "screen/b.h"\n#include "version.h"\n' >"$tree/src/dos/c.cc"
printf '#include "report/d.h"\n#include "dos/c.h"\n' >"$tree/tools/demo/e.cc"
out=$(check) || { echo "a tree in layers fails the check:"; echo "$out"; exit 1; }

fails=0
expect_failure() {  # file, line, message the check must give
  local file=$1 text=$2 says=$3
  printf '%s\n' "$text" >"$tree/$file"
  if out=$(check); then
    echo "not caught: $text in $file"
    fails=1
  elif ! grep -qF "$says" <<<"$out"; then
    echo "caught, but not said: $text in $file"
    echo "$out"
    fails=1
  fi
  rm "$tree/$file"
}
expect_failure src/host/f.h '#include "screen/b.h"' 'host includes "screen/b.h", which is not below it'
expect_failure src/dos/f.cc '#include "report/d.h"' 'dos includes "report/d.h", which is not below it'
expect_failure tools/common/f.cc '#include "demo/e.h"' 'common includes "demo/e.h", which is not below it'
expect_failure src/report/f.cc '#include "common/g.h"' 'report includes "common/g.h", which is not below it'
expect_failure src/dos/f.cc '#include <thread>' 'dos includes <thread>; only src/host may'
expect_failure src/screen/f.cc '#include <filesystem>' 'screen includes <filesystem>; only src/host may'
expect_failure tools/demo/f.cc '#include <sys/stat.h>' 'demo includes <sys/stat.h>; only src/host may'
expect_failure src/report/f.cc '#include <unistd.h>' 'report includes <unistd.h>; only src/host and src/screen may'
expect_failure src/dos/f.cc '#include <ctime>' 'dos includes <ctime>; only src/host and src/screen may'
mkdir "$tree/src/extra"
expect_failure src/extra/f.h '#include <string>' 'src/extra/ is not in the layer order'
exit "$fails"
