#!/bin/bash
# Sinhro.sh: restarts pkolvira for the folder this script lies in. The program starts it
# from its base folder when its loop is stuck (the watchdog's third finding) or its
# replication positions cannot be read, and from its own folder on a broker's hard
# restart; a technician may run it by hand.
#
# The running copy is a process of this user whose program file has the name that the
# places table gives pkolvira (the last part of KOLVIRA_OWN_EXE, else "pkolvira"; letter
# case ignored) and whose base folder (its first argument other than --headless without
# the leading "--", else its program's folder) or program folder is this script's
# folder. No other process is ever signalled, and a process id is signalled only while
# it still belongs to the process that was found (its start time is checked each time).
#
# The copy is asked to end with SIGTERM: its loop stops after the running step and it
# closes in order. After KOLVIRA_RESTART_WAIT seconds (default 120) a second SIGTERM
# ends it within 2 s; SIGKILL only if it still runs 10 s after that. Then the same
# program file starts again with the same arguments in the same working folder, in a
# session of its own, with this script's environment: a new copy that is not refused as
# already running. Only what the old copy had on its command line (the base folder,
# --headless) is on the new one's.
#
# Exit codes: 0 restarted; 1 no running copy found; 2 the copy cannot be restarted or did
# not end. Nothing is started after 1 or 2.
set -u

here=$(cd "$(dirname "$0")" && pwd -P) || exit 2
own=${KOLVIRA_OWN_EXE:-pkolvira}
own=${own##*/}
wait_first=${KOLVIRA_RESTART_WAIT:-120}
case $wait_first in '' | *[!0-9]*) wait_first=120 ;; esac

say() { printf 'Sinhro.sh: %s\n' "$*" >&2; }

# The folder without symbolic links, "" when it cannot be entered.
real_folder() { (cd "$1" 2>/dev/null && pwd -P) || true; }

# started PID: the process's start time in $start, "" when it is gone or has ended (a
# zombie). Without a subshell: it runs for every copy found, and while waiting.
started() {
  local stat rest fields
  start=""
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 0
  rest=${stat##*) } # the name in parentheses may hold blanks and parentheses
  read -r -a fields <<<"$rest"
  [ "${fields[0]:-Z}" = Z ] && return 0
  start=${fields[19]:-}
}

pids=() starts=()
exe_new="" cwd_new="" args_new=()
# Every process's program file in one listing (one program, not one per process, on a
# machine that may run thousands); another user's cannot be read and is left out.
while IFS= read -r -d '' dir && IFS= read -r -d '' exe; do
  pid=${dir#/proc/}
  case $pid in '' | *[!0-9]*) continue ;; esac
  [ "$pid" = "$$" ] && continue
  [ -n "$exe" ] || continue
  exe=${exe% (deleted)}
  name=${exe##*/}
  [ "${name,,}" = "${own,,}" ] || continue
  cwd=$(readlink "$dir/cwd" 2>/dev/null) || continue
  mapfile -d '' -t args 2>/dev/null <"$dir/cmdline" || continue
  exe_folder=$(real_folder "${exe%/*}")
  base=$exe_folder
  for arg in "${args[@]:1}"; do
    [ "$arg" = --headless ] && continue
    if [ -n "$arg" ]; then
      base=${arg:2}
      case $base in /*) ;; *) base=$cwd/$base ;; esac
      base=$(real_folder "$base")
    fi
    break
  done
  [ "$base" = "$here" ] || [ "$exe_folder" = "$here" ] || continue
  started "$pid"
  [ -n "$start" ] || continue
  pids+=("$pid")
  starts+=("$start")
  if [ -z "$exe_new" ]; then
    exe_new=$exe cwd_new=$cwd args_new=("${args[@]:1}")
  fi
done < <(find /proc -mindepth 2 -maxdepth 2 -name exe -printf '%h\0%l\0' 2>/dev/null)

if [ ${#pids[@]} -eq 0 ]; then
  say "no running $own for $here"
  exit 1
fi
if [ ! -x "$exe_new" ]; then
  say "$exe_new cannot be started again; the running copy stays"
  exit 2
fi

alive() {
  started "$1"
  [ -n "$start" ] && [ "$start" = "$2" ]
}

signal_all() {
  local i
  for i in "${!pids[@]}"; do
    alive "${pids[$i]}" "${starts[$i]}" && kill -s "$1" "${pids[$i]}" 2>/dev/null
  done
  return 0
}

# Waits at most $1 seconds until every copy found has ended.
wait_gone() {
  local end=$((SECONDS + $1)) i left
  while :; do
    left=0
    for i in "${!pids[@]}"; do alive "${pids[$i]}" "${starts[$i]}" && left=1; done
    [ $left -eq 0 ] && return 0
    [ $SECONDS -ge $end ] && return 1
    sleep 0.2
  done
}

say "ending $own (pid ${pids[*]}) in order"
signal_all TERM
if ! wait_gone "$wait_first"; then
  say "still running after $wait_first s: a second request to end"
  signal_all TERM
  if ! wait_gone 10; then
    say "still running: SIGKILL"
    signal_all KILL
    if ! wait_gone 10; then
      say "$own (pid ${pids[*]}) did not end; nothing is started"
      exit 2
    fi
  fi
fi

cd "$cwd_new" 2>/dev/null || cd "$here" || exit 2
# A session of its own, so that it outlives this script and no terminal's signals reach
# it; started in the foreground, so that it keeps the default handling of every signal.
setsid -f "$exe_new" "${args_new[@]}" </dev/null >/dev/null 2>&1 || exit 2
say "started $exe_new ${args_new[*]}"
exit 0
