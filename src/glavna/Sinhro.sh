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
# folder. A process of another user is left alone and named. No other process is ever
# signalled, and a process id is signalled only while it still belongs to the process
# that was found (its start time is read before anything else about it, checked again
# after, and checked each time it is signalled).
#
# One run at a time: a run holds a lock on this folder (and on the copy's program folder
# when that is another one) from its search to its outcome; a second run waits for it
# and then restarts the copy that the first one started.
#
# The copy is asked to end with SIGTERM: its loop stops after the running step and it
# closes in order. After KOLVIRA_RESTART_WAIT seconds (default 120) a second SIGTERM
# ends it within 2 s; SIGKILL only if it still runs 10 s after that. Then the same
# program file starts again with the same arguments in the same working folder, in a
# session of its own, with this script's environment: a new copy that is not refused as
# already running. Only what the old copy had on its command line (the base folder,
# --headless) is on the new one's. The script then watches the new copy for
# KOLVIRA_RESTART_CHECK seconds (default 60): a copy that ends meanwhile (refused at
# start, exit 3, or could not start) did not stay up. The program marks no end of its
# start-up checks, so one that still runs then counts as up.
#
# Every line goes to standard error and, with the time, to "Sinhro dd-mm-yyyy.log" in the
# program's log folder (KOLVIRA_LOG_FOLDER, else Log/Pelorin beside the program file;
# this folder's Log/Pelorin when no copy is found) when that folder exists: the program
# that starts this script is the one it ends, so that is where the outcome is read. The
# file is written with the rights of the folder's owner: run by root, the script writes
# it as that user (so a file it makes is that user's, and the user's own runs append to
# it), and as root only in a folder that root alone can write; and only in a folder that
# no other user can have chosen: one reached through a link, or below a folder of a user
# other than root and the folder's owner or one that others can write, gets no file. The
# writer run as the owner holds nothing of this run's but the lines and cannot hold it up.
# It only appends to a regular file of that name: a link, a FIFO or anything else there
# is left as it is and the line goes to standard error only. No file's owner is ever
# changed, and no folder the script locks is followed into a FIFO or a file.
#
# Exit codes: 0 restarted, and the new copy still runs at the end of the watch; 1 no
# running copy found; 2 the copy cannot be restarted, did not end, or the new copy did
# not stay up. Nothing is started after 1 or 2.
set -u

