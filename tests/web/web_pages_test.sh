#!/usr/bin/env bash
# The web pages in the tools that read them: every golden page and every page of the demo
# board (new.html included) passes tidy without errors, and headless Chromium draws the demo's index and a
# directory page, whose pixels png_pixels.py checks. The screenshots stay in OUT_DIR.
# Usage: web_pages_test.sh VORLA VORLA_DEMO OUT_DIR
set -euo pipefail
vorla=$1
demo=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$demo" "$work/board" >/dev/null
# An upload of today, so that new.html has an entry to show.
printf '%-12s %8d  %-8s  %s\r\n' NEWTODAY.ZIP 4096 "$(date +%m-%d-%y)" 'Uploaded <today> & shown' \
  >>"$work/board/c/BBS/MAIN/DIR1"
(cd "$work/board" && "$vorla" /HTML /NEW:7 </dev/null >/dev/null)
grep -q 'NEWTODAY.ZIP' "$work/board/HTML/new.html" || { echo "new.html lacks today's upload"; exit 1; }

status=0
for page in "$here"/../golden/web/*.html "$work"/board/HTML/*.html; do
  if ! tidy -e -q "$page" 2>"$work/tidy.txt"; then
    # tidy exits 1 for warnings, 2 for errors; -e shows only errors.
    if grep -q . "$work/tidy.txt"; then
      echo "tidy finds errors in $page:"
      cat "$work/tidy.txt"
      status=1
    fi
  fi
done
[ "$status" -eq 0 ] || exit 1

# Chromium only reads the local files: no network, no first-run work, its own profile.
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
shot() {  # page.html picture.png
  local profile
  profile=$(mktemp -d "$work/profile.XXXXXX")
  timeout 120 chromium --headless --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --disable-default-apps --disable-extensions \
    --mute-audio --hide-scrollbars "${sandbox[@]}" --user-data-dir="$profile" \
    --window-size=820,600 --screenshot="$2" "file://$1" >"$work/chromium.txt" 2>&1 || {
    cat "$work/chromium.txt"
    return 1
  }
  [ -s "$2" ] || { echo "no screenshot of $1"; cat "$work/chromium.txt"; return 1; }
}
mkdir -p "$out"
shot "$work/board/HTML/index.html" "$out/index.png"
shot "$work/board/HTML/c0-d1.html" "$out/directory.png"
python3 "$here/png_pixels.py" "$out/index.png" "$out/directory.png"
