#!/usr/bin/env bash
# Builds VORLA and its tools (Release), writes a fresh demo BBS into ./demo-run, runs
# "vorla /ALLF" in it and tells where to look. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-deps.sh
echo "Building (Release) ..."
log=build/release-build.log
mkdir -p build
if ! { cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DVORLA_TESTS=OFF &&
       cmake --build build/release -j "$(nproc)" --target vorla vorlacfg vorla-demo; } >"$log" 2>&1; then
  cat "$log"
  echo "The build failed (log: $log)." >&2
  exit 1
fi
bin=$root/build/release

rm -rf demo-run
"$bin/tools/vorla-demo" demo-run
cd demo-run
"$bin/tools/vorlacfg" check >check-before-run.txt || true
"$bin/vorla" /ALLF || true

show() {  # what, path
  if [ -e "$2" ]; then
    printf '  %-34s demo-run/%s\n' "$1" "$2"
  else
    printf '  %-34s demo-run/%s (not written)\n' "$1" "$2"
  fi
}
echo
echo "Demo run finished in $root/demo-run. Where to look:"
show "all-conference listing" ALLFILES.TXT
show "a conference's own listing" Workshop.TXT
show "a directory header file" c/BBS/MAIN/VORLA/DIR1.VRL
show "a maintained DIR file" c/BBS/MAIN/DIR1
show "  and its backup" c/BBS/MAIN/DIR1.BAK
show "a directory menu" c/BBS/MENUS/MAIN.MNU
show "the bulletin" c/BBS/BLT/FILES.BLT
show "the run log" VORLA.LOG
show "the configuration, as text" vorlacfg.txt
show "what vorlacfg check found" check-before-run.txt
echo
echo "The files are code page 437 with CR LF line ends; to read one on a UTF-8 terminal:"
echo "  iconv -f CP437 -t UTF-8 demo-run/ALLFILES.TXT | less"
echo "Run it again: cd demo-run && $bin/vorla /ALLF"
