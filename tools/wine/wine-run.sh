#!/usr/bin/env bash
# Runs one Windows console program under Wine and passes its exit code through.
#   wine-run.sh PROGRAM.exe [ARGS...]
# Used as CMAKE_CROSSCOMPILING_EMULATOR, so ctest (also with -j) runs the test binaries through it:
# all runs of one arch from this checkout share one prefix and its wine server; the prefix is made
# once (wine-prefix.sh). A 32-bit program runs in a win32 prefix, a 64-bit one in a win64 prefix.
# KORVANE_WINE_TIMEOUT: seconds before the program is killed (default 300; exit code 124).
# KORVANE_WINE_PERSIST: seconds the shared wine server stays up once idle (default 60, at least 3), so a run
# of many test binaries does not start Wine's services again for each one.
# The output appears when the program ends, its lines without the CR that the Windows C runtime
# adds, so tools that read them (test discovery) see plain lines.
#
# A program whose wine server ends under it never ends itself: its threads wait on the server for
# good. The server is watched while the program runs; when it has ended, the program is killed,
# "wine server ended" is said and the program runs once more on a fresh server. What the server
# says goes to a log beside the prefix, printed when a run fails.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-env.sh"
korvane_wine_run_args wine-run.sh "$@"

prefix=$(WINEARCH=$arch "$here/wine-prefix.sh") || exit $?
korvane_wine_env "$arch" "$prefix"
loader=$(korvane_wine_loader "$arch")
server_log="$prefix.server.log"
name=$(basename "$1")

work=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exit 125
trap 'rm -rf "$work"' EXIT

# The server outlives its last client by at least 3 s, so one found gone just after its program
# ended has ended under it.
persist=${KORVANE_WINE_PERSIST:-60}
[ "$persist" -ge 3 ] 2>/dev/null || persist=3
log_size() { stat -c %s "$server_log" 2>/dev/null || echo 0; }
log_from=""   # where this run's part of the server's log begins

# Starts the server, or leaves the running one alone. Detached from our output pipes; what it says
# goes to its log, begun afresh (the last one kept) when it has grown large.
start_server() {
  local since orphans
  since=$(korvane_ticks_now)
  if ! korvane_wine_server_pid "$prefix" >/dev/null; then
    # With no server, Wine processes of the prefix that no one waits for are left from one that
    # ended: they would wait for it forever.
    orphans=$(korvane_wine_orphans "$prefix" "$since")
    [ -z "$orphans" ] || kill -KILL $orphans 2>/dev/null
    if [ "$(log_size)" -gt 1048576 ]; then
      mv -f "$server_log" "$server_log.old"
      log_from=0
    fi
  fi
  [ -n "$log_from" ] || log_from=$(log_size)
  wineserver -p"$persist" </dev/null >/dev/null 2>>"$server_log" || true
}

start_server
korvane_wine_run_watched "$work" "$prefix" "$limit" "$loader" "$@" >"$work/out" 2>"$work/err"
# The Wine loader itself killed by SIGSEGV (a program's own crash ends with its exception code, not
# a signal) is Wine's fault, seen now and then as a program ends: the program runs once more. So
# does a program whose server ended under it.
if [ "$server_ended" = 1 ] || [ "$rc" -eq 139 ]; then
  if [ "$server_ended" = 1 ]; then
    echo "wine-run: the wine server ended while $name ran; running it once more" >&2
  else
    echo "wine-run: the Wine loader crashed (signal 11) running $name; running it once more" >&2
  fi
  start_server
  korvane_wine_run_watched "$work" "$prefix" "$limit" "$loader" "$@" >"$work/out" 2>"$work/err"
  if [ "$server_ended" = 1 ]; then
    echo "wine-run: the wine server ended again while $name ran" >&2
    rc=125
  fi
fi
sed 's/\r$//' "$work/out"
sed 's/\r$//' "$work/err" >&2

if [ "$rc" -eq 124 ]; then
  echo "wine-run: $name did not finish within $limit s" >&2
fi
if [ "$rc" -ne 0 ] && [ "$(log_size)" -gt "$log_from" ]; then
  echo "wine-run: what the wine server said meanwhile ($server_log):" >&2
  tail -c +"$((log_from + 1))" "$server_log" | tail -n 50 >&2
fi
exit "$rc"
