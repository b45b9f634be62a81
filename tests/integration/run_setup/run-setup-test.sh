#!/usr/bin/env bash
# run-setup-test.sh CASE RUN-SETUP-SCRIPT: one case of tools/run-setup.sh's refusals. The script
# runs against a folder of the test's own, with a sentinel in its state that must survive.
set -uo pipefail
case_name=$1
script=$2
dir=$(mktemp -d)
holder=""
cleanup() {
  [ -z "$holder" ] || kill "$holder" 2>/dev/null
  wait 2>/dev/null
  chmod -R u+rwx "$dir" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

run_dir=$dir/run-setup
mkdir -p "$run_dir/state"
echo keep >"$run_dir/state/sentinel"
# The folder cases run the script as a user for whom owners and modes count: nobody when the test
# runs as root.
as_user=()
user=$(id -un)
unprivileged() {
  if [ "$(id -u)" = 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
    user=nobody
    chmod 755 "$dir"
  fi
}

# A listener on a free loopback port; prints the port.
listen() {
  python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(1)
print(s.getsockname()[1], flush=True)
time.sleep(120)' >"$dir/port" &
  holder=$!
  for _ in $(seq 1 100); do [ -s "$dir/port" ] && break; sleep 0.05; done
  port=$(cat "$dir/port")
  [ -n "$port" ] || fail "no listener"
}

case "$case_name" in
  BusyPortIsRefusedBeforeAnythingIsDeletedOrBuilt)
    listen
    expected="port $port is busy"
    ;;
  ASecondRunIsRefusedWhileOneIsGoing)
    # This process stands for the first run: it holds the folder's lock. The port is free.
    exec 8>"$run_dir/run.lock"
    flock 8
    port=47999
    expected="another tools/run-setup.sh is running"
    ;;
  AStateFolderThatCannotBeEmptiedStopsTheRunBeforeAnythingIsDeleted)
    unprivileged
    locked=$run_dir/state/root/drive_c/locked
    mkdir -p "$locked" "$run_dir/state/simulator"
    echo keep >"$locked/kept"
    echo keep >"$run_dir/state/simulator/received.jsonl"
    [ "$user" != nobody ] || chown -R nobody:nogroup "$run_dir"
    chmod 555 "$locked"
    port=47998
    expected="the last run's state cannot be deleted: $user cannot empty the folder $locked"
    ;;
  ABuildFolderOfAnotherUserIsNamed)
    # The test's user owns the folder; as anyone but root, one they cannot write is the nearest case.
    unprivileged
    [ "$user" = nobody ] || chmod 555 "$run_dir"
    port=47997
    expected="the build folder $run_dir is not writable for $user"
    ;;
  *) fail "unknown case $case_name" ;;
esac

out=$(KORVANE_RUN_SETUP_DIR=$run_dir timeout 60 "${as_user[@]}" bash "$script" --headless --port "$port" 2>&1)
rc=$?
echo "$out"
[ "$rc" != 0 ] || fail "exit code 0"
[ "$rc" != 124 ] || fail "not refused within 60 s"
last=$(tail -n 1 <<<"$out")
[[ "$last" == *"FAILED"*"$expected"* ]] || fail "last line is not the refusal ('$expected'): $last"
[ -f "$run_dir/state/sentinel" ] || fail "the previous run's state was deleted"
if [ -n "${locked:-}" ]; then
  [ -f "$locked/kept" ] && [ -f "$run_dir/state/simulator/received.jsonl" ] || fail "the previous run's state was half deleted"
fi
[ ! -e "$run_dir/configure.log" ] && [ ! -e "$run_dir/build.log" ] || fail "configured or built before refusing"
echo "refused at once: $last"
