#!/usr/bin/env bash
# The setup against the local maker-services simulator (127.0.0.1 only).
#
#   tools/run-setup.sh [--headless] [--port N]
#
# Builds the setup in build/run-setup with the maker's services set to the simulator's address
# (build settings: the program itself has no switch for it), starts the simulator, then runs the
# whole install road: with a display, the setup's window (you click Install, then Start); without
# one, the road probe (a test tool around the same start-up) clicks Install, waits for the end page,
# clicks Start and saves a screenshot of each page on the way (on the failed page it stops there).
# The installed product records its start. Every run starts from fresh state in
# build/run-setup/state and ends with a summary, which also says when the simulator ended early.
#
# Exits 0 only when the product was installed and started (and, with a display, the setup ended
# without an error); otherwise the last line says what failed. One run at a time: build/run-setup
# holds one build and one state, so a second run while one is going is refused.
# KORVANE_RUN_SETUP_DIR puts the build and state elsewhere (default build/run-setup).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

fail() {
  printf 'run-setup: FAILED: %s\n' "$*" >&2
  exit 1
}

port=${KORVANE_SIMULATOR_PORT:-47831}
headless=0
while [ $# -gt 0 ]; do
  case "$1" in
    --headless) headless=1 ;;
    --port) [ $# -ge 2 ] || fail "--port needs a number"; port=$2; shift ;;
    *) echo "usage: tools/run-setup.sh [--headless] [--port N]" >&2; exit 2 ;;
  esac
  shift
done
case "$port" in '' | *[!0-9]*) fail "--port $port is not a port number" ;; esac
[ "$port" -ge 1 ] && [ "$port" -le 65535 ] || fail "--port $port is not a port number (1-65535)"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then headless=1; fi

build=${KORVANE_RUN_SETUP_DIR:-$root/build/run-setup}
state=$build/state
base=http://127.0.0.1:$port
started=$SECONDS
step() { printf -- '--> %s\n' "$*"; }

# Nothing is deleted or rebuilt before these checks. The build folder must be this user's to write
# (one left by a run as another user, say with sudo, is not). The lock's descriptor is closed for
# every program started here, so a product left running does not hold it.
user=$(id -un)
mkdir -p "$build" 2>/dev/null || fail "cannot make the build folder $build as $user (another folder: KORVANE_RUN_SETUP_DIR=...)"
if [ ! -w "$build" ] || [ ! -x "$build" ] || ! { exec 9<>"$build/run.lock"; } 2>/dev/null; then
  fail "the build folder $build is not writable for $user (it belongs to $(stat -c %U "$build")): give it back with chown, delete it, or choose another with KORVANE_RUN_SETUP_DIR=..."
fi
if ! flock -n 9; then
  other=$(head -n 1 "$build/run.lock" 2>/dev/null || true)
  fail "another tools/run-setup.sh is running${other:+ ($other)}; it uses $build: wait for it to end"
fi
printf 'process %s, port %s\n' "$$" "$port" >"$build/run.lock"
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  fail "port $port is busy (another program listens on 127.0.0.1:$port): choose another with --port N"
fi
# The last run's state is deleted whole or not at all: a folder in it that this user cannot empty
# stops the run before anything is deleted.
if [ -d "$state" ]; then
  blocked=$(find "$state" -type d ! \( -readable -writable -executable \) -print -quit 2>/dev/null || true)
  if [ -n "$blocked" ]; then
    fail "the last run's state cannot be deleted: $user cannot empty the folder $blocked (it belongs to $(stat -c %U "$blocked")); nothing was deleted: fix its permissions, delete $state, or choose another folder with KORVANE_RUN_SETUP_DIR=..."
  fi
fi

# The machine's packages: checked again only when the package set or the set-up script changed.
machine_stamp=$build/machine-ready
machine_key="$(sha256sum tools/setup-machine.sh | cut -c1-16) $(stat -c %Y /var/lib/dpkg/status 2>/dev/null || echo 0)"
if [ "$(cat "$machine_stamp" 2>/dev/null)" = "$machine_key" ]; then
  step "the machine's packages: unchanged since the last run"
