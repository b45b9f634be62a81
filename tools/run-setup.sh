#!/usr/bin/env bash
# The setup against the local maker-services simulator (127.0.0.1 only).
#
#   tools/run-setup.sh [--headless] [--port N]
#
# Builds the setup in build/run-setup with the maker's services set to the simulator's address
# (build settings: the program itself has no switch for it), starts the simulator, then runs the
# whole install road: with a display, the setup's window (you click Install, then Start); without
# one, the road probe (a test tool around the same start-up) clicks Install, waits for the end page,
# clicks Start and saves a screenshot of each page on the way. The installed product records its
# start. Every run starts from fresh state in build/run-setup/state and ends with a summary.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

port=${KORVANE_SIMULATOR_PORT:-47831}
headless=0
while [ $# -gt 0 ]; do
  case "$1" in
    --headless) headless=1 ;;
    --port) port=$2; shift ;;
    *) echo "usage: tools/run-setup.sh [--headless] [--port N]" >&2; exit 2 ;;
  esac
  shift
done
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then headless=1; fi

build=$root/build/run-setup
state=$build/state
base=http://127.0.0.1:$port
step() { printf '%s\n' "--> $*"; }

step "checking the machine's packages (tools/setup-machine.sh --linux-only)"
bash tools/setup-machine.sh --linux-only >/dev/null

step "configuring $build: the maker's services at $base"
mkdir -p "$build"
if ! cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
     -DKORVANE_LOG_SERVICE_URL="$base" -DKORVANE_WEB_SITE_URL="$base" -DKORVANE_GEOIP_URL="$base/csv" \
     -DKORVANE_ANALYTICS_URL="$base/collect" -DKORVANE_DOWNLOAD_HOST="127.0.0.1:$port" >"$build/configure.log" 2>&1; then
  tail -n 30 "$build/configure.log"; echo "configuring failed: $build/configure.log"; exit 1
fi

step "building korvane-setup, the road probe, korvane-simulator and the signed test installer (log: $build/build.log)"
if ! cmake --build "$build" --target korvane-setup korvane-road-probe korvane-simulator korvane_testinstaller_signed \
     korvane_testinstaller_shim -j4 >"$build/build.log" 2>&1; then
  tail -n 30 "$build/build.log"; echo "the build failed: $build/build.log"; exit 1
fi

step "fresh state in $state (Windows-like root, simulator records)"
rm -rf "$state"
mkdir -p "$state/root" "$state/simulator"
export KORVANE_ROOT=$state/root

step "trusting the test CA that signed the test installer (the machine's own roots are not touched)"
mkdir -p "$state/root/trust"
cp "$build/fixtures/installer/ca/ca.pem" "$state/root/trust/korvane-test-ca.pem"

installer=$build/fixtures/installer/installer.exe
step "starting the maker-services simulator on $base (serving $installer)"
"$build/tools/simulator/korvane-simulator" --port "$port" --out "$state/simulator" --installer "$installer" \
  >"$state/simulator.log" 2>&1 &
simulator=$!
trap 'kill "$simulator" 2>/dev/null; wait "$simulator" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  if grep -qs '^maker services on' "$state/simulator.log"; then break; fi
  if ! kill -0 "$simulator" 2>/dev/null; then
    cat "$state/simulator.log"; echo "the simulator did not start (another program on port $port? try --port N)"; exit 1
  fi
  sleep 0.1
done

# The setup starts the signed installer (a PE) through "wine": here the Linux test installer.
export PATH=$build/tools/testinstaller/wine-shim:$PATH
shots=$state/screenshots
if [ "$headless" = 1 ]; then
  step "running the setup headless (no display): Install, the end page, Start; pages saved in $shots"
  mkdir -p "$shots"
  "$build/tests/integration/e2e/korvane-road-probe" --shot "$shots/1-first-page.png" --click install_btn \
    --shot "$shots/2-installing.png" --wait-visible start_app --shot "$shots/3-end-page.png" --click start_app \
    --quit-after 5000 >"$state/setup.log" 2>&1 || true
  grep -E '^--' "$state/setup.log" | sed 's/^/    /' || true
else
  step "running the setup in a window: click Install, then Start on the end page (or close it)"
  "$build/app/korvane-setup" >"$state/setup.log" 2>&1 || true
fi
sleep 0.5

runlog=$(find "$state/root" -name '*.exe.log' \( -path '*Temp*' -o -path '*Desktop*' \) | head -n 1)
installer_log=$(find "$state/root" -path '*Temp*' -name '*_Setup_*.log' | head -n 1)
source_line=$(grep -ho 'Configure Load From [A-Za-z]*' "$state/setup.log" | head -n 1 || true)
echo
echo "Summary"
echo "  descriptor:  ${source_line:-not logged} (XML: the simulator's reply; File: the embedded descriptor)"
echo "  run log:     ${runlog:-none}"
echo "  installer's log: ${installer_log:-none}"
echo "  trace file:  $(find "$state/root" -name VK_GetDownloaderInfo.log | head -n 1)"
echo "  setup output: $state/setup.log"
[ "$headless" = 1 ] && echo "  screenshots: $shots"
echo "  events the simulator received (category / action / label):"
grep -o 'collect GET [0-9]*  .*' "$state/simulator.log" | sed 's/^collect GET [0-9]*  /    /; s/  cd1=.*//' || true
grep -o 'collect POST [0-9]*  .*' "$state/simulator.log" | sed 's/^collect POST [0-9]*  /    /; s/  cd1=.*//' || true
echo "  all requests: $state/simulator/received.jsonl"
echo
folder=$(grep -ho '/DIR="[^"]*"' "$state/setup.log" | head -n 1 | sed 's#^/DIR="##; s#\\"$##' || true)
product=$(find "$state/root" -name Ravelmoor.exe ! -path '*Temp*' | head -n 1)
if [ -n "$product" ]; then
  echo "  product installed at: ${folder:-?} (on this machine: $(dirname "$product"))"
else
  echo "  product installed at: nowhere (see the run log)"
fi
starts=$(find "$state/root" -name korvane-testproduct-starts.txt | head -n 1)
echo "  product started: $([ -n "$starts" ] && echo "yes, recorded in $starts" || echo no)"
