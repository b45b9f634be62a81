#!/usr/bin/env bash
# setup-machine-test.sh SETUP-MACHINE-SCRIPT: tools/setup-machine.sh's wait for the package manager,
# under the script's own shell options, with lock files of the test's own held as an installation
# holds them (several at once, the first of them too).
set -euo pipefail
script=$1
dir=$(mktemp -d)
holders=()
cleanup() {
  for h in "${holders[@]}"; do kill "$h" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

# Defines the functions and installs nothing.
source "$script"
apt_locks=("$dir/lock-frontend" "$dir/lock" "$dir/lists-lock" "$dir/archives-lock")
touch "${apt_locks[@]}"

pid=$(lock_holder) || fail "lock_holder failed with no lock held (exit $?)"
[ -z "$pid" ] || fail "a holder ($pid) reported with no lock held"

# Each holder is one process with a POSIX lock on its file, as apt and dpkg take them.
for f in "${apt_locks[@]}"; do
  python3 -c '
import fcntl, sys, time
f = open(sys.argv[1], "w")
fcntl.lockf(f, fcntl.LOCK_EX)
time.sleep(120)' "$f" &
  holders+=($!)
done
for _ in $(seq 1 200); do
  held=0
  for h in "${holders[@]}"; do grep -q "POSIX .* $h " /proc/locks && held=$((held + 1)); done
  [ "$held" = 4 ] && break
  sleep 0.05
done
[ "$held" = 4 ] || fail "the holders did not take their locks"

for attempt in 1 2 3 4 5; do
  pid=$(lock_holder) || fail "lock_holder failed (exit $?) on attempt $attempt while the locks are held"
  [ "$pid" = "${holders[0]}" ] || fail "lock_holder said '$pid', not the first lock's holder ${holders[0]}"
done

rc=0
out=$(KORVANE_APT_LOCK_WAIT=2 wait_for_package_manager 2>&1) || rc=$?
echo "$out"
[ "$rc" = 1 ] || fail "the wait ended with $rc, not 1, while the lock is still held"
grep -q "^waiting for the package manager: process ${holders[0]} ([^)]*) holds its lock (0 s so far)$" <<<"$out" ||
  fail "no line saying what the wait is for"
grep -q "still held by process ${holders[0]} after 2 s" <<<"$out" || fail "no line saying the wait gave up"

for h in "${holders[@]}"; do kill "$h"; done
wait 2>/dev/null || true
holders=()
out=$(wait_for_package_manager 2>&1) || fail "the wait failed with the locks free"
[ -z "$out" ] || fail "the wait said something with the locks free: $out"
echo "the wait names the holder and ends when the locks are free"
