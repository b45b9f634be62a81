#!/usr/bin/env bash
# Runs one Windows GUI program under Wine on its own virtual display and passes its exit code
# through.
#   wine-gui-run.sh PROGRAM.exe [ARGS...]
# A wine server started without a display (by a console run) makes later window creation hang,
# so GUI runs never share the console prefix: each takes one of a few GUI prefixes, exclusively,
# and that prefix's wine server lives only as long as the run's display.
# KORVANE_WINE_TIMEOUT: seconds before the program is killed (default 300; exit code 124).
# KORVANE_WINE_GUI_SLOTS: how many GUI runs may go at once (default 2, one prefix each).
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-env.sh"
korvane_wine_run_args wine-gui-run.sh "$@"
slots=${KORVANE_WINE_GUI_SLOTS:-2}
base="$korvane_cache_root/wine/gui-$arch"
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
export KORVANE_WINE_LOADER KORVANE_WINE_LIMIT="$limit"
KORVANE_WINE_LOADER=$(korvane_wine_loader "$arch")

# Nothing from an earlier run may still hold this prefix's server.
timeout 60 wineserver -w {lock}>&- 2>/dev/null || wineserver -k {lock}>&- 2>/dev/null

xvfb-run -a -n "$((200 + 10 * slot))" -s "-screen 0 1024x768x24" bash -c '
  timeout -k 10 "$KORVANE_WINE_LIMIT" "$KORVANE_WINE_LOADER" "$@"
  rc=$?
  timeout 60 wineserver -w || wineserver -k
  exit $rc
' wine-gui-run "$@" {lock}>&-
rc=$?
if [ "$rc" -eq 124 ]; then
  echo "wine-gui-run: $1 did not finish within $limit s" >&2
fi
exit "$rc"
