# Shared by the wine-*.sh scripts (sourced, not run).

korvane_cache_root=${KORVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/korvane}
# This checkout's own Wine prefixes (console and GUI slots), in its build folder: another checkout's
# runs, their servers and their teardown never reach this one's, and they go with the checkout.
korvane_wine_home="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/wine"

# win32 or win64 for a PE file (by its machine field); win32 when it cannot tell.
korvane_wine_arch_of() {
  local off machine
  off=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
  if [ -n "$off" ]; then
    machine=$(od -An -tx2 -j"$((off + 4))" -N2 "$1" 2>/dev/null | tr -d ' ')
    [ "$machine" = 8664 ] && { echo win64; return; }
  fi
  echo win32
}

# The Wine loader for an arch. Debian's "wine" always starts the 32-bit loader when it is
# installed, so 64-bit programs go to wine64 directly.
korvane_wine_loader() {
  if [ "$1" = win64 ]; then
    command -v wine64 2>/dev/null || echo /usr/lib/wine/wine64
  else
    command -v wine 2>/dev/null || echo wine
  fi
}

# The environment every run uses.
korvane_wine_env() {   # korvane_wine_env ARCH PREFIX
  export WINEARCH="$1" WINEPREFIX="$2" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

# What every run script starts with: the usage check, then `limit` (seconds before the program is
# killed; KORVANE_WINE_TIMEOUT, default 300) and the program's `arch`.
korvane_wine_run_args() {   # korvane_wine_run_args SCRIPT-NAME PROGRAM.exe [ARGS...]
  local script=$1
  shift
  if [ $# -lt 1 ]; then
    echo "usage: $script PROGRAM.exe [ARGS...]" >&2
    exit 2
  fi
  limit=${KORVANE_WINE_TIMEOUT:-300}
  arch=$(korvane_wine_arch_of "$1")
}

# When the process started, in clock ticks since boot.
korvane_started() {   # korvane_started PID
  local stat fields
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  read -r -a fields <<<"${stat##*) }"
  echo "${fields[19]}"
}

# The process ids of the wine servers that PREFIX's programs use (one, unless an ending one is
# still there as the next starts). A server works in a folder named after the prefix's device and
# inode (server-DEV-INODE, in hexadecimal).
korvane_wine_server_pids() {   # korvane_wine_server_pids PREFIX
  local dev ino folder pid found=1
  read -r dev ino < <(stat -L -c '%d %i' "$1" 2>/dev/null) || return 1
  folder=$(printf 'server-%x-%x' "$dev" "$ino")
  for pid in $(pgrep wineserver); do
    [ "$(basename "$(readlink "/proc/$pid/cwd" 2>/dev/null)")" = "$folder" ] && { echo "$pid"; found=0; }
  done
  return $found
}

# The one that started last, if one runs.
korvane_wine_server_pid() {   # korvane_wine_server_pid PREFIX
  local pid started newest="" latest=-1
  for pid in $(korvane_wine_server_pids "$1"); do
    started=$(korvane_started "$pid") || continue
    [ "$started" -gt "$latest" ] && { latest=$started; newest=$pid; }
  done
  [ -n "$newest" ] && echo "$newest"
}

# True while the process runs (a zombie that nobody reaped has ended).
korvane_running() {   # korvane_running PID
  local stat
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  stat=${stat##*) }
  [ "${stat:0:1}" != Z ]
}

# The Wine processes of PREFIX that no one waits for (services.exe, winedevice.exe, ... whose parent is
# gone), started before TICKS (clock ticks since boot) and before any server of the prefix that runs
# now: they belong to one that ended, and wait for it forever.
korvane_wine_orphans() {   # korvane_wine_orphans PREFIX TICKS
  local prefix=$1 ticks=$2 d stat fields pid started
  for pid in $(korvane_wine_server_pids "$prefix"); do
    started=$(korvane_started "$pid") && [ "$started" -lt "$ticks" ] && ticks=$started
  done
  for d in /proc/[0-9]*; do
    read -r stat 2>/dev/null <"$d/stat" || continue
    read -r -a fields <<<"${stat##*) }"
    # fields: state ppid ... starttime (the 20th)
    [ "${fields[1]}" = 1 ] && [ "${fields[19]}" -lt "$ticks" ] || continue
    tr '\0' '\n' 2>/dev/null <"$d/environ" | grep -qxF "WINEPREFIX=$prefix" && echo "${d#/proc/}"
  done
}

# Clock ticks since boot, from /proc/uptime (hundredths of a second, as the process table counts).
korvane_ticks_now() {
  local up
  read -r up _ </proc/uptime
  echo $((10#${up/./}))
}

# Runs a program once under Wine (with a time limit) with the prefix's wine server watched: a
# program whose server ends never ends itself, its threads wait on the server for good. Sets `rc`,
# and `server_ended` to 1 when the server ended while the program ran: a program that is still
# running then is killed, and one that ended may have been cut short (Wine ends a thread whose
# server is gone as if it had returned 0). WORK is a folder for the watcher's notes.
korvane_wine_run_watched() {   # korvane_wine_run_watched WORK PREFIX LIMIT LOADER PROGRAM [ARGS...]
  local work=$1 prefix=$2 limit=$3 loader=$4 job server watcher
  shift 4
  rm -f "$work/server" "$work/alive"
  korvane_ticks_now >"$work/alive"
  server=$(korvane_wine_server_pid "$prefix") && echo "$server" >"$work/server"
  timeout -k 10 "$limit" "$loader" "$@" &
  job=$!
  # The watcher looks every half second; the server it found when the program started (or, when
  # the program started one, the one it finds then) and the last time that server was seen.
  (
    while korvane_running "$job"; do
      sleep 0.5
      if [ -z "$server" ]; then
        server=$(korvane_wine_server_pid "$prefix") && echo "$server" >"$work/server"
      elif korvane_running "$server"; then
        korvane_ticks_now >"$work/alive"
      else
        for _ in 1 2 3 4 5 6 7 8 9 10; do
          korvane_running "$job" || exit 0
          sleep 0.2
        done
        # timeout leads a process group of its own: the loader and whatever it started in it.
        kill -KILL -- -"$job" 2>/dev/null || kill -KILL "$job" 2>/dev/null
        exit 0
      fi
    done
  ) </dev/null >/dev/null 2>&1 &
  watcher=$!
  wait "$job" 2>/dev/null
  rc=$?
  kill "$watcher" 2>/dev/null
  wait "$watcher" 2>/dev/null
  # The server outlives its last client by seconds: one that is gone now ended under the program.
  server_ended=0
  server=$(cat "$work/server" 2>/dev/null)
  if [ -n "$server" ] && ! korvane_running "$server"; then
    server_ended=1
    # Wine's own services of that server's session would wait for it forever.
    local orphans
    orphans=$(korvane_wine_orphans "$prefix" "$(cat "$work/alive")")
    [ -z "$orphans" ] || kill -KILL $orphans 2>/dev/null
  fi
}
