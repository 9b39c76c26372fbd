#!/usr/bin/env bash
# VORLA against its I/O floor, measured side by side on one machine in the same minute.
#
#   bench/run_bench.sh [--quick] [--check] [--bin DIR] [--work DIR] [--keep]
#
# Builds VORLA and the demo generator (Release, in build/bench) unless --bin names a build
# folder that holds them, writes the benchmark tree (8 conferences x 40 directories x 2,500
# entries, 40% continuation lines, about 80 MB of DIR text), and prints, with the core count:
#   first run    every DIR file counted, listed, backed up and rewritten, against the same DIR
#                bytes read twice, the listings' bytes written twice and each DIR file copied
#                and synced once, all by plain copies (cat, cp, dd conv=fsync);
#   steady run   the third run (counts from the statistics files, DIR files maintained),
#                against the DIR bytes read once and the listings' bytes written twice (over
#                the floor's copies of the round before, as VORLA replaces its listings);
#   new + zip    the steady run with /NEW:14 /ZIP, against the steady floor plus the
#                listings compressed by zlib alone at VORLA's level (6), taken in turn;
#   peak memory  maximum resident size of a first run over one 500 MB DIR file;
#   screen       the steady run drawing its status screen on a pseudo-terminal, against
#                standard output sent to a file (both started by script(1)).
# Each time is the median of several runs taken in turn with their floors. --quick uses a
# small tree and one run of each (a check that the benchmark works, not a measurement);
# --check exits 1 when a figure misses its target.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
quick=0 check=0 keep=0 bin="" work=""
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --check) check=1 ;;
    --keep) keep=1 ;;
    --bin) bin=$2; shift ;;
    --work) work=$2; shift ;;
    -h|--help) sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run_bench.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

if [ -z "$bin" ]; then
  bin=$root/build/bench
  echo "Building VORLA (Release) in $bin ..."
  cmake -S "$root" -B "$bin" -DCMAKE_BUILD_TYPE=Release -DVORLA_TESTS=OFF >/dev/null
  cmake --build "$bin" -j "$(nproc)" --target vorla vorla-demo >/dev/null
fi
bin=$(cd "$bin" && pwd)
vorla=$bin/vorla
demo=$bin/tools/vorla-demo
for tool in "$vorla" "$demo"; do
  [ -x "$tool" ] || { echo "run_bench.sh: $tool not built" >&2; exit 2; }
done
for tool in /usr/bin/time script python3; do
  command -v "$tool" >/dev/null || { echo "run_bench.sh: $tool is missing" >&2; exit 2; }
done

# On the disk, not in memory: the syncs of the first run must reach a device.
if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/var/tmp}/vorla-bench.XXXXXX")
else
  mkdir -p "$work"
fi
cleanup() { [ "$keep" = 1 ] || rm -rf "$work"; }
trap cleanup EXIT

if [ "$quick" = 1 ]; then
  tree_size=(--conferences 3 --dirs 4 --entries 400 --continuation 40)
  big_entries=60000      # a DIR file of about 6 MB
  runs=1
  screen_runs=1
else
  tree_size=(--bench)
  big_entries=5250000    # a DIR file of about 500 MB
  runs=5
  screen_runs=9
fi

