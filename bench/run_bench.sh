#!/usr/bin/env bash
# VORLA against the I/O floor of the same work, measured side by side on one machine in the
# same minute.
#
#   bench/run_bench.sh [--quick] [--check] [--bin DIR] [--work DIR] [--keep] [--runs N]
#
# Builds VORLA, the demo generator and the floor (Release, in build/bench) unless --bin
# names a build folder that holds them, writes the benchmark tree (8 conferences x 40
# directories x 2,500 entries, 40% continuation lines, about 77 MB of DIR text, every
# directory's byte sum within the statistics record's 32 bits) and prints, with the core
# count:
#   first run    every DIR file counted, listed, backed up and rewritten, against the floor:
#                every DIR file read once, its backup written (not synced) and its
#                maintained form written durably (write, fsync, rename, one fsync per
#                folder), every listing written once in place over a kept file, and the
#                small files (header files, menus, bulletin, statistics, log);
#   steady run   a run with the counts from the statistics files and the DIR files
#                maintained, against every DIR file read once, every listing written once
#                in place over a kept file, and the small files;
#   new + zip    a steady run with /NEW:14 /ZIP, against the steady floor with every listing
#                of the run written once and also read and deflated by zlib at VORLA's
#                level into its own file (the compression alone, on one core);
#   zip extra    what /ZIP adds to a steady /NEW:14 run, against `pigz -6 -p <cores>` of
#                the same listings (pigz optional: the row is left out without it);
#   /HTML        a steady run with /HTML (its pages written), against the steady run;
#   peak memory  the larger maximum resident size of a run with every output on (/ALLF
#                /NEW:14 /ZIP /HTML) over the benchmark tree and over a single 500 MB DIR
#                file;
#   screen       the steady run drawing its status screen on a pseudo-terminal, against
#                standard output sent to a file (both started by script(1)), by the wall
#                clock and by VORLA's processor time.
# The floor is bench/floor.cc: one process of plain system calls, like VORLA one process,
# so no process start-up but each one's own is timed. Each timed run starts after a sync
# and more than 2 s after the previous one (file times step by two seconds), in fresh
# files; VORLA and its floor take turns, each leading every other round, and each figure
# is the minimum of --runs rounds (5 unless told). --quick uses a small tree, one round
# and no pauses (a check that the benchmark works, not a measurement); --check exits 1
# when a figure misses its target.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
quick=0 check=0 keep=0 bin="" work="" runs=5
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --check) check=1 ;;
    --keep) keep=1 ;;
    --bin) bin=$2; shift ;;
    --work) work=$2; shift ;;
    --runs) runs=$2; shift ;;
    -h|--help) sed -n '2,35p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run_bench.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

if [ -z "$bin" ]; then
  bin=$root/build/bench
  echo "Building VORLA (Release) in $bin ..."
  cmake -S "$root" -B "$bin" -DCMAKE_BUILD_TYPE=Release -DVORLA_TESTS=OFF >/dev/null
  cmake --build "$bin" -j "$(nproc)" --target vorla vorla-demo vorla-floor >/dev/null
fi
bin=$(cd "$bin" && pwd)
vorla=$bin/vorla
demo=$bin/tools/vorla-demo
floor=$bin/vorla-floor
for tool in "$vorla" "$demo" "$floor"; do
  [ -x "$tool" ] || { echo "run_bench.sh: $tool not built" >&2; exit 2; }
done
for tool in /usr/bin/time script; do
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
  pause=0
else
  tree_size=(--bench)
  big_entries=5250000    # a DIR file of about 500 MB
  screen_runs=$((runs * 2 - 1))
  pause=2.1
fi

