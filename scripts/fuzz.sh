#!/usr/bin/env bash
# Builds the libFuzzer targets (clang++, AddressSanitizer, UBSan) and either fuzzes one
# target or replays every target's seed corpus once.
#   bash scripts/fuzz.sh replay              each target over fuzz/corpus/<name>, no fuzzing
#   bash scripts/fuzz.sh run NAME [SECONDS]  fuzz NAME (default 1200 s); new inputs are kept
#                                            in build/fuzz/work/NAME, findings in
#                                            build/fuzz/findings/NAME
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh clang
build=build/fuzz
# Warnings are held to -Werror by the g++ builds; clang's own extra warnings do not fail this one.
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORLA_FUZZ=ON -DVORLA_TESTS=OFF -DVORLA_WERROR=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

case "${1:-replay}" in
  replay)
    failed=0
    for dir in fuzz/corpus/*/; do
      name=$(basename "$dir")
      target="$build/${name}_fuzzer"
      if [ ! -x "$target" ]; then
        echo "corpus replay: SKIPPED $name (no target built)"
        continue
      fi
      count=$(find "$dir" -type f | wc -l)
      if "$target" -runs=0 "$dir" >"$build/replay-$name.log" 2>&1; then
        echo "corpus replay: ok $name ($count inputs)"
      else
        echo "corpus replay: FAILED $name, see $build/replay-$name.log"
        tail -30 "$build/replay-$name.log"
        failed=1
      fi
    done
    exit $failed
    ;;
  run)
    name=${2:?target name}
    seconds=${3:-1200}
    mkdir -p "$build/work/$name" "$build/findings/$name"
    exec "$build/${name}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$build/findings/$name/" "$build/work/$name" "fuzz/corpus/$name"
    ;;
  *)
    echo "usage: $0 replay | run NAME [SECONDS]" >&2
    exit 64
    ;;
esac