else
  step "checking the machine's packages (tools/setup-machine.sh --linux-only)"
  if ! bash tools/setup-machine.sh --linux-only 9>&- 2>&1 | sed -u 's/^/    /'; then
    fail "tools/setup-machine.sh --linux-only could not install what the build needs (see above)"
  fi
  # Read again: an installation changes the package set.
  echo "$(sha256sum tools/setup-machine.sh | cut -c1-16) $(stat -c %Y /var/lib/dpkg/status 2>/dev/null || echo 0)" >"$machine_stamp"
fi

# Configured again only when the settings differ; the build itself notices changed build files.
settings=(-G Ninja -DCMAKE_BUILD_TYPE=Debug
  -DKORVANE_LOG_SERVICE_URL="$base" -DKORVANE_WEB_SITE_URL="$base" -DKORVANE_GEOIP_URL="$base/csv"
  -DKORVANE_ANALYTICS_URL="$base/collect" -DKORVANE_DOWNLOAD_HOST="127.0.0.1:$port")
if [ -f "$build/build.ninja" ] && [ "$(cat "$build/configured-with" 2>/dev/null)" = "${settings[*]}" ]; then
  step "build settings unchanged (the maker's services at $base)"
else
  step "configuring $build: the maker's services at $base (log: $build/configure.log)"
  rm -f "$build/configured-with"
  if ! cmake -S . -B "$build" "${settings[@]}" >"$build/configure.log" 2>&1 9>&-; then
    tail -n 30 "$build/configure.log"
    fail "configuring the build failed: $build/configure.log"
  fi
  echo "${settings[*]}" >"$build/configured-with"
fi

step "building korvane-setup, the road probe, korvane-simulator and the signed test installer (log: $build/build.log)"
if ! cmake --build "$build" --target korvane-setup korvane-road-probe korvane-simulator korvane_testinstaller_signed \
     korvane_testinstaller_shim -j4 >"$build/build.log" 2>&1 9>&-; then
  tail -n 30 "$build/build.log"
  fail "the build failed: $build/build.log"
fi
probe=$build/tests/integration/e2e/korvane-road-probe
setup=$build/app/korvane-setup
simulator_exe=$build/tools/simulator/korvane-simulator
installer=$build/fixtures/installer/installer.exe
for f in "$setup" "$simulator_exe" "$installer" "$build/fixtures/installer/ca/ca.pem"; do
  [ -e "$f" ] || fail "the build did not make $f"
done
[ "$headless" = 0 ] || [ -x "$probe" ] || fail "the build did not make the road probe ($probe)"

step "fresh state in $state (Windows-like root, simulator records)"
if ! error=$(rm -rf "$state" 2>&1); then
  fail "the last run's state in $state could not be deleted entirely: ${error%%$'\n'*}"
fi
mkdir -p "$state/root" "$state/simulator" || fail "cannot make the state folder $state"
export KORVANE_ROOT=$state/root

step "trusting the test CA that signed the test installer (the machine's own roots are not touched)"
mkdir -p "$state/root/trust"
cp "$build/fixtures/installer/ca/ca.pem" "$state/root/trust/korvane-test-ca.pem"

step "starting the maker-services simulator on $base (serving $installer)"
"$simulator_exe" --port "$port" --out "$state/simulator" --installer "$installer" >"$state/simulator.log" 2>&1 9>&- &
simulator=$!
trap 'kill "$simulator" 2>/dev/null; wait "$simulator" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  if grep -qs '^maker services on' "$state/simulator.log"; then break; fi
  if ! kill -0 "$simulator" 2>/dev/null; then
    tail -n 20 "$state/simulator.log"
    fail "the simulator did not start on port $port (see $state/simulator.log; another port: --port N)"
  fi
  sleep 0.1
done
grep -qs '^maker services on' "$state/simulator.log" || fail "the simulator did not report ready within 10 s ($state/simulator.log)"

