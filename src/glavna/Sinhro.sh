#!/bin/sh
# Sinhro.sh: restarts pkolvira for the folder this script lies in. The program starts it
# from its base folder when its loop is stuck (the watchdog's third finding) or its
# replication positions cannot be read, and from its own folder on a broker's hard
# restart; a technician may run it by hand.
#
# The restart itself is the program kolvira-restart, built beside pkolvira: this script
# runs the one whose path was fixed here when it was built, else the one found on the
# PATH; run as root, neither when another user can change it (exit 2). What a run does
# and guarantees:
#
# The running copy is a process of this user whose program file has the name that the
# places table gives pkolvira (the last part of KOLVIRA_OWN_EXE, else "pkolvira"; letter
# case ignored) and whose base folder (its first argument other than --headless without
# the leading "--", else its program's folder) or program folder is this script's
# folder. A process of another user is left alone and named. No other process is ever
# signalled: each copy is held by a handle (a pidfd) from before anything about it is
# read, so a process that gets its pid later is never taken for it.
#
# One run at a time: a run holds a lock of its user's alone on this folder (and on the
# copy's program folder when that is another one) from its search to its outcome: a
# file in the user's private state folder (else a private folder of the user's in the
# temporary folder), which no other user can open and so none can hold. A second run
# waits, at most as long as a first one can take, says so in the log, and then restarts
# the copy that the first one started.
#
# The copy is asked to end with SIGTERM: its loop stops after the running step and it
# closes in order. After KOLVIRA_RESTART_WAIT seconds (default 120) a second SIGTERM
# ends it within 2 s; SIGKILL only if it still runs 10 s after that. Then the same
# program file starts again with the same arguments in the same working folder, in a
# session of its own, with the run's environment and no descriptor but 0 to 2 (/dev/null).
# Run as root, a program file that another user can change, itself or through a folder
# on its way (root's folders with the sticky bit, as /tmp, pass), is not started and the
# running copy stays. The run then watches the new copy, held as its child, for
# KOLVIRA_RESTART_CHECK seconds (default 60): a copy that ends meanwhile (refused at
# start, exit 3, or could not start) did not stay up. The program marks no end of its
# start-up checks, so one that still runs then counts as up.
#
# Every line goes to standard error and, with the time, to "Sinhro dd-mm-yyyy.log" in the
# program's log folder (KOLVIRA_LOG_FOLDER, else Log/Pelorin beside the program file;
# this folder's Log/Pelorin when no copy is found) when that folder exists. The file is
# written with the rights of the folder's owner and no process is started for it: run by
# root, the file is opened as that user (so a file it makes is that user's, and the
# user's own runs append to it), and as root only in a folder that root alone can write;
# and only in a folder that no other user can have chosen: one reached through a link,
# or below a folder of a user other than root and the folder's owner or one that others
# can write, gets no file. It only appends to a regular file of that name: a link, a FIFO
# or anything else there is left as it is and the line goes to standard error only. No
# file's owner is ever changed.
#
# Exit codes: 0 restarted, and the new copy still runs at the end of the watch; 1 no
# running copy found; 2 the copy cannot be restarted, did not end, or the new copy did
# not stay up. Nothing is started after 1 or 2.

# The tools below are the system's own, whatever PATH the caller gave (a folder on it
# may be another user's); kolvira-restart is looked for on the caller's PATH, which it
# gets back. Every path is kept to the letter: a command's output loses the line feeds
# it ends with, which a folder's name may end with too.
caller_path=$PATH
PATH=/usr/sbin:/usr/bin:/sbin:/bin
unset CDPATH
here=$(dirname -- "$0" && echo .) || exit 2
here=$(cd -P -- "${here%??}" && pwd -P && echo .) || exit 2
here=${here%??}
# pkolvira reads this line to learn which program the script will run, and does not
# start a script that would refuse it below: the refusal then reaches pkolvira's log.
built='@KOLVIRA_RESTART_PROGRAM@'
program=$built
if [ ! -x "$program" ]; then
  program=$(PATH=$caller_path && command -v kolvira-restart && echo .) || {
    printf 'Sinhro.sh: kolvira-restart is neither at %s nor on the PATH\n' "$built" >&2
    exit 2
  }
  program=${program%??}
fi
refuse() {
  printf 'Sinhro.sh: %s is not run as root: another user can change %s\n' "$program" "$1" >&2
  exit 2
}
# Run as root, the program is reached as pkolvira reaches this script: one name at a
# time from "/", every folder passed, link met and the file reached root's alone (root's
# folders with the sticky bit, as /tmp, pass), whatever the kernel's
# fs.protected_symlinks. The file reached is the one run: only root can change anything
# on its way. A place that cannot be looked at counts as one that another user can
# change.
if [ "$(id -u)" = 0 ]; then
  case $program in
    /*) rest=$program ;;
    *) rest=$(pwd -P && echo .) && rest=${rest%??}/$program ;;
  esac
  changed=$(find / -maxdepth 0 \( ! -uid 0 -o -perm /022 \) ! \( -uid 0 -perm -1000 \) -print) || changed=/
  [ -z "$changed" ] || refuse /
  place=
  links=0
  while [ -n "$rest" ]; do
    name=${rest%%/*}
    case $rest in */*) rest=${rest#*/} ;; *) rest= ;; esac
    case $name in
      '' | .) continue ;;
      ..) place=${place%/*}; continue ;;
    esac
    next=$place/$name
    changed=$(find "$next" -maxdepth 0 \( -type l ! -uid 0 -print \) -o \
      \( ! -type l \( ! -uid 0 -o -perm /022 \) ! \( -type d -uid 0 -perm -1000 \) -print \)) || changed=$next
    [ -z "$changed" ] || refuse "$next"
    if [ -L "$next" ]; then
      links=$((links + 1))
      [ "$links" -le 40 ] || refuse "$next"
      target=$(readlink -- "$next" && echo .) || refuse "$next"
      target=${target%??}
      case $target in /*) place= ;; esac
      rest=$target${rest:+/$rest}
    else
      place=$next
      # Only a folder has names after it, as the kernel has it.
      [ -z "$rest" ] || [ -d "$next" ] || refuse "$next"
    fi
  done
  program=${place:-/}
fi
PATH=$caller_path
exec "$program" "$here"
