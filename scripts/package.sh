#!/usr/bin/env bash
# Builds the Debian package of VORLA (Release, installed under /usr, with Debian's
# hardening flags) in build/package and prints the path of the .deb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh dpkg-dev file >&2
build=build/package
log=$build.log
mkdir -p build
# CMake reads CXXFLAGS and LDFLAGS from the environment when it first configures a folder;
# every hardening flag, as debian/rules asks for.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
rm -rf "$build"
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
         -DVORLA_TESTS=OFF &&
       cmake --build "$build" -j "${VORLA_JOBS:-$(nproc)}" &&
       (cd "$build" && cpack -G DEB); } >"$log" 2>&1; then
  cat "$log" >&2
  echo "package.sh: the package build failed (log: $log)" >&2
  exit 1
fi
ls "$build"/vorla_*.deb