# The setup starts the signed installer (a PE) through "wine": here the Linux test installer.
# Its console output (and the kit's) goes to its own log; the steps and the summary come here.
export PATH=$build/tools/testinstaller/wine-shim:$PATH
shots=$state/screenshots
setup_rc=0
# The headless road ends by itself (each wait of the probe gives up after a minute); this bound is
# for a setup that hangs all the same.
road_limit=600
if [ "$headless" = 1 ]; then
  step "running the setup headless (no display): Install, the end page, Start; pages saved in $shots"
  mkdir -p "$shots"
  timeout -k 10 "$road_limit" "$probe" --shot "$shots/1-first-page.png" --click install_btn \
    --shot "$shots/2-installing.png" --wait-end-page --shot "$shots/3-last-page.png" --click start_app \
    --quit-after 5000 >"$state/setup.log" 2>&1 9>&- || setup_rc=$?
  # The setup's own console output may share their lines.
  grep -oE -- '--[a-z-]+ [^:]*: (done|failed|skipped).*|stopped on .*' "$state/setup.log" | sed 's/^/    /' || true
  [ "$setup_rc" != 124 ] && [ "$setup_rc" != 137 ] ||
    fail "the setup did not end within $road_limit s and was stopped (setup output: $state/setup.log)"
else
  step "running the setup in a window: click Install, then Start on the end page (or close it)"
  "$setup" >"$state/setup.log" 2>&1 9>&- || setup_rc=$?
  if [ "$setup_rc" != 0 ] && display_error=$(grep -om1 'cannot open the display [^;]*' "$state/setup.log"); then
    fail "the setup's window cannot open: $display_error (setup output: $state/setup.log); without a window: tools/run-setup.sh --headless"
  fi
fi
sleep 0.5
# The simulator ends only with this script: one that ended before is why the road failed.
simulator_ended=""
if ! kill -0 "$simulator" 2>/dev/null; then
  simulator_rc=0
  wait "$simulator" 2>/dev/null || simulator_rc=$?
  simulator_ended="it ended during the run with exit code $simulator_rc ($state/simulator.log)"
fi
stopped_on=$(grep -om1 'stopped on .*' "$state/setup.log" | sed 's/^stopped on //' || true)

runlog=$(find "$state/root" -name '*.exe.log' \( -path '*Temp*' -o -path '*Desktop*' \) | head -n 1)
installer_log=$(find "$state/root" -path '*Temp*' -name '*_Setup_*.log' | head -n 1)
source_line=$(grep -ho 'Configure Load From [A-Za-z]*' "$state/setup.log" | head -n 1 || true)
echo
echo "Summary ($((SECONDS - started)) s)"
echo "  descriptor:  ${source_line:-not logged} (XML: the simulator's reply; File: the embedded descriptor)"
echo "  run log:     ${runlog:-none}"
echo "  installer's log: ${installer_log:-none}"
echo "  trace file:  $(find "$state/root" -name VK_GetDownloaderInfo.log | head -n 1)"
echo "  setup output: $state/setup.log"
[ "$headless" = 1 ] && echo "  screenshots: $shots"
[ -z "$stopped_on" ] || echo "  the setup ended on: $stopped_on"
echo "  simulator:   ${simulator_ended:+no longer running: }${simulator_ended:-running until the end}"
echo "  events the simulator received (category / action / label):"
grep -o 'collect GET [0-9]*  .*' "$state/simulator.log" | sed 's/^collect GET [0-9]*  /    /; s/  cd1=.*//' || true
grep -o 'collect POST [0-9]*  .*' "$state/simulator.log" | sed 's/^collect POST [0-9]*  /    /; s/  cd1=.*//' || true
echo "  requests to the maker's services (descriptor, log, geolocation, events; not the installer's download):"
echo "               $state/simulator/received.jsonl"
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
echo

why=${stopped_on:+the setup ended on $stopped_on}
if [ -n "$simulator_ended" ]; then why="${why:+$why; }the simulator was no longer running: $simulator_ended"; fi
if [ -z "$product" ]; then
  fail "the product was not installed${why:+: $why} (run log: ${runlog:-none}; setup output: $state/setup.log)"
fi
if [ -z "$starts" ]; then
  fail "the product was installed but not started (setup output: $state/setup.log)"
fi
if [ "$headless" = 1 ] && failed_step=$(grep -oE -m1 -- '--[a-z-]+ [^:]*: failed.*' "$state/setup.log"); then
  fail "a step of the road probe failed: $failed_step"
fi
if [ "$headless" = 0 ] && [ "$setup_rc" != 0 ]; then
  fail "the setup ended with exit code $setup_rc (setup output: $state/setup.log)"
fi
echo "run-setup: the product was installed and started"
