#!/usr/bin/env bash
# run-setup-road-test.sh CASE RUN-SETUP-SCRIPT RUN-DIR: tools/run-setup.sh built and run for real in
# RUN-DIR (one build that the cases share, one case at a time), each on a free port of its own.
#   WholeRoadHeadless        installs and starts the product; exit 0
#   DisplayThatCannotOpen    DISPLAY names a display with no server: the run ends at once, naming it
#   SimulatorEnded           the simulator is gone once the road starts: the summary and the last line
#                            say so and name the failed page; Try again is never clicked as Start
set -uo pipefail
case_name=$1
script=$2
run_dir=$3
dir=$(mktemp -d)
watcher=""
cleanup() {
  [ -z "$watcher" ] || kill "$watcher" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

# The build goes through the compiler cache when there is one, as the project's own builds do.
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
args=(--headless --port "$port")
display_env=()
case "$case_name" in
  WholeRoadHeadless) ;;
  DisplayThatCannotOpen)
    for n in $(seq $((1000 + RANDOM % 500)) 1600); do
      if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=:$n; break; fi
    done
    [ -n "${display:-}" ] || fail "no free display number"
    args=(--port "$port")
    display_env=(DISPLAY="$display" WAYLAND_DISPLAY=)
    ;;
  SimulatorEnded)
    # Ends this run's simulator (found by the path of its executable in RUN-DIR) once it is ready.
    (
      simulator="$run_dir/tools/simulator/korvane-simulator --port $port "
      for _ in $(seq 1 6000); do
        pid=$(pgrep -f -- "^$simulator" || true)
        if [ -n "$pid" ] && grep -qs '^maker services on' "$run_dir/state/simulator.log"; then
          kill -9 "$pid"
          exit 0
        fi
        sleep 0.02
      done
    ) &
    watcher=$!
    ;;
  *) fail "unknown case $case_name" ;;
esac

out=$(env "${display_env[@]}" KORVANE_RUN_SETUP_DIR="$run_dir" timeout 900 bash "$script" "${args[@]}" 2>&1)
rc=$?
echo "$out"
[ "$rc" != 124 ] || fail "the run did not end within 900 s"
last=$(tail -n 1 <<<"$out")
case "$case_name" in
  WholeRoadHeadless)
    [ "$rc" = 0 ] || fail "exit code $rc"
    [ "$last" = "run-setup: the product was installed and started" ] || fail "last line: $last"
    ;;
  DisplayThatCannotOpen)
    [ "$rc" != 0 ] || fail "exit code 0"
    [[ "$last" == "run-setup: FAILED: the setup's window cannot open: cannot open the display $display (DISPLAY)"*"tools/run-setup.sh --headless" ]] ||
      fail "last line does not name the display $display and --headless: $last"
    ;;
  SimulatorEnded)
    [ "$rc" != 0 ] || fail "exit code 0"
    grep -q "^  simulator:   no longer running: it ended during the run" <<<"$out" || fail "the summary does not say the simulator ended"
    grep -q "^  the setup ended on: the failed page" <<<"$out" || fail "the summary does not name the failed page"
    grep -q -- "--click start_app: skipped" <<<"$out" || fail "Start was clicked on the failed page"
    ! grep -q -- "--wait-end-page : done" <<<"$out" || fail "the end page was reported reached"
    [[ "$last" == "run-setup: FAILED: the product was not installed: the setup ended on the failed page"*"the simulator was no longer running"* ]] ||
      fail "last line does not say the setup ended on its failed page with the simulator gone: $last"
    ;;
esac
echo "as expected: $last"
