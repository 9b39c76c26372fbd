#!/usr/bin/env bash
# Builds VORLA and runs every test. Installs what it needs when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh tmux strace
jobs=$(nproc)
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLA_WERROR=ON >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

# ---- Sanitizers and fuzz corpus replay -------------------------------------------------
# The whole suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer in
# its own build folder (the strace sweeps, labelled "reliability", ran above), then every
# fuzz target over its seed corpus in the libFuzzer build: no fuzzing, only the replay.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DVORLA_SANITIZE=ON -DVORLA_WERROR=ON >/dev/null
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan --output-on-failure -j "$jobs" -LE reliability
bash scripts/fuzz.sh replay
