#!/usr/bin/env bash
# The Debian package as a sysop gets it: built by scripts/package.sh, listed, checked by
# lintian, built again from debian/ with dpkg-buildpackage (the same files, lintian again),
# unpacked into a temporary root and used from there (versions, a demo run, the manual
# pages, the example configuration, the README's nightly set-up with the systemd units and
# the cron.d line, the bash completion), then installed, removed and purged in a dpkg
# database of its own. Exit 1 on the first fault.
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
unitdir=$(sed -En 's|.* \./(([a-z]+/)*systemd/system)/vorla@\.service$|\1|p' "$tmp/contents")
[ -n "$unitdir" ] || fail "vorla@.service is not in the package"
expected=(
  ./usr/bin/vorla ./usr/bin/vorlacfg ./usr/bin/vorla-demo
  ./usr/share/man/man1/vorla.1.gz ./usr/share/man/man1/vorlacfg.1.gz
  ./usr/share/man/man1/vorla-demo.1.gz
  ./usr/share/bash-completion/completions/vorla
  "./usr/share/bash-completion/completions/vorlacfg -> vorla"
  "./usr/share/bash-completion/completions/vorla-demo -> vorla"
  ./usr/share/doc/vorla/copyright ./usr/share/doc/vorla/changelog.gz
  ./usr/share/doc/vorla/README.md.gz
  ./usr/share/vorla/files.schema.json
  ./usr/share/doc/vorla/examples/vorla.txt ./usr/share/doc/vorla/examples/VORLA.DRV
  ./usr/share/doc/vorla/examples/vorla.cron
  "./$unitdir/vorla@.service" "./$unitdir/vorla@.timer"
  ./etc/default/vorla ./usr/lib/sysusers.d/vorla.conf
)
for path in "${expected[@]}"; do
  grep -q " $path\$" "$tmp/contents" || fail "$path is not in the package"
done
! grep -q '/usr/local\|examples/vorla@' "$tmp/contents" ||
  fail "files under /usr/local or units among the examples: $(grep '/usr/local\|examples/vorla@' "$tmp/contents")"
if awk '{print $2}' "$tmp/contents" | grep -v '^root/root$' >/dev/null; then
  fail "files not owned by root: $(awk '$2 != "root/root"' "$tmp/contents")"
fi
depends=$(dpkg-deb -f "$deb" Depends)
case $depends in
  *libc6*libstdc++6*) ;;
  *) fail "Depends ($depends) does not come from the binaries' libraries" ;;
esac
case $depends in
  *"systemd | systemd-standalone-sysusers | systemd-sysusers"*) ;;
  *) fail "Depends ($depends) does not bring systemd-sysusers" ;;
esac
# The switches file is kept as the sysop edits it; the user is made when it is configured.
[ "$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles)" = /etc/default/vorla ] ||
  fail "/etc/default/vorla is not the package's one conffile"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./postinst | grep -q 'systemd-sysusers .*vorla.conf' ||
  fail "the postinst does not make the vorla user"
grep -Eq '^u vorla ' <(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/lib/sysusers.d/vorla.conf) ||
  fail "sysusers.d/vorla.conf does not make the user vorla"
zcat <(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/vorla/README.md.gz) | cmp -s - README.md ||
  fail "the README.md in the package is not this one"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/vorla/copyright |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not machine-readable"

# ---- lintian: nothing, pedantic tags included ----------------------------------------------
lint() {
  lintian --allow-root --info --pedantic --fail-on error,warning,info,pedantic "$@" >"$tmp/lintian" 2>&1 || {
    cat "$tmp/lintian" >&2
    fail "lintian reports on $*"
  }
  cat "$tmp/lintian"
}
lint "$deb"

# ---- Any build folder: cpack packs under /usr, "cmake --install" under its prefix ----------
# The package's build folder configured again for /usr/local (nothing is compiled anew).
names() { dpkg-deb -c "$1" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; print }' | sed 's/^ *//' | grep -vx './' | sort; }
unit_of() { dpkg-deb --fsys-tarfile "$1" | tar -xO "./$unitdir/vorla@.service"; }
build=$(dirname "$deb")
cmake -S . -B "$build" -DCMAKE_INSTALL_PREFIX=/usr/local >/dev/null
(cd "$build" && cpack -G DEB -B "$tmp/cpack-local") >/dev/null 2>&1 || fail "cpack in a /usr/local build folder"
local_deb=$(ls "$tmp"/cpack-local/vorla_*.deb)
diff <(names "$deb") <(names "$local_deb") >"$tmp/names.diff" ||
  fail "cpack in a /usr/local build folder packs other files: $(cat "$tmp/names.diff")"
