#!/usr/bin/env bash
# The manual pages (man/*.1.in, or the pages given, plain or gzipped): groff finds nothing to
# warn about, and every DOS path keeps its backslashes. A backslash written bare in the
# source is an escape that swallows it ("C:\BBS"), and one left out joins a placeholder to
# the file name ("listing folderALLFILES.VRL"); both are looked for in the source and in
# the page as man renders it. Exit 1 names each fault.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ $# -gt 0 ] || set -- man/*.1.in
faults=0
fault() {
  echo "man pages: $*" >&2
  faults=$((faults + 1))
}
for page in "$@"; do
  name=$(basename "$page")
  # The install-time names (@VORLA_DOCDIR@ and the like) as any path; CNAMES.@@@ stays.
  source=$(zcat -f "$page" | sed -E 's/@[A-Z_]+@/\/usr/g')
  warnings=$(groff -ww -z -man <<<"$source" 2>&1)
  [ -z "$warnings" ] || fault "groff warns on $name: $warnings"
  bare=$(grep -nE '(^|[^\\])(\\\\)*\\[A-Z]' <<<"$source" | grep -v '^[0-9]*:\.\\"' || true)
  [ -z "$bare" ] || fault "$name: a bare backslash before a capital (write \\(rs): $bare"
  # Wide lines and no hyphenation, so that no path is split.
  text=$(groff -man -Tutf8 -rLL=400n -rHY=0 -P-cbou <<<"$source" 2>/dev/null)
  drive=$(grep -oE '(^|[^A-Za-z0-9/\\])[A-Z]:[A-Za-z0-9_$]+' <<<"$text" || true)
  [ -z "$drive" ] || fault "$name: a drive without its backslash: $drive"
  joined=$(grep -oE '[a-z][A-Z]{2,}[A-Z0-9_$@]*\.[A-Z0-9@$]{1,3}' <<<"$text" || true)
  [ -z "$joined" ] || fault "$name: a folder joined to a file name: $joined"
done
[ "$faults" -eq 0 ] || exit 1
echo "man pages: $# checked"