# ---- helpers ------------------------------------------------------------------------------
# Runs a command and sets $elapsed to the seconds it took (wall clock, three decimals); a
# failing command ends the benchmark.
timed() {
  local start=$EPOCHREALTIME
  "$@" || { echo "run_bench.sh: $* failed" >&2; exit 1; }
  local end=$EPOCHREALTIME
  elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

run_vorla() { (cd "$1" && "$vorla" /ALLF >"$work/stdout.txt" 2>&1); }
run_vorla_new_zip() { (cd "$1" && "$vorla" /ALLF /NEW:14 /ZIP >"$work/stdout.txt" 2>&1); }
# Both screen runs go through script(1), so that only where VORLA's output goes differs.
run_vorla_on_pty() {
  (cd "$1" && TERM=xterm-256color script -qfec "'$vorla' /ALLF" /dev/null >"$work/pty.txt" 2>&1)
}
run_vorla_to_file() {
  (cd "$1" && TERM=xterm-256color \
     script -qfec "'$vorla' /ALLF >'$work/stdout.txt' 2>&1" /dev/null >/dev/null 2>&1)
}

# A fresh copy of the pristine tree, written out before any timing starts. Nothing is
# removed until the measurements are over: the file system skips the inodes of files
# deleted in the last minute when it makes new ones, and a run making its files among
# thousands of those would measure the benchmark's own clearing up.
# The copy's drive map names the copy's own drive C.
fresh_tree() {
  cp -a "$work/pristine" "$1"
  printf 'C: %s/c\n' "$1" >"$1/VORLA.DRV"
  sync
}

# The DIR files of a tree: the files a first run backed up.
dir_files() { find "$work/listed" -name '*.BAK' | sed "s|^$work/listed|$1|; s|\.BAK$||" | sort; }
# The listings a run publishes.
listing_files() { find "$work/listed" -maxdepth 1 -name '*.TXT' | sort; }

# The listings' bytes written twice (body and joined result), by plain copies.
write_listings_twice() {
  local n=0
  for listing in "${listings[@]}"; do
    cp "$listing" "$floor_dir/a$n"
    cp "$listing" "$floor_dir/b$n"
    n=$((n + 1))
  done
}

floor_first() {
  local tree=$1
  mapfile -t dirs < <(dir_files "$tree")
  cat "${dirs[@]}" >/dev/null
  cat "${dirs[@]}" >/dev/null
  write_listings_twice
  for f in "${dirs[@]}"; do dd if="$f" of="$f.floor" conv=fsync bs=1M status=none; done
}

floor_steady() {
  local tree=$1
  mapfile -t dirs < <(dir_files "$tree")
  cat "${dirs[@]}" >/dev/null
  write_listings_twice
}

# The listings of a /NEW:14 /ZIP run, each read and deflated by zlib at the same level in
# the same pieces, with its CRC: the compression alone. Sets $elapsed to the seconds it took,
# the interpreter's start-up left out.
zlib_listings() {
  elapsed=$(python3 - "$@" <<'PY'
import sys, time, zlib
start = time.perf_counter()
for name in sys.argv[1:]:
    z = zlib.compressobj(6, zlib.DEFLATED, -15)
    crc = 0
    with open(name, 'rb') as f:
        while True:
            block = f.read(256 * 1024)
            if not block:
                break
            crc = zlib.crc32(block, crc)
            z.compress(block)
    z.flush()
print('%.3f' % (time.perf_counter() - start))
PY
  ) || { echo "run_bench.sh: the zlib floor failed" >&2; exit 1; }
}

# The floor's copies of the listings go to a new folder for each first run.
clear_floor() { floor_dir=$work/floor$1; mkdir -p "$floor_dir"; sync; }

# ---- the trees ----------------------------------------------------------------------------
echo "Writing the benchmark tree (${tree_size[*]}) in $work ..."
"$demo" "${tree_size[@]}" "$work/pristine" >/dev/null
dir_bytes=$(du -sb "$work/pristine/c" | cut -f1)

# One untimed first run tells which files are DIR files and which listings come out.
fresh_tree "$work/listed"
run_vorla "$work/listed"
mapfile -t listings < <(listing_files)
[ "${#listings[@]}" -gt 0 ] || { echo "run_bench.sh: the run wrote no listing" >&2; exit 1; }
listing_bytes=$(cat "${listings[@]}" | wc -c)

# ---- first run ----------------------------------------------------------------------------
echo "First runs and their floor ($runs each) ..."
first=() first_floor=()
for ((i = 0; i < runs; i++)); do
  fresh_tree "$work/run$i"
  timed run_vorla "$work/run$i"
  first+=("$elapsed")
  [ "$(find "$work/run$i" -name '*.BAK' | wc -l)" = "$(dir_files x | wc -l)" ] ||
    { echo "run_bench.sh: the first run did not back up every DIR file" >&2; exit 1; }
  fresh_tree "$work/copy$i"
  clear_floor "$i"
  timed floor_first "$work/copy$i"
  first_floor+=("$elapsed")
done
run=$work/run$((runs - 1))   # the tree of the steady runs

# ---- steady run ---------------------------------------------------------------------------
echo "Steady runs and their floor ($runs each) ..."
# The second run writes header files newer than the DIR files the first one rewrote (file
# times have two-second steps), so every later run takes its counts from the statistics
# files and is a steady one.
sleep 2.1
run_vorla "$run"
sync
# Like VORLA, which replaces its listings of the run before, the floor copies over its own
# copies of the round before.
clear_floor steady
floor_steady "$run"
steady=() steady_floor=()
for ((i = 0; i < runs; i++)); do
  sync
  timed run_vorla "$run"
  steady+=("$elapsed")
  sync
  timed floor_steady "$run"
  steady_floor+=("$elapsed")
done

# ---- new files and archives ---------------------------------------------------------------
echo "Steady runs with /NEW:14 /ZIP and the compression alone ($runs each) ..."
run_vorla_new_zip "$run"
mapfile -t zipped < <(find "$run" -maxdepth 1 -name '*.TXT' | sort)
[ -f "$run/ALLFILES.ZIP" ] && [ -f "$run/NEWFILES.ZIP" ] ||
  { echo "run_bench.sh: the /ZIP run wrote no archive" >&2; exit 1; }
new_zip=() zlib_floor=()
for ((i = 0; i < runs; i++)); do
  sync
  timed run_vorla_new_zip "$run"
  new_zip+=("$elapsed")
  sync
  zlib_listings "${zipped[@]}"
  zlib_floor+=("$elapsed")
done

# ---- status screen ------------------------------------------------------------------------
echo "Steady runs with the screen on a pseudo-terminal and to a file ($screen_runs each) ..."
to_file=() on_pty=()
# In turn, and every other round the other one first, so that a drift of the machine's
# load weighs on both alike.
for ((i = 0; i < screen_runs; i++)); do
  for kind in $([ $((i % 2)) = 0 ] && echo "file pty" || echo "pty file"); do
    sync
    if [ "$kind" = file ]; then
      timed run_vorla_to_file "$run"
      to_file+=("$elapsed")
    else
      timed run_vorla_on_pty "$run"
      on_pty+=("$elapsed")
    fi
  done
done
grep -q 'V.O.R.L.A.' "$work/pty.txt" || { echo "run_bench.sh: no screen was drawn" >&2; exit 1; }
rm -rf "$work"/run* "$work"/copy* "$work/listed" "$work"/floor*

# ---- peak memory --------------------------------------------------------------------------
echo "A first run over one large DIR file ..."
"$demo" --conferences 1 --dirs 1 --entries "$big_entries" --continuation 40 "$work/big" >/dev/null
big_file=$(find "$work/big" -type f -printf '%s %p\n' | sort -n | tail -1 | cut -d' ' -f2)
big_bytes=$(stat -c %s "$big_file")
(cd "$work/big" && /usr/bin/time -f '%M' -o "$work/rss.txt" "$vorla" /ALLF >/dev/null 2>&1)
rss_kb=$(tail -1 "$work/rss.txt")
rm -rf "$work/big"

# ---- the table ----------------------------------------------------------------------------
first_m=$(median "${first[@]}")
first_floor_m=$(median "${first_floor[@]}")
steady_m=$(median "${steady[@]}")
steady_floor_m=$(median "${steady_floor[@]}")
file_m=$(median "${to_file[@]}")
new_zip_m=$(median "${new_zip[@]}")
zlib_m=$(median "${zlib_floor[@]}")
new_zip_floor_m=$(awk -v a="$steady_floor_m" -v b="$zlib_m" 'BEGIN { printf "%.3f", a + b }')
pty_m=$(median "${on_pty[@]}")

missed=0
row() {  # figure, vorla, floor, ratio, target text, met (1/0)
  local mark=ok
  [ "$6" = 1 ] || { mark=MISSED; missed=1; }
  printf '%-26s %12s %12s %8s %10s  %s\n' "$1" "$2" "$3" "$4" "$5" "$mark"
}
le() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }' && echo 1 || echo 0; }
lt() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }' && echo 1 || echo 0; }