cmp -s <(unit_of "$deb") <(unit_of "$local_deb") ||
  fail "cpack in a /usr/local build folder writes another vorla@.service"
DESTDIR=$tmp/local cmake --install "$build" >/dev/null
local_unit=$tmp/local/usr/local/lib/systemd/system/vorla@.service
grep -qx 'ExecStart=/usr/local/bin/vorla $VORLA_ARGS' "$local_unit" &&
  grep -qx 'EnvironmentFile=-/usr/local/etc/default/vorla' "$local_unit" &&
  [ -f "$tmp/local/usr/local/etc/default/vorla" ] || fail "cmake --install under /usr/local"

# ---- The same package from debian/ ---------------------------------------------------------
# Built in a copy of the sources, since dpkg-buildpackage writes beside the source folder.
src=$tmp/source/vorla-$(dpkg-parsechangelog -l debian/changelog -S Version)
mkdir -p "$src"
git ls-files -z --cached --others --exclude-standard | xargs -0 tar -cf - | tar -xf - -C "$src"
(cd "$src" && DEB_BUILD_OPTIONS="parallel=${VORLA_JOBS:-$(nproc)} nocheck" \
  dpkg-buildpackage -us -uc -b >"$tmp/dpkg-buildpackage.log" 2>&1) || {
  tail -30 "$tmp/dpkg-buildpackage.log" >&2
  fail "dpkg-buildpackage -us -uc -b failed"
}
dh_deb=$(ls "$tmp"/source/vorla_*.deb)
diff <(names "$deb") <(names "$dh_deb") >"$tmp/names.diff" ||
  fail "the CPack and the debhelper package hold different files: $(cat "$tmp/names.diff")"
for field in Package Version Architecture Section Priority Suggests; do
  [ "$(dpkg-deb -f "$deb" "$field")" = "$(dpkg-deb -f "$dh_deb" "$field")" ] ||
    fail "$field differs: $(dpkg-deb -f "$deb" "$field") and $(dpkg-deb -f "$dh_deb" "$field")"
done
depends() { dpkg-deb -f "$1" Depends | sed 's/, /\n/g' | sort; }
[ "$(depends "$deb")" = "$(depends "$dh_deb")" ] ||
  fail "Depends differ: $(dpkg-deb -f "$deb" Depends) and $(dpkg-deb -f "$dh_deb" Depends)"
# Every file but the binaries (each build strips its own) has the same bytes.
sums() {  # package, folder to unpack it into
  dpkg-deb -x "$1" "$2"
  (cd "$2" && find . -type f ! -path './usr/bin/*' -exec md5sum {} + | sort -k 2)
}
diff <(sums "$deb" "$tmp/sums-cpack") <(sums "$dh_deb" "$tmp/sums-dh") >"$tmp/sums.diff" ||
  fail "files of the CPack and the debhelper package differ: $(cat "$tmp/sums.diff")"
lint "$tmp"/source/vorla_*.changes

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

# Manual pages: groff finds nothing to warn about and every DOS path keeps its backslashes
# (tests/package/man_pages_test.sh), man renders each with all its sections.
bash tests/package/man_pages_test.sh "$root"/usr/share/man/man1/*.1.gz >/dev/null ||
  fail "the installed manual pages"
for page in vorla vorlacfg vorla-demo; do
  file=$root/usr/share/man/man1/$page.1.gz
  rendered=$(MANWIDTH=80 man -l "$file" 2>"$tmp/man.err")
  [ ! -s "$tmp/man.err" ] || fail "man -l $page.1: $(cat "$tmp/man.err")"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" ENVIRONMENT EXAMPLES; do
    grep -q "^$section" <<<"$rendered" || fail "$page.1 has no $section section"
  done
done
zcat "$root/usr/share/man/man1/vorla.1.gz" | grep -q NO_COLOR || fail "vorla.1 does not name NO_COLOR"

# ---- The README's nightly set-up, in the unpacked root --------------------------------------
# The README's commands as they stand, with the root's /etc, the board's folder and the
# group's id in place of the machine's: its switches line, then its permission lines.
readme_line() { grep -E "^ +sudo $1" README.md | head -1 | sed -E 's/^ +sudo //'; }
switches_cmd=$(readme_line "sed -i .*/etc/default/vorla")
[ -n "$switches_cmd" ] || fail "README.md sets no switches in /etc/default/vorla"
sh -c "${switches_cmd//\/etc\/default\/vorla/$root/etc/default/vorla}" ||
  fail "README's switches line: $switches_cmd"