here=$(cd "$(dirname "$0")" && pwd -P) || exit 2
own=${KOLVIRA_OWN_EXE:-pkolvira}
own=${own##*/}

# Whole seconds in base ten ("08" is eight); anything else gives the default.
seconds() {
  local value=$1
  case $value in '' | *[!0-9]*) value=$2 ;; esac
  printf '%s' $((10#$value))
}
wait_first=$(seconds "${KOLVIRA_RESTART_WAIT:-}" 120)
watch=$(seconds "${KOLVIRA_RESTART_CHECK:-}" 60)

# The log folder, once the copy's folders are known; lines said before wait for it.
log_folder="" pending=()
say() {
  local line
  printf -v line '%(%d.%m.%Y %H:%M:%S)T Sinhro.sh: %s' -1 "$*"
  printf '%s\n' "${line#* * }" >&2
  if [ -n "$log_folder" ]; then write_log "$line"; else pending+=("$line"); fi
}
write_log() {
  local file fd
  printf -v file 'Sinhro %(%d-%m-%Y)T.log' -1
  # In the folder itself, so that only the file's own name is looked up below.
  (
    enter_log_folder || exit 0
    [ ! -L "$file" ] && { [ ! -e "$file" ] || [ -f "$file" ]; } || exit 0
    # Appended through a descriptor that follows no link and waits on nothing, should the
    # name be swapped after the look. The writer may be another user's process, which
    # that user can stop or trace: it gets none of this run's descriptors but the lines,
    # no terminal (a traced process could push a command into it), and 10 s.
    for fd in "${locks[@]}"; do exec {fd}<&-; done
    printf '%s\n' "$@" |
      timeout -s KILL 10 setsid -w "${writer[@]}" \
        dd of="$file" bs=64K oflag=append,nofollow,nonblock conv=notrunc status=none >/dev/null 2>&1
  )
  return 0
}
# enter_log_folder: enters the log folder and puts in $writer what writes there with its
# owner's rights: nothing when not run by root; run by root, the owner's user with its
# primary group and no other group, or root itself in a folder of root's that no one else
# can write. Run by root, the folder is entered one name at a time, none of them a link,
# and each folder on the way must be root's or the log folder owner's and writable by no
# one else (root's folders with the sticky bit, as /tmp, pass): no other user can have
# chosen the folder. Fails when there is none of that (a link or another user's folder on
# the way, an owner unknown to the user database, a folder of root's that others can
# write); the lines then go to standard error only.
enter_log_folder() {
  local rest=$log_folder name before after step folder uid gid way=()
  writer=()
  if [ "$EUID" -ne 0 ]; then
    cd -P -- "$log_folder" 2>/dev/null || return 1
    return 0
  fi
  cd / || return 1
  while [ -n "$rest" ]; do
    name=${rest%%/*}
    if [ "$name" = "$rest" ]; then rest=""; else rest=${rest#*/}; fi
    case $name in '' | .) continue ;; esac
    step=$(stat -c '%u %a' .) || return 1
    way+=("$step")
    before=$(pwd -P) || return 1
    cd -P -- "$name" 2>/dev/null || return 1
    # Where the name led, whatever it was when looked at: not through a link.
    if [ "$name" = .. ]; then after=${before%/*}; else after=${before%/}/$name; fi
    [ "$(pwd -P)" = "${after:-/}" ] || return 1
  done
  folder=$(stat -c '%u %a' .) || return 1
  uid=${folder% *}
  for step in "${way[@]}"; do
    [ "${step% *}" -eq 0 ] || [ "${step% *}" -eq "$uid" ] || return 1
    [ $((8#${step#* } & 8#022)) -eq 0 ] || { [ "${step% *}" -eq 0 ] && [ $((8#${step#* } & 8#1000)) -ne 0 ]; } ||
      return 1
  done
  if [ "$uid" -eq 0 ]; then
    [ $((8#${folder#* } & 8#022)) -eq 0 ]
    return
  fi
  gid=$(id -g -- "$uid" 2>/dev/null) || return 1
  writer=(setpriv --reuid="$uid" --regid="$gid" --clear-groups --)
}
# use_log_folder PROGRAM_FOLDER WORK_FOLDER
use_log_folder() {
  [ -n "$log_folder" ] && return 0
  log_folder=${KOLVIRA_LOG_FOLDER:-$1/Log/Pelorin}
  case $log_folder in /*) ;; *) log_folder=$2/$log_folder ;; esac
  [ ${#pending[@]} -eq 0 ] || write_log "${pending[@]}"
  pending=()
}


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

# owner PID: the process's effective user id in $uid, "" when it cannot be read.
owner() {
  local key effective rest
  uid=""
  while read -r key _ effective rest; do
    [ "$key" = Uid: ] && uid=$effective && return 0
  done 2>/dev/null <"/proc/$1/status"
}

# lock FOLDER: held until the script ends; the new copy does not inherit it.
locks=()
lock() {
  local fd
  # Through "." below the name: a folder swapped for a FIFO or a file is refused, never
  # waited on.
  exec {fd}<"$1/." || return 1
  if ! flock -n "$fd"; then
    say "another run restarts the copy of $1: this one waits for the restart that runs"
    flock "$fd" || return 1
  fi
  locks+=("$fd")
}

# is_own PROGRAM_FILE: whether it is pkolvira by its name (a replaced file included).
is_own() {
  local name=${1% (deleted)}
  name=${name##*/}
  [ -n "$name" ] && [ "${name,,}" = "${own,,}" ]
}

# The copies of this folder into pids/starts, the first one's program file, working
# folder and arguments into exe_new/cwd_new/args_new; another user's into others.
search() {
  local dir exe pid first cwd args exe_folder base arg
  pids=() starts=() others=()
  exe_new="" cwd_new="" args_new=() folder_new=""
  # Every process's program file in one listing (one program, not one per process, on a
  # machine that may run thousands); what cannot be read is left out.
  while IFS= read -r -d '' dir && IFS= read -r -d '' exe; do
    pid=${dir#/proc/}
    case $pid in '' | *[!0-9]*) continue ;; esac
    [ "$pid" = "$$" ] && continue
    is_own "$exe" || continue
    # The start time first: every read below is then checked to be of this process, not
    # of one that got its pid after it ended.
    started "$pid"
    first=$start
    [ -n "$first" ] || continue
    exe=$(readlink "$dir/exe" 2>/dev/null) || continue
    is_own "$exe" || continue
    exe=${exe% (deleted)}
    cwd=$(readlink "$dir/cwd" 2>/dev/null) || continue
    mapfile -d '' -t args 2>/dev/null <"$dir/cmdline" || continue
    owner "$pid"
    started "$pid"
    if [ -z "$uid" ] || [ "$start" != "$first" ]; then continue; fi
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
    if [ "$uid" != "$EUID" ]; then
      others+=("pid $pid of user $(id -nu "$uid" 2>/dev/null || printf '%s' "$uid") (uid $uid)")
      continue
    fi
    pids+=("$pid")
    starts+=("$first")
    if [ -z "$exe_new" ]; then
      exe_new=$exe cwd_new=$cwd args_new=("${args[@]:1}") folder_new=$exe_folder
    fi
  done < <(find /proc -mindepth 2 -maxdepth 2 -name exe -printf '%h\0%l\0' 2>/dev/null)
}

lock "$here" || { say "cannot lock $here"; exit 2; }
search
if [ -n "$folder_new" ] && [ "$folder_new" != "$here" ]; then
  # The copy's other folder may have a run of its own: the copy is looked for again
  # once that one has finished.
  lock "$folder_new" || { say "cannot lock $folder_new"; exit 2; }
  search
fi
if [ -n "$exe_new" ]; then use_log_folder "${exe_new%/*}" "$cwd_new"; else use_log_folder "$here" "$here"; fi
for other in "${others[@]}"; do say "$own $other is not this user's: left alone"; done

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

# within SECONDS COMMAND...: runs the command every 0.2 s until it succeeds, or fails
# once at least SECONDS have passed (on the wall clock, in microseconds: no sooner).
within() {
  local end=$((${EPOCHREALTIME//[!0-9]/} + $1 * 1000000))
  shift
  until "$@"; do
    [ "${EPOCHREALTIME//[!0-9]/}" -ge $end ] && return 1
    sleep 0.2
  done
}

# shellcheck disable=SC2317 # called through within
all_gone() {
  local i
  for i in "${!pids[@]}"; do alive "${pids[$i]}" "${starts[$i]}" && return 1; done
  return 0
}

# Waits for every copy found to end.
wait_gone() { within "$1" all_gone; }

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
# it, with the default handling of every signal (a background job would ignore SIGINT
# and SIGQUIT); setsid execs it in place, so $! is the new copy itself.
(
  trap - INT QUIT
  for fd in "${locks[@]}"; do exec {fd}<&-; done
  exec setsid "$exe_new" "${args_new[@]}"
) </dev/null >/dev/null 2>&1 &
new=$!
# shellcheck disable=SC2317 # called through within
new_gone() {
  started "$new"
  [ -z "$start" ]
}
if within "$watch" new_gone; then
  wait "$new"
  say "started $exe_new ${args_new[*]}, which ended at start (exit $?): no copy runs"
  exit 2
fi
say "restarted $exe_new ${args_new[*]}: pid $new still runs $watch s after its start"
exit 0