# ---- helpers ------------------------------------------------------------------------------
# Every timed run starts after a sync, more than 2 s after the previous one ended.
settle() {
  [ "$pause" = 0 ] || sleep "$pause"
  sync
}
# Runs a command and sets $elapsed to the seconds it took (wall clock, three decimals); a
# failing command ends the benchmark.
timed() {
  settle
  local start=$EPOCHREALTIME
  "$@" || { echo "run_bench.sh: $* failed" >&2; exit 1; }
  local end=$EPOCHREALTIME
  elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
}
minimum() { printf '%s\n' "$@" | sort -g | head -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

run_vorla() { (cd "$1" && "$vorla" /ALLF >"$work/stdout.txt" 2>&1); }
run_vorla_new_zip() { (cd "$1" && "$vorla" /ALLF /NEW:14 /ZIP >"$work/stdout.txt" 2>&1); }
run_vorla_new() { (cd "$1" && "$vorla" /ALLF /NEW:14 >"$work/stdout.txt" 2>&1); }
run_vorla_html() { (cd "$1" && "$vorla" /ALLF /HTML >"$work/stdout.txt" 2>&1); }
every_output=(/ALLF /NEW:14 /ZIP /HTML)
# pigz of every listing that the /ZIP run archives, on every core, at VORLA's level.
run_pigz() {
  local zip
  for zip in "$1"/*.ZIP; do
    pigz -6 -p "$(nproc)" -c "${zip%.ZIP}.TXT" >"$work/pigz.out" || return 1
  done
}
have_pigz=0
command -v pigz >/dev/null && have_pigz=1
run_floor() { (cd "$1" && "$floor" "$2"); }
# Both screen runs go through script(1), so that only where VORLA's output goes differs.
# Each also notes VORLA's processor time (user + system, milliseconds, from bash's time) in
# $work/cpu.txt: the screen's cost is work of the processor, which the disk's delays do not
# blur as they blur the wall clock.
cpu_timed() {
  printf "TIMEFORMAT='%%3U %%3S'; { time '%s' /ALLF %s; } 2>'%s'" "$vorla" "$1" "$work/cpu.txt"
}
run_vorla_on_pty() {
  (cd "$1" && TERM=xterm-256color script -qfec "bash -c \"$(cpu_timed '')\"" /dev/null \
     >"$work/pty.txt" 2>&1)
}
run_vorla_to_file() {
  (cd "$1" && TERM=xterm-256color \
     script -qfec "bash -c \"$(cpu_timed ">'$work/stdout.txt'")\"" /dev/null >/dev/null 2>&1)
}
cpu_ms() { awk '{ printf "%d", ($1 + $2) * 1000 }' "$work/cpu.txt"; }

# A fresh copy of the pristine tree, written out before its timed run. Nothing is removed
# until the measurements are over: the file system skips the inodes of files deleted in the
# last minute when it makes new ones, and a run making its files among thousands of those
# would measure the benchmark's own clearing up. The copy's drive map names its own drive C.
fresh_tree() {
  cp -a "$work/pristine" "$1"
  printf 'C: %s/c\n' "$1" >"$1/VORLA.DRV"
}

# The floor's manifest of a run (see bench/floor.cc): what the run in tree $1 wrote after
# the file $2 was touched. DIR files are those with a backup; listings are the .TXT files of
# the run folder; everything else written is a small file. $3 is "first" or "steady"; a
# steady floor reads the DIR files and writes its own copies of the outputs beside them.
write_manifest() {
  local tree=$1 marker=$2 kind=$3 suffix=""
  [ "$kind" = steady ] && suffix=.floor
  (
    cd "$tree"
    find c -name '*.BAK' | sed 's/\.BAK$//' | sort | while read -r d; do
      if [ "$kind" = first ]; then echo "dir $d"; else echo "read $d"; fi
    done
    find . -maxdepth 1 -name '*.TXT' -newer "$marker" -printf '%P %s\n' | sort |
      while read -r f s; do echo "listing $f$suffix $s"; done
    find . -type f -newer "$marker" ! -name '*.TXT' ! -name '*.BAK' ! -name '*.floor' \
        ! -name 'stdout.txt' -printf '%P %s\n' | sort |
      while read -r f s; do
        [ -e "$f.BAK" ] || echo "small $f$suffix $s"
      done
  )
}

# ---- the trees ----------------------------------------------------------------------------
echo "Writing the benchmark tree (${tree_size[*]}) in $work ..."
"$demo" "${tree_size[@]}" "$work/pristine" >/dev/null
dir_bytes=$(du -sb "$work/pristine/c" | cut -f1)

# Two untimed runs tell what a first and a steady run write: the floors' manifests.
fresh_tree "$work/listed"
touch "$work/before-first"
sleep 0.01
(cd "$work/listed" && /usr/bin/time -f '%M' -o "$work/rss-tree.txt" "$vorla" /ALLF >/dev/null 2>&1)
mkdir -p "$work/listed/HTML"
write_manifest "$work/listed" "$work/before-first" first >"$work/first.manifest"
grep -q '^dir ' "$work/first.manifest" || { echo "run_bench.sh: no DIR file rewritten" >&2; exit 1; }
grep -q '^listing ' "$work/first.manifest" || { echo "run_bench.sh: no listing" >&2; exit 1; }
listing_bytes=$(awk '$1 == "listing" { s += $3 } END { print s }' "$work/first.manifest")
# The second run writes header files newer than the DIR files the first one rewrote (file
# times have two-second steps), so every later run takes its counts from the statistics
# files and is a steady one.
sleep 2.1
touch "$work/before-steady"
sleep 0.01
run_vorla "$work/listed"
write_manifest "$work/listed" "$work/before-steady" steady >"$work/steady.manifest"

# ---- first run ----------------------------------------------------------------------------
echo "First runs and their floor ($runs rounds) ..."
first=() first_floor=()
for ((i = 0; i < runs; i++)); do
  fresh_tree "$work/run$i"
  fresh_tree "$work/copy$i"
  for kind in $([ $((i % 2)) = 0 ] && echo "vorla floor" || echo "floor vorla"); do
    if [ "$kind" = vorla ]; then
      timed run_vorla "$work/run$i"
      first+=("$elapsed")
    else
      timed run_floor "$work/copy$i" "$work/first.manifest"
      first_floor+=("$elapsed")
    fi
  done
  [ "$(find "$work/run$i" -name '*.BAK' | wc -l)" = "$(grep -c '^dir ' "$work/first.manifest")" ] ||
    { echo "run_bench.sh: the first run did not back up every DIR file" >&2; exit 1; }
done
run=$work/run$((runs - 1))   # the tree of the steady runs

# ---- steady run ---------------------------------------------------------------------------
echo "Steady runs and their floor ($runs rounds) ..."
# A second run makes the tree steady; the floor works in the same tree, beside VORLA's
# files, and replaces its own copies of the outputs, as VORLA replaces its own.
sleep 2.1
run_vorla "$run"
run_floor "$run" "$work/steady.manifest"
steady=() steady_floor=()
for ((i = 0; i < runs; i++)); do
  for kind in $([ $((i % 2)) = 0 ] && echo "vorla floor" || echo "floor vorla"); do
    if [ "$kind" = vorla ]; then
      timed run_vorla "$run"
      steady+=("$elapsed")
    else
      timed run_floor "$run" "$work/steady.manifest"
      steady_floor+=("$elapsed")
    fi
  done
done

# ---- new files and archives ---------------------------------------------------------------
echo "Steady runs with /NEW:14 /ZIP and their floor ($runs rounds) ..."
# An untimed run tells what the words add: NEWFILES.TXT and an archive per listing, whose
# floor deflates the listing ("zip" in the manifest) instead of writing the archive's bytes.
sleep 2.1
touch "$work/before-new-zip"
sleep 0.01
run_vorla_new_zip "$run"
[ -f "$run/ALLFILES.ZIP" ] && [ -f "$run/NEWFILES.ZIP" ] ||
  { echo "run_bench.sh: the /ZIP run wrote no archive" >&2; exit 1; }
write_manifest "$run" "$work/before-new-zip" steady |
  sed -E 's/^small (.*)\.ZIP\.floor [0-9]+$/zip \1.TXT/' >"$work/new-zip.manifest"
grep -q '^zip NEWFILES.TXT$' "$work/new-zip.manifest" ||
  { echo "run_bench.sh: no archive in the /ZIP floor" >&2; exit 1; }
run_floor "$run" "$work/new-zip.manifest"
new_zip=() new_zip_floor=() new_only=() pigz_runs=()
for ((i = 0; i < runs; i++)); do
  for kind in $([ $((i % 2)) = 0 ] && echo "vorla floor new pigz" || echo "pigz new floor vorla"); do
    case $kind in
      vorla) timed run_vorla_new_zip "$run"; new_zip+=("$elapsed") ;;
      floor) timed run_floor "$run" "$work/new-zip.manifest"; new_zip_floor+=("$elapsed") ;;
      new) timed run_vorla_new "$run"; new_only+=("$elapsed") ;;
      pigz) [ "$have_pigz" = 0 ] || { timed run_pigz "$run"; pigz_runs+=("$elapsed"); } ;;
    esac
  done
done

# ---- web pages ----------------------------------------------------------------------------
echo "Steady runs with /HTML and without ($runs rounds) ..."
html=() html_steady=()
run_vorla_html "$run"   # the pages' first versions, which later runs write over
for ((i = 0; i < runs; i++)); do
  for kind in $([ $((i % 2)) = 0 ] && echo "html steady" || echo "steady html"); do
    if [ "$kind" = html ]; then
      timed run_vorla_html "$run"
      html+=("$elapsed")
    else
      timed run_vorla "$run"
      html_steady+=("$elapsed")
    fi
  done
done

# ---- status screen ------------------------------------------------------------------------
echo "Steady runs with the screen on a pseudo-terminal and to a file ($screen_runs each) ..."
to_file=() on_pty=() cpu_file=() cpu_pty=()
for ((i = 0; i < screen_runs; i++)); do
  for kind in $([ $((i % 2)) = 0 ] && echo "file pty" || echo "pty file"); do
    if [ "$kind" = file ]; then
      timed run_vorla_to_file "$run"
      to_file+=("$elapsed")
      cpu_file+=("$(cpu_ms)")
    else
      timed run_vorla_on_pty "$run"
      on_pty+=("$elapsed")
      cpu_pty+=("$(cpu_ms)")
    fi
  done
done
grep -q 'V.O.R.L.A.' "$work/pty.txt" || { echo "run_bench.sh: no screen was drawn" >&2; exit 1; }
# The peak with every output on, over the steady benchmark tree.
(cd "$run" && /usr/bin/time -f '%M' -o "$work/rss-tree.txt" "$vorla" "${every_output[@]}" \
   >/dev/null 2>&1)
rm -rf "$work"/run* "$work"/copy* "$work/listed"

# ---- peak memory --------------------------------------------------------------------------
echo "A first run over one large DIR file ..."
"$demo" --conferences 1 --dirs 1 --entries "$big_entries" --continuation 40 "$work/big" >/dev/null
big_file=$(find "$work/big" -type f -printf '%s %p\n' | sort -n | tail -1 | cut -d' ' -f2)
big_bytes=$(stat -c %s "$big_file")
mkdir -p "$work/big/HTML"
(cd "$work/big" && /usr/bin/time -f '%M' -o "$work/rss-big.txt" "$vorla" "${every_output[@]}" \
   >/dev/null 2>&1)
rss_kb=$(cat "$work/rss-tree.txt" "$work/rss-big.txt" | grep -E '^[0-9]+$' | sort -n | tail -1)
rm -rf "$work/big"

# ---- the table ----------------------------------------------------------------------------
first_m=$(minimum "${first[@]}")
first_floor_m=$(minimum "${first_floor[@]}")
steady_m=$(minimum "${steady[@]}")
steady_floor_m=$(minimum "${steady_floor[@]}")
file_m=$(minimum "${to_file[@]}")
pty_m=$(minimum "${on_pty[@]}")
cpu_file_m=$(minimum "${cpu_file[@]}")
cpu_pty_m=$(minimum "${cpu_pty[@]}")
new_zip_m=$(minimum "${new_zip[@]}")
new_zip_floor_m=$(minimum "${new_zip_floor[@]}")
new_only_m=$(minimum "${new_only[@]}")
zip_extra=$(awk -v a="$new_zip_m" -v b="$new_only_m" 'BEGIN { printf "%.3f", a - b }')
html_m=$(minimum "${html[@]}")
html_steady_m=$(minimum "${html_steady[@]}")

missed=0
row() {  # figure, vorla, floor, ratio, target text, met (1/0)
  local mark=ok
  [ "$6" = 1 ] || { mark=MISSED; missed=1; }
  printf '%-28s %10s %10s %8s %10s  %s\n' "$1" "$2" "$3" "$4" "$5" "$mark"
}
le() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }' && echo 1 || echo 0; }

first_r=$(ratio "$first_m" "$first_floor_m")
html_r=$(ratio "$html_m" "$html_steady_m")
steady_r=$(ratio "$steady_m" "$steady_floor_m")
new_zip_r=$(ratio "$new_zip_m" "$new_zip_floor_m")
screen_cost=$(awk -v a="$pty_m" -v b="$file_m" 'BEGIN { printf "%+.1f%%", (b > 0 ? (a / b - 1) * 100 : 0) }')
screen_ok=$(awk -v a="$pty_m" -v b="$file_m" 'BEGIN { exit !(a < b * 1.02) }' && echo 1 || echo 0)
cpu_cost=$(awk -v a="$cpu_pty_m" -v b="$cpu_file_m" 'BEGIN { printf "%+.1f%%", (b > 0 ? (a / b - 1) * 100 : 0) }')
rss_mb=$(awk -v k="$rss_kb" 'BEGIN { printf "%.1f MB", k / 1024 }')

echo
echo "VORLA benchmark ($([ "$quick" = 1 ] && echo quick || echo full)), $(nproc) cores," \
     "$(awk -v b="$dir_bytes" 'BEGIN { printf "%.0f", b / 1e6 }') MB of DIR text," \
     "$(awk -v b="$listing_bytes" 'BEGIN { printf "%.0f", b / 1e6 }') MB of listings," \
     "minimum of $runs rounds"
printf '%-28s %10s %10s %8s %10s\n' "figure" "VORLA" "floor" "ratio" "target"
row "first run" "${first_m} s" "${first_floor_m} s" "$first_r" "<= 1.2" "$(le "$first_r" 1.2)"
row "steady run" "${steady_m} s" "${steady_floor_m} s" "$steady_r" "<= 2.0" "$(le "$steady_r" 2.0)"
row "steady /NEW:14 /ZIP" "${new_zip_m} s" "${new_zip_floor_m} s" "$new_zip_r" "<= 1.2" \
    "$(le "$new_zip_r" 1.2)"
if [ "$have_pigz" = 1 ]; then
  pigz_m=$(minimum "${pigz_runs[@]}")
  zip_r=$(ratio "$zip_extra" "$pigz_m")
  row "/ZIP extra (pigz -p $(nproc))" "${zip_extra} s" "${pigz_m} s" "$zip_r" "<= 1.0" \
      "$(le "$zip_r" 1.0)"
fi
row "steady /HTML (vs steady)" "${html_m} s" "${html_steady_m} s" "$html_r" "<= 2.0" \
    "$(le "$html_r" 2.0)"
row "peak memory, every output" "$rss_mb" "-" "-" "<= 8 MB" "$(le "$rss_kb" 8192)"
echo "  (tree and one $(awk -v b="$big_bytes" 'BEGIN { printf "%.0f MB", b / 1e6 }') DIR file," \
     "${every_output[*]})"
row "status screen (pty/file)" "${pty_m} s" "${file_m} s" "$screen_cost" "< 2%" "$screen_ok"
printf '%-28s %10s %10s %8s\n' "  processor time (pty/file)" "${cpu_pty_m} ms" "${cpu_file_m} ms" \
       "$cpu_cost"
echo "runs: first ${first[*]} / floor ${first_floor[*]}; steady ${steady[*]} / floor" \
     "${steady_floor[*]}; /NEW:14 /ZIP ${new_zip[*]} / floor ${new_zip_floor[*]};" \
     "/NEW:14 ${new_only[*]}; pigz ${pigz_runs[*]:-none}; /HTML ${html[*]} / steady" \
     "${html_steady[*]};" \
     "file ${to_file[*]} / pty ${on_pty[*]}; processor ms file ${cpu_file[*]} / pty ${cpu_pty[*]}"

if [ "$check" = 1 ] && [ "$missed" = 1 ]; then
  echo "run_bench.sh: a target was missed" >&2
  exit 1
fi
exit 0
