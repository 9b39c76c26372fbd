#!/usr/bin/env python3
"""Checks what search.html found, from the page as headless Chromium left it (--dump-dom):
the entries whose name or description holds every word of the query, any case, in the
board's order (that of files.json), each shown as text with its directory's link, and the
count above them.
Usage: search_results.py FILES.json QUERY=DUMP.html..."""
import html.parser
import json
import sys


class Results(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.found, self.markup = [], "", []
        self._in_body = self._in_found = False
        self._cell = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "tbody":
            self._in_body = True
        elif self._in_body and tag == "tr":
            self.rows.append([])
        elif self._in_body and tag == "td":
            self._cell = ""
        elif self._in_body and tag == "a":
            self.rows[-1].append(("link", attrs.get("href")))
        elif self._in_body:
            self.markup.append(tag)  # nothing of an entry may become markup
        if attrs.get("id") == "found":
            self._in_found = True

    def handle_endtag(self, tag):
        if tag == "tbody":
            self._in_body = False
        elif tag == "td" and self._cell is not None:
            self.rows[-1].append(self._cell)
            self._cell = None
        elif tag == "p":
            self._in_found = False

    def handle_data(self, data):
        if self._cell is not None:
            self._cell += data
        if self._in_found:
            self.found += data


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


with open(sys.argv[1], encoding="utf-8") as f:
    catalogue = json.load(f)
entries = []
for conference in catalogue["conferences"]:
    for directory in conference["directories"]:
        page = "c%d-d%d.html" % (conference["number"], directory["number"])
        for entry in directory.get("entries", []):
            entries.append((entry, page))

for argument in sys.argv[2:]:
    query, path = argument.rsplit("=", 1)
    with open(path, encoding="utf-8") as f:
        page = Results()
        page.feed(f.read())
    words = query.lower().split()
    expected = [(e, p) for e, p in entries
                if all(w in (e["name"] + " " + " ".join(e["description"])).lower() for w in words)]
    names = [row[0] for row in page.rows]
    if names != [e["name"] for e, _ in expected]:
        fail(f"{query!r}: found {names}, expected {[e['name'] for e, _ in expected]}")
    for row, (entry, link) in zip(page.rows, expected):
        if ("link", link) not in row or " ".join(entry["description"]) not in row:
            fail(f"{query!r}: row {row} does not show {entry['name']} of {link}")
    if page.markup:
        fail(f"{query!r}: the results hold markup: {page.markup}")
    count = len(expected)
    want = "No entry matches." if count == 0 else "1 entry matches." if count == 1 else \
        f"{count} entries match."
    if page.found.strip() != want:
        fail(f"{query!r}: says {page.found.strip()!r}, expected {want!r}")
    print(f"{query!r}: {count} entries, as expected")
