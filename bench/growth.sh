#!/usr/bin/env bash
# How VORLA's steady run grows with the DIR text, against its floor, and the instructions
# it spends per DIR byte.
#
#   bench/growth.sh [--bin DIR] [--work DIR] [--runs N] [--callgrind] DIRS...
#
# For each count of directories per conference (8 conferences of DIRS directories of 2,500
# entries each: 5 gives about 10 MB of DIR text, 156 about 300 MB), writes the tree, makes
# it steady (two untimed runs) and prints the minimum of N (3) alternating steady runs of
# VORLA and of its floor (bench/floor.cc), each after a sync and a 2.1 s pause, and the
# peak memory of a steady run with every output on (/ALLF /NEW:14 /ZIP /HTML). With
# --callgrind, also the instructions of one first, one steady and one steady /HTML run
# under callgrind per byte of DIR text. Binaries from build/bench unless --bin names a
# folder with vorla, tools/vorla-demo and vorla-floor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/bench work="" runs=3 callgrind=0 sizes=()
while [ $# -gt 0 ]; do
  case "$1" in
    --bin) bin=$2; shift ;;
    --work) work=$2; shift ;;
    --runs) runs=$2; shift ;;
    --callgrind) callgrind=1 ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) sizes+=("$1") ;;
  esac
  shift
done
[ "${#sizes[@]}" -gt 0 ] || sizes=(5 16 40 80 156)
bin=$(cd "$bin" && pwd)
[ -n "$work" ] || work=$(mktemp -d "${TMPDIR:-/var/tmp}/vorla-growth.XXXXXX")
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

elapsed() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }'; }
manifest() {  # the steady floor's manifest of what the run in $1 wrote after marker $2
  (
    cd "$1"
    find c -name '*.BAK' | sed 's/\.BAK$//' | sort | sed 's/^/read /'
    find . -maxdepth 1 -name '*.TXT' -newer "$2" -printf 'listing %P.floor %s\n' | sort
    find . -type f -newer "$2" ! -name '*.TXT' ! -name '*.BAK' ! -name '*.floor' \
      -printf '%P %s\n' | sort | while read -r f s; do
        [ -e "$f.BAK" ] || echo "small $f.floor $s"
      done
  )
}
ir() {  # instructions of a run of VORLA in $1 (switches $2...) under callgrind, every thread
  local tree=$1
  shift
  (cd "$tree" && valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$bin/vorla" "$@" \
     >/dev/null 2>"$work/cg.err")
  grep -E '^(summary|totals):' "$work/cg.out" | head -1 | awk '{ print $2 }'
}

printf '%8s %9s %9s %7s %11s %12s %10s %9s\n' "DIR MB" "VORLA s" "floor s" "ratio" \
  "Ir/B first" "Ir/B steady" "Ir/B HTML" "peak MB"
for dirs in "${sizes[@]}"; do
  tree=$work/t$dirs
  "$bin/tools/vorla-demo" --conferences 8 --dirs "$dirs" --entries 2500 --continuation 40 \
    "$tree" >/dev/null
  printf 'C: %s/c\n' "$tree" >"$tree/VORLA.DRV"
  bytes=$(du -sb "$tree/c" | cut -f1)
  first_ir=-
  if [ "$callgrind" = 1 ]; then
    cp -a "$tree" "$work/cg"
    printf 'C: %s/c\n' "$work/cg" >"$work/cg/VORLA.DRV"
    first_ir=$(awk -v i="$(ir "$work/cg" /ALLF)" -v b="$bytes" 'BEGIN { printf "%.1f", i / b }')
    rm -rf "$work/cg"
  fi
  (cd "$tree" && "$bin/vorla" /ALLF >/dev/null 2>&1)
  sleep 2.1
  touch "$work/marker"
  sleep 0.01
  (cd "$tree" && "$bin/vorla" /ALLF >/dev/null 2>&1)
  manifest "$tree" "$work/marker" >"$work/steady.manifest"
  (cd "$tree" && "$bin/vorla-floor" "$work/steady.manifest")
  best_v="" best_f=""
  for ((i = 0; i < runs; i++)); do
    for kind in $([ $((i % 2)) = 0 ] && echo "vorla floor" || echo "floor vorla"); do
      sleep 2.1
      sync
      start=$EPOCHREALTIME
      if [ "$kind" = vorla ]; then
        (cd "$tree" && "$bin/vorla" /ALLF >/dev/null 2>&1)
        t=$(elapsed "$start")
        [ -z "$best_v" ] || awk -v a="$t" -v b="$best_v" 'BEGIN { exit !(a < b) }' && best_v=$t
      else
        (cd "$tree" && "$bin/vorla-floor" "$work/steady.manifest")
        t=$(elapsed "$start")
        [ -z "$best_f" ] || awk -v a="$t" -v b="$best_f" 'BEGIN { exit !(a < b) }' && best_f=$t
      fi
    done
  done
  (cd "$tree" && /usr/bin/time -f '%M' -o "$work/rss.txt" "$bin/vorla" /ALLF /NEW:14 /ZIP /HTML \
     >/dev/null 2>&1)
  peak=$(awk '/^[0-9]+$/ { printf "%.1f", $1 / 1024 }' "$work/rss.txt")
  steady_ir=- html_ir=-
  if [ "$callgrind" = 1 ]; then
    steady_ir=$(awk -v i="$(ir "$tree" /ALLF)" -v b="$bytes" 'BEGIN { printf "%.1f", i / b }')
    html_ir=$(awk -v i="$(ir "$tree" /ALLF /HTML)" -v b="$bytes" 'BEGIN { printf "%.1f", i / b }')
  fi
  printf '%8s %9s %9s %7s %11s %12s %10s %9s\n' \
    "$(awk -v b="$bytes" 'BEGIN { printf "%.0f", b / 1e6 }')" \
    "$best_v" "$best_f" "$(awk -v a="$best_v" -v b="$best_f" 'BEGIN { printf "%.2f", a / b }')" \
    "$first_ir" "$steady_ir" "$html_ir" "$peak"
  rm -rf "$tree"
done
