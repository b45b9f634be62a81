#!/usr/bin/env bash
# Runs one Windows GUI program under Wine on its own virtual display and passes its exit code
# through.
#   wine-gui-run.sh PROGRAM.exe [ARGS...]
# A wine server started without a display (by a console run) makes later window creation hang,
# so GUI runs never share the console prefix: each takes one of a few GUI prefixes of this checkout,
# exclusively, and that prefix's wine server lives only as long as the run's display.
# KORVANE_WINE_TIMEOUT: seconds before the program is killed (default 300; exit code 124).
# KORVANE_WINE_GUI_SLOTS: how many GUI runs may go at once (default 2, one prefix each).
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-env.sh"
korvane_wine_run_args wine-gui-run.sh "$@"
slots=${KORVANE_WINE_GUI_SLOTS:-2}
base="$korvane_wine_home/gui-$arch"
mkdir -p "$base"

# Take a free slot; when all are busy, wait for one.
slot=""
waited=0
while [ -z "$slot" ]; do
  for ((i = 0; i < slots; i++)); do
    exec {lock}>"$base/slot-$i.run-lock"
    if flock -n "$lock"; then slot=$i; break; fi
    exec {lock}>&-
  done
  if [ -z "$slot" ]; then
    if [ "$waited" -ge "$((limit + 120))" ]; then
      echo "wine-gui-run: no free GUI slot after $waited s" >&2
      exit 125
    fi
    sleep 1
    waited=$((waited + 1))
  fi
done

prefix=$(WINEARCH=$arch "$here/wine-prefix.sh" "$base/slot-$slot" {lock}>&-) || exit $?
korvane_wine_env "$arch" "$prefix"
export KORVANE_WINE_LOADER KORVANE_WINE_LIMIT="$limit" KORVANE_WINE_TOOLS="$here"
KORVANE_WINE_LOADER=$(korvane_wine_loader "$arch")

# Nothing from an earlier run may still hold this prefix's server.
timeout 60 wineserver -w {lock}>&- 2>/dev/null || wineserver -k {lock}>&- 2>/dev/null

# The program's server is watched as wine-run.sh watches it: one that ends under the program gets
# the program run once more.
xvfb-run -a -n "$((200 + 10 * slot))" -s "-screen 0 1024x768x24" bash -c '
  . "$KORVANE_WINE_TOOLS/wine-env.sh"
  work=$(mktemp -d "${TMPDIR:-/tmp}/wine-gui-run.XXXXXX") || exit 125
  korvane_wine_run_watched "$work" "$WINEPREFIX" "$KORVANE_WINE_LIMIT" "$KORVANE_WINE_LOADER" "$@"
  if [ "$server_ended" = 1 ]; then
    echo "wine-gui-run: the wine server ended while $(basename "$1") ran; running it once more" >&2
    korvane_wine_run_watched "$work" "$WINEPREFIX" "$KORVANE_WINE_LIMIT" "$KORVANE_WINE_LOADER" "$@"
    if [ "$server_ended" = 1 ]; then
      echo "wine-gui-run: the wine server ended again while $(basename "$1") ran" >&2
      rc=125
    fi
  fi
  rm -rf "$work"
  timeout 60 wineserver -w || wineserver -k
  exit $rc
' wine-gui-run "$@" {lock}>&-
rc=$?
if [ "$rc" -eq 124 ]; then
  echo "wine-gui-run: $1 did not finish within $limit s" >&2
fi
exit "$rc"
