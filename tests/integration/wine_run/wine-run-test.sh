#!/usr/bin/env bash
# wine-run-test.sh CASE WINE-TOOLS-DIR HELPER.exe: one case of wine-run.sh. The helper's "mutex" mode
# says it runs (a file) and ends when told (another file).
set -uo pipefail
case_name=$1
tools=$2
helper=$3
dir=$(mktemp -d)
runner=""
cleanup() {
  : >"$dir/release"
  [ -z "$runner" ] || kill "$runner" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  [ ! -f "$dir/out" ] || sed 's/^/  wine-run: /' "$dir/out"
  exit 1
}
windows() { echo "Z:${1//\//\\}"; }
# Waits up to $2 seconds for the file $1.
wait_for() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    [ -e "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

. "$tools/wine-env.sh"

case "$case_name" in
  ServerThatEndsUnderTheProgramGetsItRunOnceMore)
    # The limit is far beyond what the run needs, and far below ctest's: a program left waiting
    # for its server is not what ends this test.
    KORVANE_WINE_TIMEOUT=240 bash "$tools/wine-run.sh" "$helper" mutex "KorvaneWineRun$$" \
      "$(windows "$dir/ready")" "$(windows "$dir/release")" >"$dir/out" 2>&1 &
    runner=$!
    wait_for "$dir/ready" 300 || fail "the helper did not start"
    prefix=$(WINEARCH=$(korvane_wine_arch_of "$helper") bash "$tools/wine-prefix.sh")
    server=$(korvane_wine_server_pid "$prefix") || fail "no wine server for $prefix"
    rm -f "$dir/ready"
    kill -TERM "$server"
    echo "ended the wine server $server of $prefix under the helper"
    wait_for "$dir/ready" 200 || fail "the helper was not run once more after its server ended"
    : >"$dir/release"
    for ((i = 0; i < 1200; i++)); do kill -0 "$runner" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$runner" 2>/dev/null && fail "wine-run.sh did not end within 120 s of the helper's release"
    wait "$runner"
    rc=$?
    runner=""
    [ "$rc" = 0 ] || fail "exit code $rc"
    grep -q "wine server ended" "$dir/out" || fail "no line saying the wine server ended"
    ;;
  AFailingProgramIsNotRunAgain)
    bash "$tools/wine-run.sh" "$helper" exit 3 >"$dir/out" 2>&1
    rc=$?
    [ "$rc" = 3 ] || fail "exit code $rc, not the program's 3"
    ! grep -q "once more" "$dir/out" || fail "run again"
    ;;
  *) fail "unknown case $case_name" ;;
esac
cat "$dir/out"
echo "passed: $case_name"