nightly="/ALLF /NEW:7 /ZIP /HTML"
args=$(env -i sh -c '. "$1"; printf %s "$VORLA_ARGS"' sh "$root/etc/default/vorla")
[ "$args" = "$nightly" ] || fail "after the README's line VORLA_ARGS is '$args'"
grep -q "sudo systemctl enable --now \"vorla@\$(systemd-escape --path /srv/bbs).timer\"" README.md ||
  fail "README.md does not enable the timer of /srv/bbs"

# systemd accepts the units (any message counts: verify warns and still exits 0). The
# service names the packaged binary and the switches file; to verify it here it runs the
# unpacked one.
units=$root/$unitdir
service=$units/vorla@.service
grep -qx 'ExecStart=/usr/bin/vorla $VORLA_ARGS' "$service" ||
  fail "vorla@.service does not start /usr/bin/vorla with \$VORLA_ARGS"
grep -qx 'EnvironmentFile=-/etc/default/vorla' "$service" ||
  fail "vorla@.service does not read /etc/default/vorla"
for setting in TimeoutStartSec=4h SystemCallFilter=@system-service ProtectHome=yes \
  ProtectProc=invisible ProcSubset=pid; do
  grep -qx "$setting" "$service" || fail "vorla@.service has no $setting"
done
! grep -q '^WantedBy\|^Alias' "$service" || fail "vorla@.service installs itself"
mkdir "$tmp/units"
sed "s|^ExecStart=/usr/bin/|ExecStart=$bin/|" "$service" >"$tmp/units/vorla@.service"
cp "$units/vorla@.timer" "$tmp/units/"
instance=$(systemd-escape --path /srv/bbs)
verify=$(MANPATH=$root/usr/share/man systemd-analyze verify \
  "$tmp/units/vorla@$instance.service" "$tmp/units/vorla@$instance.timer" 2>&1) ||
  fail "systemd-analyze verify: $verify"
[ -z "$verify" ] || fail "systemd-analyze verify: $verify"
# The exposure the README gives (0.9 of 10, "SAFE"): no setting dropped unnoticed.
if systemd-analyze security --help 2>/dev/null | grep -q -- --offline; then
  (cd "$tmp/units" && systemd-analyze security --offline=yes --threshold=9 "vorla@$instance.service") \
    >"$tmp/security" 2>&1 || fail "systemd-analyze security: $(tail -1 "$tmp/security")"
fi

# The service's command as systemd makes it: $VORLA_ARGS from the environment file, split
# at blanks.
exec_line=$(sed -n 's/^ExecStart=//p' "$service")
read -r -a service_cmd <<<"${exec_line//\$VORLA_ARGS/$args}"
service_cmd[0]=$bin/vorla
# What the system call filter lets through: @system-service less the groups it takes away.
syscall_set() {  # the calls of a set, its inner sets opened
  systemd-analyze syscall-filter 2>/dev/null | awk -v want="$1" '
    /^@/ { set = $1; next }
    /^ +[@a-z0-9_]/ && $1 != "#" { members[set] = members[set] " " $1 }
    function open_set(s,   n, a, i) { if (s in seen) return; seen[s] = 1
      n = split(members[s], a, " "); for (i = 1; i <= n; i++) if (a[i] ~ /^@/) open_set(a[i]); else print a[i] }
    END { open_set(want) }' | sort -u
}
allowed_calls() {
  local line sets set allowed
  allowed=$(sed -n 's/^SystemCallFilter=\([^~].*\)/\1/p' "$service" | tr ' ' '\n' |
    while read -r set; do syscall_set "$set"; done | sort -u)
  for sets in $(sed -n 's/^SystemCallFilter=~//p' "$service"); do
    allowed=$(comm -23 <(printf '%s\n' "$allowed") <(syscall_set "$sets"))
  done
  printf '%s\n' "$allowed"
}

# The cron.d line (crontab's syntax) as cron runs it, with the unpacked binary and switches
# file: run_job FOLDER [COMMAND...] prints what cron would mail, COMMAND (setpriv) running it.
cron=$root/usr/share/doc/vorla/examples/vorla.cron
grep -qE '^[0-9]+ +[0-9]+ +\* +\* +\* +[a-z_][a-z0-9_-]* +cd /srv/bbs && ' "$cron" ||
  fail "vorla.cron has no nightly line"
