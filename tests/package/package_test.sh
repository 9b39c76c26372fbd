#!/usr/bin/env bash
# The Debian package as a sysop gets it: built by scripts/package.sh, listed, checked by
# lintian, unpacked into a temporary root and used from there (versions, a demo run, the
# manual pages, the example configuration, the systemd units, the bash completion), then
# installed, removed and purged in a dpkg database of its own. Exit 1 on the first fault.
set -euo pipefail
cd "$(dirname "$0")/../.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "package test: $*" >&2
  exit 1
}

deb=$(bash scripts/package.sh)
[ -f "$deb" ] || fail "scripts/package.sh made no package"

# ---- Contents and control fields ----------------------------------------------------------
dpkg-deb -c "$deb" >"$tmp/contents"
expected=(
  ./usr/bin/vorla ./usr/bin/vorlacfg ./usr/bin/vorla-demo
  ./usr/share/man/man1/vorla.1.gz ./usr/share/man/man1/vorlacfg.1.gz
  ./usr/share/man/man1/vorla-demo.1.gz
  ./usr/share/bash-completion/completions/vorla ./usr/share/bash-completion/completions/vorlacfg
  ./usr/share/bash-completion/completions/vorla-demo
  ./usr/share/doc/vorla/copyright ./usr/share/doc/vorla/changelog.gz
  ./usr/share/doc/vorla/files.schema.json
  ./usr/share/doc/vorla/examples/vorla.txt ./usr/share/doc/vorla/examples/VORLA.DRV
  ./usr/share/doc/vorla/examples/vorla@.service ./usr/share/doc/vorla/examples/vorla@.timer
  ./usr/share/doc/vorla/examples/vorla.cron
)
for path in "${expected[@]}"; do
  grep -q " $path\$" "$tmp/contents" || fail "$path is not in the package"
done
if awk '{print $2}' "$tmp/contents" | grep -v '^root/root$' >/dev/null; then
  fail "files not owned by root: $(awk '$2 != "root/root"' "$tmp/contents")"
fi
depends=$(dpkg-deb -f "$deb" Depends)
case $depends in
  *libc6*libstdc++6*) ;;
  *) fail "Depends ($depends) does not come from the binaries' libraries" ;;
esac

# ---- lintian: no error ---------------------------------------------------------------------
lintian --allow-root --fail-on error "$deb" >"$tmp/lintian" 2>&1 || {
  cat "$tmp/lintian" >&2
  fail "lintian reports errors"
}
cat "$tmp/lintian"

# ---- The unpacked package ------------------------------------------------------------------
root=$tmp/root
dpkg-deb -x "$deb" "$root"
bin=$root/usr/bin
version=$(dpkg-deb -f "$deb" Version)
[ "$("$bin/vorla" --version)" = "VORLA v:$version" ] ||
  fail "vorla --version prints '$("$bin/vorla" --version)', the package is $version"
[ "$("$bin/vorlacfg" --version)" = "vorlacfg $version" ] || fail "vorlacfg --version differs"
[ "$("$bin/vorla-demo" --version)" = "vorla-demo $version" ] || fail "vorla-demo --version differs"

# A demo run with the installed programs only.
"$bin/vorla-demo" "$tmp/demo" >/dev/null
(
  cd "$tmp/demo"
  "$bin/vorlacfg" check /ALLF >check.txt || fail "vorlacfg check on the demo board: $(tail -5 check.txt)"
  status=0
  "$bin/vorla" /ALLF >run.txt 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "vorla /ALLF on the demo board ended with $status: $(cat run.txt)"
  [ -s ALLFILES.TXT ] || fail "the demo run wrote no ALLFILES.TXT"
  grep -q "VORLA v:$version" ALLFILES.TXT || fail "ALLFILES.TXT does not carry the banner"
)

# The example configuration text makes a record that reads back as the same text.
"$bin/vorlacfg" make "$root/usr/share/doc/vorla/examples/vorla.txt" -o "$tmp/EXAMPLE.CNF"
"$bin/vorlacfg" show "$tmp/EXAMPLE.CNF" >/dev/null

# Manual pages: man renders each, groff finds nothing to warn about.
for page in vorla vorlacfg vorla-demo; do
  file=$root/usr/share/man/man1/$page.1.gz
  warnings=$(zcat "$file" | groff -ww -z -man 2>&1)
  [ -z "$warnings" ] || fail "groff warns on $page.1: $warnings"
  rendered=$(MANWIDTH=80 man -l "$file" 2>"$tmp/man.err")
  [ ! -s "$tmp/man.err" ] || fail "man -l $page.1: $(cat "$tmp/man.err")"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" ENVIRONMENT EXAMPLES; do
    grep -q "^$section" <<<"$rendered" || fail "$page.1 has no $section section"
  done
done
zcat "$root/usr/share/man/man1/vorla.1.gz" | grep -q NO_COLOR || fail "vorla.1 does not name NO_COLOR"

# systemd accepts the units (any message counts: verify warns and still exits 0). The
# service names the packaged binary; to verify it here it runs the unpacked one.
examples=$root/usr/share/doc/vorla/examples
grep -qx 'ExecStart=/usr/bin/vorla' "$examples/vorla@.service" ||
  fail "vorla@.service does not start /usr/bin/vorla"
mkdir "$tmp/units"
sed "s|^ExecStart=/usr/bin/|ExecStart=$bin/|" "$examples/vorla@.service" >"$tmp/units/vorla@.service"
cp "$examples/vorla@.timer" "$tmp/units/"
instance=$(systemd-escape --path /srv/bbs)
verify=$(MANPATH=$root/usr/share/man systemd-analyze verify \
  "$tmp/units/vorla@$instance.service" "$tmp/units/vorla@$instance.timer" 2>&1) ||
  fail "systemd-analyze verify: $verify"
