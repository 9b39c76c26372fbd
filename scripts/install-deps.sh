#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail
need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/zlib.h ] || need+=(zlib1g-dev)
for extra in "$@"; do
  case "$extra" in
    tmux) command -v tmux >/dev/null 2>&1 || need+=(tmux) ;;
    strace) command -v strace >/dev/null 2>&1 || need+=(strace) ;;
    clang) { command -v clang++ >/dev/null 2>&1 &&
             ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; } ||
           need+=(clang libclang-rt-dev) ;;
    benchmark) [ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev) ;;
    time) [ -x /usr/bin/time ] || need+=(time) ;;
    clang-format) command -v clang-format-14 >/dev/null 2>&1 || need+=(clang-format-14) ;;
    clang-tidy) command -v clang-tidy-14 >/dev/null 2>&1 || need+=(clang-tidy-14) ;;
    script) command -v script >/dev/null 2>&1 || need+=(bsdutils) ;;
    unzip) command -v unzip >/dev/null 2>&1 || need+=(unzip) ;;
    pigz) command -v pigz >/dev/null 2>&1 || need+=(pigz) ;;   # the benchmark's /ZIP row
    7z) command -v 7z >/dev/null 2>&1 || need+=(p7zip-full) ;;  # the archive test's 7-Zip
    python3) command -v python3 >/dev/null 2>&1 || need+=(python3) ;;
    python3-jsonschema) python3 -c 'import jsonschema' >/dev/null 2>&1 || need+=(python3-jsonschema) ;;
    dpkg-dev) command -v dpkg-buildflags >/dev/null 2>&1 || need+=(dpkg-dev) ;;
    file) command -v file >/dev/null 2>&1 || need+=(file) ;;
    pkg-config) command -v pkg-config >/dev/null 2>&1 || need+=(pkg-config) ;;
    build-essential) dpkg -s build-essential >/dev/null 2>&1 || need+=(build-essential) ;;
    debhelper) command -v dh >/dev/null 2>&1 || need+=(debhelper) ;;
    fakeroot) command -v fakeroot >/dev/null 2>&1 || need+=(fakeroot) ;;
    lintian) command -v lintian >/dev/null 2>&1 || need+=(lintian) ;;
    groff) command -v groff >/dev/null 2>&1 || need+=(groff) ;;
    man-db) command -v man >/dev/null 2>&1 || need+=(man-db) ;;
    systemd) command -v systemd-analyze >/dev/null 2>&1 || need+=(systemd) ;;
    bash-completion) [ -f /usr/share/bash-completion/bash_completion ] || need+=(bash-completion) ;;
    tidy) command -v tidy >/dev/null 2>&1 || need+=(tidy) ;;
    chromium) command -v chromium >/dev/null 2>&1 || need+=(chromium) ;;
    python3) command -v python3 >/dev/null 2>&1 || need+=(python3) ;;
    fonts-dejavu-core) [ -f /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf ] ||
                       need+=(fonts-dejavu-core) ;;
    *) need+=("$extra") ;;
  esac
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${need[*]}"
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${need[@]}" >/dev/null
fi
