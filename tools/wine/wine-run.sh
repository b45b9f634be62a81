#!/usr/bin/env bash
# Runs one Windows console program under Wine and passes its exit code through.
#   wine-run.sh PROGRAM.exe [ARGS...]
# Used as CMAKE_CROSSCOMPILING_EMULATOR, so ctest (also with -j) runs the test binaries through it:
# all runs of one arch share one prefix and its wine server; the prefix is made once
# (wine-prefix.sh). A 32-bit program runs in a win32 prefix, a 64-bit one in a win64 prefix.
# KORVANE_WINE_TIMEOUT: seconds before the program is killed (default 300; exit code 124).
# KORVANE_WINE_PERSIST: seconds the shared wine server stays up once idle (default 60), so a run
# of many test binaries does not start Wine's services again for each one.
# The output appears when the program ends, its lines without the CR that the Windows C runtime
# adds, so tools that read them (test discovery) see plain lines.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-env.sh"
korvane_wine_run_args wine-run.sh "$@"

prefix=$(WINEARCH=$arch "$here/wine-prefix.sh") || exit $?
korvane_wine_env "$arch" "$prefix"
loader=$(korvane_wine_loader "$arch")
# Starts the server, or leaves the running one alone. Detached from our output pipes.
wineserver -p"${KORVANE_WINE_PERSIST:-60}" </dev/null >/dev/null 2>&1 || true

# The program's output goes to files, printed when it ends. Wine starts helper processes
# (services.exe, winedevice.exe, ...) from whichever program comes first in a server session, and
# they keep that program's stderr open until the server exits: a pipe given to the program would
# not reach end-of-file before then, and whoever reads it (ctest) would stall.
work=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exit 125
trap 'rm -rf "$work"' EXIT
timeout -k 10 "$limit" "$loader" "$@" >"$work/out" 2>"$work/err"
rc=$?
# The Wine loader itself killed by SIGSEGV (a program's own crash ends with its exception code, not
# a signal) is Wine's fault, seen now and then as a program ends: the program runs once more.
if [ "$rc" -eq 139 ]; then
  echo "wine-run: the Wine loader crashed (signal 11) running $1; running it once more" >&2
  timeout -k 10 "$limit" "$loader" "$@" >"$work/out" 2>"$work/err"
  rc=$?
fi
sed 's/\r$//' "$work/out"
sed 's/\r$//' "$work/err" >&2

if [ "$rc" -eq 124 ]; then
  echo "wine-run: $1 did not finish within $limit s" >&2
fi
exit "$rc"