[ -z "$verify" ] || fail "systemd-analyze verify: $verify"

# The service's user and capabilities on a board that belongs to another user: every DIR
# file is put into its maintained form and keeps its owner. Needs root to take the two ids.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1; then
  caps=$(sed -n 's/^AmbientCapabilities=//p' "$examples/vorla@.service" | tr 'A-Z ' 'a-z\n' |
    sed 's/^cap_/+/' | paste -sd, -)
  umask_value=$(sed -n 's/^UMask=//p' "$examples/vorla@.service")
  board_id=64001 service_id=64002
  mkdir -m 755 "$tmp/owned"
  "$bin/vorla-demo" "$tmp/owned/board" >/dev/null
  chown -R "$board_id:$board_id" "$tmp/owned/board"
  chmod -R g+rwX "$tmp/owned/board"
  chmod 755 "$tmp" "$root" "$root/usr" "$bin"
  (
    cd "$tmp/owned/board"
    umask "$umask_value"
    setpriv --reuid="$service_id" --regid="$service_id" --groups="$board_id" \
      --inh-caps="$caps" --ambient-caps="$caps" --bounding-set="-all,$caps" \
      "$bin/vorla" /ALLF >run.txt 2>&1 || fail "the service's run ended with $?: $(cat run.txt)"
  )
  board=$tmp/owned/board/c/BBS/MAIN
  ! grep -q "Not Rewritten" "$tmp/owned/board/VORLA.LOG" ||
    fail "the service's run left DIR files: $(grep -a 'Not Rewritten' "$tmp/owned/board/VORLA.LOG")"
  head -c 1 "$board/DIR1" | grep -q '%' || fail "the service's run did not maintain DIR1"
  [ "$(stat -c %u:%g "$board/DIR1" "$board/DIR1.BAK" "$board/VORLA/DIR1.VRL" | sort -u)" = \
    "$board_id:$board_id" ] || fail "owners after the service's run: $(stat -c '%n %u:%g' "$board"/DIR1*)"
else
  echo "package test: not root, the service's capabilities are not tried"
fi

# The cron.d line: crontab accepts the file's syntax, and the job's command mails only a
# stopped run's status and messages.
grep -qE '^[0-9]+ +[0-9]+ +\* +\* +\* +[a-z_][a-z0-9_-]* +cd /srv/bbs && ' "$examples/vorla.cron" ||
  fail "vorla.cron has no nightly line"
job=$(grep -E '^[0-9]' "$examples/vorla.cron" | sed -E 's/^([^ ]+ +){6}//')
job=${job//\/usr\/bin\/vorla/$bin\/vorla}
run_job() { sh -c "${job//\/srv\/bbs/$1}"; }  # folder: what cron would mail
mkdir "$tmp/empty"
mail=$(run_job "$tmp/empty")
case $mail in
  *"exit status 1:"*"Unable to Find VORLA.CNF"*) ;;
  *) fail "the cron job on a folder without configuration printed: $mail" ;;
esac
mail=$(run_job "$tmp/demo")
[ -z "$mail" ] || fail "the cron job printed something for a run that finished: $mail"

# Bash completion, through bash-completion's own loader.
if [ -f /usr/share/bash-completion/bash_completion ]; then
  complete_line() {  # program, words...: prints the completions of the last word
    bash --norc -c '
      source /usr/share/bash-completion/bash_completion
      source "$1"; shift
      COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
      spec=$(complete -p "$1"); fn=${spec##*-F }; fn=${fn%% *}
      "$fn" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
      printf "%s\n" "${COMPREPLY[@]}"' bash "$root/usr/share/bash-completion/completions/$1" "$@"
  }
  [ "$(complete_line vorla /A)" = "/ALLF" ] || fail "bash completion of 'vorla /A'"
  [ "$(complete_line vorlacfg ch)" = "check" ] || fail "bash completion of 'vorlacfg ch'"
  [ "$(complete_line vorlacfg check /M)" = "" ] || fail "bash completion of 'vorlacfg check /M'"
  [ "$(complete_line vorla-demo --be)" = "--bench" ] || fail "bash completion of 'vorla-demo --be'"
fi

# ---- Install, remove, purge: in a dpkg database of its own ---------------------------------
db=$tmp/dpkg-root
mkdir -p "$db/var/lib/dpkg/info" "$db/var/lib/dpkg/updates"
touch "$db/var/lib/dpkg/status"
leftover() { find "$db" -mindepth 1 -not -path "$db/var" -not -path "$db/var/lib" -not -path "$db/var/lib/dpkg*"; }
dpkg_here() { dpkg --root="$db" --force-not-root --force-depends --log=/dev/null "$@" >/dev/null 2>&1; }
dpkg_here -i "$deb" || fail "dpkg -i failed"
[ -x "$db/usr/bin/vorla" ] || fail "dpkg -i installed no /usr/bin/vorla"
dpkg_here -r vorla || fail "dpkg -r failed"
[ -z "$(leftover)" ] || fail "left after dpkg -r: $(leftover)"
dpkg_here -i "$deb" && dpkg_here -P vorla || fail "dpkg -i then -P failed"
[ -z "$(leftover)" ] || fail "left after dpkg -P: $(leftover)"
! dpkg --root="$db" -s vorla >/dev/null 2>&1 || fail "dpkg still knows vorla after the purge"

echo "package test: $deb passed"