job=$(grep -E '^[0-9]' "$cron" | sed -E 's/^([^ ]+ +){6}//')
job=${job//\/usr\/bin\/vorla/$bin\/vorla}
job=${job//\/etc\/default\/vorla/$root\/etc\/default\/vorla}
run_job() {
  local folder=$1
  shift
  (cd / && "$@" sh -c "${job//\/srv\/bbs/$folder}" 2>&1)
}

# A board of another user, its group set up as the README says, the service's user in that
# group: the service's run maintains it, every DIR file keeps its owner, and each switch
# shows in what the run wrote. Needs root to take the ids.
warning_pattern='^(<4>)?vorla: warning: .*Not Rewritten'
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1; then
  caps=$(sed -n 's/^AmbientCapabilities=//p' "$service" | tr 'A-Z ' 'a-z\n' |
    sed 's/^cap_/+/' | paste -sd, -)
  umask_value=$(sed -n 's/^UMask=//p' "$service")
  board_id=64001 service_id=64002
  chmod 755 "$tmp" "$root" "$root/usr" "$bin"
  make_board() {  # folder: a demo board of the BBS's user, set up by the README's lines
    mkdir -m 755 "$(dirname "$1")"
    "$bin/vorla-demo" "$1" >/dev/null
    chown -R "$board_id:$board_id" "$1"
    local line
    for line in "$(readme_line "chgrp -R bbs /srv/bbs")" "$(readme_line "chmod -R g\+rwX /srv/bbs")" \
      "$(readme_line "find /srv/bbs -type d -exec chmod g\+s")"; do
      [ -n "$line" ] || fail "README.md lacks a permission line"
      line=${line//\/srv\/bbs/BOARD}
      line=${line// bbs / $board_id }
      sh -c "${line//BOARD/$1}" || fail "README's line: $line"
    done
  }
  # The service's user, in the board's group, with the service's capabilities.
  as_service_user=(setpriv --reuid="$service_id" --regid="$service_id" --groups="$board_id"
    --inh-caps="$caps" --ambient-caps="$caps" --bounding-set="-all,$caps")
  make_board "$tmp/owned/board"
  board=$tmp/owned/board/c/BBS/MAIN
  trace=()
  command -v strace >/dev/null 2>&1 && trace=(strace -f -qq -o "$tmp/trace")
  (
    cd "$tmp/owned/board"
    umask "$umask_value"
    "${trace[@]}" "${as_service_user[@]}" "${service_cmd[@]}" >run.txt 2>run.err ||
      fail "the service's run ended with $?: $(cat run.txt run.err)"
  ) || exit 1
  ! grep -q "Not Rewritten" "$tmp/owned/board/VORLA.LOG" ||
    fail "the service's run left DIR files: $(grep -a 'Not Rewritten' "$tmp/owned/board/VORLA.LOG")"
  ! grep -Eq "$warning_pattern" "$tmp/owned/board/run.err" ||
    fail "the service's run warned: $(cat "$tmp/owned/board/run.err")"
  head -c 1 "$board/DIR1" | grep -q '%' || fail "the service's run did not maintain DIR1"
  [ "$(stat -c %u:%g "$board/DIR1" "$board/DIR1.BAK" "$board/VORLA/DIR1.VRL" | sort -u)" = \
    "$board_id:$board_id" ] || fail "owners after the service's run: $(stat -c '%n %u:%g' "$board"/DIR1*)"
  for made in ALLFILES.TXT NEWFILES.TXT ALLFILES.ZIP NEWFILES.ZIP HTML/index.html HTML/new.html; do
    [ -s "$tmp/owned/board/$made" ] || fail "the switches did not reach the run: no $made"
  done
  # What the service's sandbox allows was enough: every system call the run made passes
  # the filter, and of /proc it read only its own process (ProcSubset=pid,
  # ProtectProc=invisible); nothing below /home (ProtectHome=yes).
  if [ ${#trace[@]} -gt 0 ]; then
    awk '/execve\(".*\/vorla"/ { run = 1 } run' "$tmp/trace" >"$tmp/run-trace"  # setpriv's calls left out
    calls=$(sed -En 's/^[0-9]+ +(<\.\.\. )?([a-z0-9_]+)[( ].*/\2/p' "$tmp/run-trace" | sort -u)
    [ -n "$calls" ] || fail "strace saw no call of the run"
    denied=$(comm -23 <(printf '%s\n' "$calls") <(allowed_calls))
    [ -z "$denied" ] || fail "system calls outside the service's filter: $denied"
    proc=$(grep -oE '"/proc/[^"]*"' "$tmp/run-trace" | grep -vE '^"/proc/(self|thread-self|[0-9]+)/' || true)
    [ -z "$proc" ] || fail "the run reads /proc outside its own process: $proc"
    ! grep -q '"/home/\|"/root/' "$tmp/run-trace" || fail "the run looks into /home or /root"
  fi

  # The cron.d line of the README's set-up, switches from the same file, on the same board
  # kind but run by a user of the group who does not own it and lacks the service's
  # capabilities: the DIR files are left as they stand and the mail says so.
  make_board "$tmp/cron/board"
  mail=$(run_job "$tmp/cron/board" setpriv --reuid="$service_id" --regid="$service_id" \
    --groups="$board_id" --inh-caps=-all --bounding-set=-all) || fail "the cron job ended with $?: $mail"
  grep -aq "Owner Not Kept, Not Rewritten" "$tmp/cron/board/VORLA.LOG" ||
    fail "the run without the capabilities rewrote DIR files it cannot give back"
  [ -s "$tmp/cron/board/NEWFILES.TXT" ] || fail "the cron job's switches did not reach the run"
  grep -Eq "$warning_pattern" <<<"$mail" ||
    fail "the cron mail does not warn of the DIR files not rewritten: $mail"
else
  echo "package test: not root, the service's capabilities are not tried"
fi

# The cron mail: a stopped run's status and messages, nothing for a run that went through
# without a warning.
mkdir "$tmp/empty"
mail=$(run_job "$tmp/empty")
case $mail in
  *"exit status 1:"*"Unable to Find VORLA.CNF"*) ;;
  *) fail "the cron job on a folder without configuration printed: $mail" ;;
esac
mail=$(run_job "$tmp/demo" | grep -Ev '^(<4>)?vorla: warning: ' || true)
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
# The maintainer scripts run outside a chroot, with DPKG_ROOT naming the root, as the
# postinst that makes the user allows. The user stays after a purge, as Debian keeps system
# users; the switches file, a conffile, goes with the purge only.
for package in "$deb" "$dh_deb"; do
  db=$tmp/dpkg-root
  rm -rf "$db"
  mkdir -p "$db/var/lib/dpkg/info" "$db/var/lib/dpkg/updates"
  touch "$db/var/lib/dpkg/status"
  leftover() {
    find "$db" -mindepth 1 -not -path "$db/var" -not -path "$db/var/lib" -not -path "$db/var/lib/dpkg*" \
      -not -regex "$db/etc\(/\(passwd\|group\|shadow\|gshadow\|\.pwd\.lock\)\)?" ${1:+-not -regex "$db$1"}
  }
  dpkg_here() {
    dpkg --root="$db" --force-not-root --force-depends --force-script-chrootless --log=/dev/null "$@" \
      >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log" >&2; return 1; }
  }
  name=$(basename "$package")
  dpkg_here -i "$package" || fail "dpkg -i $name failed"
  [ -x "$db/usr/bin/vorla" ] || fail "dpkg -i $name installed no /usr/bin/vorla"
  grep -q '^vorla:x:[0-9]*:[0-9]*:[^:]*:[^:]*:/usr/sbin/nologin$' "$db/etc/passwd" ||
    fail "dpkg -i $name made no system user vorla: $(cat "$db/etc/passwd" 2>&1)"
  dpkg_here -r vorla || fail "dpkg -r failed"
  [ -z "$(leftover '/etc/default\(/vorla\)?')" ] || fail "left after dpkg -r: $(leftover '/etc/default\(/vorla\)?')"
  [ -f "$db/etc/default/vorla" ] || fail "dpkg -r took the switches file away"
  dpkg_here -i "$package" && dpkg_here -P vorla || fail "dpkg -i then -P $name failed"
  [ -z "$(leftover)" ] || fail "left after dpkg -P: $(leftover)"
  ! dpkg --root="$db" -s vorla >/dev/null 2>&1 || fail "dpkg still knows vorla after the purge"
done

echo "package test: $deb and $(basename "$dh_deb") passed"
