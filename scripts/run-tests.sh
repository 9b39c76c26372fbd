#!/usr/bin/env bash
# Builds VORLA and runs every test. Installs what it needs when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh tmux strace clang-format clang-tidy unzip tidy chromium python3 python3-jsonschema fonts-dejavu-core groff
bash scripts/lint.sh
bash scripts/check-layers.sh
bash scripts/tidy.sh
jobs=$(nproc)
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLA_WERROR=ON >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

# ---- The Debian package ----------------------------------------------------------------
# Built as a sysop builds it (scripts/package.sh) and again from debian/ with
# dpkg-buildpackage, checked with lintian, unpacked and used from a temporary root (the
# README's nightly set-up included), installed and purged in a dpkg database of its own.
bash scripts/install-deps.sh dpkg-dev file lintian groff man-db systemd bash-completion debhelper pkg-config build-essential
bash tests/package/package_test.sh

# ---- Sanitizers and fuzz corpus replay -------------------------------------------------
# The whole suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer in
# its own build folder (the reliability and browser tests, labelled "reliability" and
# "browser", ran above), then every fuzz target over its seed corpus in the libFuzzer
# build: no fuzzing, only the replay.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DVORLA_SANITIZE=ON -DVORLA_WERROR=ON >/dev/null
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan --output-on-failure -j "$jobs" -LE 'reliability|browser'
# The bad input table and the concurrent appends run the sanitized binary too. (The fault
# sweeps do not: the sanitizer runtime makes system calls of its own, so the n-th call of a
# kind is not the same call from one run to the next.) Leak checks cannot run under strace.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 ctest --test-dir build/asan --output-on-failure \
  -j "$jobs" -L reliability -R 'BadInput|ConcurrentAppend'
bash scripts/fuzz.sh replay

# ---- Benchmarks, quick mode ------------------------------------------------------------
# Keeps the benchmark working: the microbenchmarks built into the test build and run once
# briefly, then the benchmark driver on a small tree with the test build's binaries. The
# figures of so small a run mean nothing and are not checked; bench/run_bench.sh without
# --quick measures (see bench/README.md).
bash scripts/install-deps.sh benchmark time script
cmake -S . -B build/test -DVORLA_BENCH=ON >/dev/null
cmake --build build/test -j "$jobs" --target vorla_micro
build/test/bench/vorla_micro --benchmark_min_time=0.01 >/dev/null
bash bench/run_bench.sh --quick --bin build/test