first_r=$(ratio "$first_m" "$first_floor_m")
steady_r=$(ratio "$steady_m" "$steady_floor_m")
new_zip_r=$(ratio "$new_zip_m" "$new_zip_floor_m")
screen_cost=$(awk -v a="$pty_m" -v b="$file_m" 'BEGIN { printf "%+.1f%%", (b > 0 ? (a / b - 1) * 100 : 0) }')
screen_ok=$(awk -v a="$pty_m" -v b="$file_m" 'BEGIN { exit !(a < b * 1.05) }' && echo 1 || echo 0)
rss_mb=$(awk -v k="$rss_kb" 'BEGIN { printf "%.1f MB", k / 1024 }')

echo
echo "VORLA benchmark ($([ "$quick" = 1 ] && echo quick || echo full)), $(nproc) cores," \
     "$(awk -v b="$dir_bytes" 'BEGIN { printf "%.0f", b / 1e6 }') MB of DIR text," \
     "$(awk -v b="$listing_bytes" 'BEGIN { printf "%.0f", b / 1e6 }') MB of listings"
printf '%-26s %12s %12s %8s %10s\n' "figure" "VORLA" "floor" "ratio" "target"
row "first run" "${first_m} s" "${first_floor_m} s" "$first_r" "<= 1.3" "$(le "$first_r" 1.3)"
row "steady run (third)" "${steady_m} s" "${steady_floor_m} s" "$steady_r" "<= 1.3" \
    "$(le "$steady_r" 1.3)"
row "steady /NEW:14 /ZIP" "${new_zip_m} s" "${new_zip_floor_m} s" "$new_zip_r" "<= 1.3" \
    "$(le "$new_zip_r" 1.3)"
row "peak memory, $(awk -v b="$big_bytes" 'BEGIN { printf "%.0f MB", b / 1e6 }') DIR" \
    "$rss_mb" "-" "-" "<= 8 MB" "$(le "$rss_kb" 8192)"
row "status screen (pty/file)" "${pty_m} s" "${file_m} s" "$screen_cost" "< 5%" "$screen_ok"
echo "runs: first ${first[*]} / floor ${first_floor[*]}; steady ${steady[*]} / floor" \
     "${steady_floor[*]}; /NEW:14 /ZIP ${new_zip[*]} / zlib alone ${zlib_floor[*]};" \
     "file ${to_file[*]} / pty ${on_pty[*]}"

if [ "$check" = 1 ] && [ "$missed" = 1 ]; then
  echo "run_bench.sh: a target was missed" >&2
  exit 1
fi
exit 0
