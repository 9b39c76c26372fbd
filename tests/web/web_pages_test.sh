#!/usr/bin/env bash
# The web pages in the tools that read them: every golden page and every page of the demo
# board (new.html, search.html and dupes.html included) passes tidy without errors, and
# headless Chromium draws the demo's index and a directory page, whose pixels png_pixels.py
# checks, runs searches given in the address (search_results.py checks what they found), and
# draws the index at a phone's width without sideways scrolling. The screenshots stay in
# OUT_DIR.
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
# An entry whose description the search must show as text, and a name listed twice.
printf '%-12s %8d  %-8s  %s\r\n' QUOTE.ZIP 512 01-02-94 'Say "cheese" & <b>smile</b>' \
  >>"$work/board/c/BBS/MAIN/DIR2"
printf '%-12s %8d  %-8s  %s\r\n' quote.zip 512 01-02-94 'The same, once more' \
  >>"$work/board/c/BBS/MAIN/DIR3"
(cd "$work/board" && "$vorla" /HTML /NEW:7 /JSON /DUPES </dev/null >/dev/null)
grep -q 'NEWTODAY.ZIP' "$work/board/HTML/new.html" || { echo "new.html lacks today's upload"; exit 1; }

status=0
for page in "$here"/../golden/web/*.html "$here"/../golden/catalogue/*.html \
  "$work"/board/HTML/*.html; do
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
browser() {  # options... address
  local profile
  profile=$(mktemp -d "$work/profile.XXXXXX")
  timeout 120 chromium --headless --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --disable-default-apps --disable-extensions \
    --mute-audio --hide-scrollbars "${sandbox[@]}" --user-data-dir="$profile" "$@" \
    2>"$work/chromium.txt" || {
    cat "$work/chromium.txt"
    return 1
  }
}
shot() {  # page-address picture.png [width,height]
  browser --window-size="${3:-820,600}" --screenshot="$2" "$1" >/dev/null
  [ -s "$2" ] || { echo "no screenshot of $1"; cat "$work/chromium.txt"; return 1; }
}
mkdir -p "$out"
shot "file://$work/board/HTML/index.html" "$out/index.png"
shot "file://$work/board/HTML/c0-d1.html" "$out/directory.png"
python3 "$here/png_pixels.py" "$out/index.png" "$out/directory.png"

# The search, from the file system: three queries in the address, the page as the browser
# made it checked against the catalogue of the same run.
search="file://$work/board/HTML/search.html"
browser --dump-dom "$search?q=label+printer" >"$work/label.html"
browser --dump-dom "$search?q=%22cheese%22+%26+%3Cb%3E" >"$work/quote.html"
browser --dump-dom "$search?q=no-such-file-anywhere" >"$work/none.html"
python3 "$here/search_results.py" "$work/board/HTML/files.json" \
  "label printer=$work/label.html" '"cheese" & <b>'="$work/quote.html" \
  "no-such-file-anywhere=$work/none.html"
shot "$search?q=label+printer" "$out/search.png" 1000,520
# Where scripts are off the page says what it needs: drawn here from a copy with its
# scripts taken out and what it shows without them put in.
python3 - "$work/board/HTML/search.html" "$work/board/HTML/search-off.html" <<'PY'
import re, sys
page = open(sys.argv[1], encoding="utf-8").read()
page = re.sub(r"<script.*?</script>\n?", "", page, flags=re.S)
page = page.replace("<noscript>", "").replace("</noscript>", "")
open(sys.argv[2], "w", encoding="utf-8").write(page)
PY
browser --dump-dom "file://$work/board/HTML/search-off.html" | grep -q '<p>This search needs scripts'
shot "file://$work/board/HTML/search-off.html" "$out/search-no-scripts.png" 820,300
rm "$work/board/HTML/search-off.html"

# The index at a phone's width and at a desktop's: nothing wider than the window.
for width in 390 1280; do
  sed 's|</body>|<script>document.body.setAttribute("data-overflow", document.documentElement.scrollWidth - window.innerWidth);</script></body>|' \
    "$work/board/HTML/index.html" >"$work/board/HTML/index-measured.html"
  browser --window-size="$width,900" --dump-dom "file://$work/board/HTML/index-measured.html" \
    >"$work/measured.html"
  grep -q 'data-overflow="0"' "$work/measured.html" || {
    echo "the index scrolls sideways at $width px: $(grep -o 'data-overflow="[^"]*"' "$work/measured.html")"
    exit 1
  }
  rm "$work/board/HTML/index-measured.html"
  shot "file://$work/board/HTML/index.html" "$out/index-$width.png" "$width,1400"
done
