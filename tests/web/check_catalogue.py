#!/usr/bin/env python3
"""Checks catalogues (files.json) against docs/files.schema.json with Debian's
python3-jsonschema: each file must be UTF-8 JSON that the schema accepts. With --reject,
each file must be one the schema refuses (to show that the check bites).
Usage: check_catalogue.py [--reject] FILE..."""
import json
import os
import sys

import jsonschema

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "..", "docs", "files.schema.json"), encoding="utf-8") as f:
    schema = json.load(f)
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)

args = sys.argv[1:]
reject = bool(args) and args[0] == "--reject"
if reject:
    args = args[1:]
if not args:
    raise SystemExit("usage: check_catalogue.py [--reject] FILE...")
failed = False
for path in args:
    with open(path, "rb") as f:
        data = json.loads(f.read().decode("utf-8"))
    errors = sorted(validator.iter_errors(data), key=lambda e: list(e.absolute_path))
    if reject and not errors:
        print(f"FAIL: {path}: the schema accepts a catalogue it should refuse")
        failed = True
    elif not reject and errors:
        for error in errors[:5]:
            where = "/".join(str(p) for p in error.absolute_path)
            print(f"FAIL: {path}: at /{where}: {error.message}")
        failed = True
    else:
        entries = sum(len(d.get("entries", [])) for c in data.get("conferences", [])
                      for d in c.get("directories", []))
        print(f"{path}: {'refused' if reject else 'valid'}, {entries} entries")
sys.exit(1 if failed else 0)
