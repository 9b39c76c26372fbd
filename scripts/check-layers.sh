#!/usr/bin/env bash
# Checks that the source folders form layers, in src/ and in tools/: a file includes only
# headers of its own folder and of the folders below it, in the order ARCHITECTURE.md
# states, lowest first; the tools stand above the whole of src/. Only src/host talks to the
# host's files, folders, processes and threads, and only src/host and src/screen include
# the headers of the terminal, of signals and of the wall clock. Exit 1 lists every include
# that breaks a rule.
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(host screen dos base dirfile report conference run common vorlacfg demo)
# Headers of the host's file system, processes and threads: src/host only.
host_only='^(filesystem|fstream|fcntl\.h|dirent\.h|sys/.*|linux/.*|poll\.h|pwd\.h|grp\.h|utime\.h|ftw\.h|glob\.h|spawn\.h|dlfcn\.h|mntent\.h|windows\.h|io\.h|direct\.h|thread|mutex|shared_mutex|condition_variable|future|atomic|semaphore|latch|barrier|stop_token|pthread\.h|sched\.h)$'
# The one file that still starts threads of its own outside src/host, until background work
# is a service of the host: the zip writer's deflate workers.
threads_allowed_in='^src/report/zip_writer\.cc$'
thread_headers='^(thread|mutex|condition_variable|sched\.h)$'
# Headers of the terminal, the signals and the wall clock: src/host and src/screen.
screen_too='^(unistd\.h|termios\.h|sys/ioctl\.h|signal\.h|csignal|ctime|time\.h|curses\.h)$'
rank() {
  local i
  for i in "${!layers[@]}"; do
    [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}
bad=0
for dir in src/*/ tools/*/; do
  folder=$(basename "$dir")
  own=$(rank "$folder")
  if [ "$own" -lt 0 ]; then
    echo "$dir is not in the layer order of scripts/check-layers.sh" >&2
    bad=1
    continue
  fi
  mapfile -t files < <(find "$dir" -name '*.h' -o -name '*.cc' | sort)
  [ ${#files[@]} -gt 0 ] || continue
  while IFS=: read -r file line text; do
    if [[ $text =~ ^#[[:space:]]*include[[:space:]]*\"([^\"]*)\" ]]; then
      path=${BASH_REMATCH[1]}
      [ "$path" = "version.h" ] && continue  # made by the build for every layer
      target=${path%%/*}
      [ "$target" = "$path" ] && target=""
      other=$(rank "$target")
      if [ "$other" -lt 0 ] || [ "$other" -gt "$own" ]; then
        echo "$file:$line: $folder includes \"$path\", which is not below it" >&2
        bad=1
      fi
    elif [[ $text =~ ^#[[:space:]]*include[[:space:]]*\<([^\>]*)\> ]]; then
      header=${BASH_REMATCH[1]}
      if [[ $header =~ $screen_too ]]; then
        if [ "$folder" != host ] && [ "$folder" != screen ]; then
          echo "$file:$line: $folder includes <$header>; only src/host and src/screen may" >&2
          bad=1
        fi
      elif [[ $header =~ $host_only ]] && [ "$folder" != host ] &&
        ! { [[ $file =~ $threads_allowed_in ]] && [[ $header =~ $thread_headers ]]; }; then
        echo "$file:$line: $folder includes <$header>; only src/host may" >&2
        bad=1
      fi
    fi
  done < <(grep -nHE '^#[[:space:]]*include' "${files[@]}" || true)
done
exit "$bad"
