#!/usr/bin/env bash
# Every catalogue the tests have (the golden files.json) and the demo board's, in a first
# and a steady run and beside the web pages, passes the schema in docs/; a damaged one is
# refused.
# Usage: catalogue_schema_test.sh VORLA VORLA_DEMO
set -euo pipefail
vorla=$1
demo=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$demo" "$work/board" >/dev/null
(cd "$work/board" && "$vorla" /ALLF /JSON </dev/null >/dev/null)
cp "$work/board/files.json" "$work/first.json"
(cd "$work/board" && "$vorla" /JSON /DUPES </dev/null >/dev/null)
(cd "$work/board" && "$vorla" /HTML /JSON /NEW:7 </dev/null >/dev/null)
python3 "$here/check_catalogue.py" "$here/../golden/catalogue/files.json" "$work/first.json" \
  "$work/board/files.json" "$work/board/HTML/files.json"

# Damaged copies: a size as text, a status the board has no word for, an entry without a date.
python3 - "$here/../golden/catalogue/files.json" "$work" <<'PY'
import json, sys
source, work = sys.argv[1], sys.argv[2]
def damaged(name, change):
    with open(source, encoding="utf-8") as f:
        data = json.load(f)
    change(data["conferences"][0]["directories"][0]["entries"][0])
    with open(f"{work}/{name}.json", "w", encoding="utf-8") as f:
        json.dump(data, f)
damaged("size", lambda e: e.update(size="202574"))
damaged("status", lambda e: e.update(status="missing"))
damaged("date", lambda e: e.pop("date"))
damaged("huge", lambda e: e.update(size=2**60))
PY
python3 "$here/check_catalogue.py" --reject "$work/size.json" "$work/status.json" \
  "$work/date.json" "$work/huge.json"
