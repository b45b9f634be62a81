#!/usr/bin/env bash
# Builds both builds and runs every test: Linux (plain, ASan+UBSan, TSan) and Windows under Wine.
# Installs what is missing first. Usage: tools/test-all.sh [--linux-only] [--no-sanitizers]
set -uo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)
linux_only=0
sanitizers=1
for a in "$@"; do
  case "$a" in
    --linux-only) linux_only=1 ;;
    --no-sanitizers) sanitizers=0 ;;
    *) echo "unknown option: $a" >&2; exit 2 ;;
  esac
done

jobs=$(nproc)
setup_args=()
[ "$linux_only" = 1 ] && setup_args+=(--linux-only)
bash tools/setup-machine.sh "${setup_args[@]}" || { echo "machine setup failed" >&2; exit 1; }

total_pass=0
total_fail=0
failed_runs=()

# Runs ctest in a build folder and adds its counts to the totals.
run_ctest() {
  local name=$1 dir=$2; shift 2
  local log="$dir/ctest-summary.log"
  echo "=== tests: $name"
  ctest --test-dir "$dir" -j"$jobs" --output-on-failure --timeout 900 "$@" 2>&1 | tee "$log"
  local line pass total
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then
    if grep -q 'No tests were found' "$log"; then return 0; fi
    failed_runs+=("$name (ctest did not finish)"); total_fail=$((total_fail + 1)); return 0
  fi
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  local fail
  fail=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
  pass=$((total - fail))
  total_pass=$((total_pass + pass)); total_fail=$((total_fail + fail))
  [ "$fail" = 0 ] || failed_runs+=("$name")
}

build() {
  local name=$1; shift
  echo "=== build: $name"
  if ! cmake "$@" >"$root/build/configure-$name.log" 2>&1; then
    cat "$root/build/configure-$name.log"; failed_runs+=("$name (configure)"); total_fail=$((total_fail + 1)); return 1
  fi
  if ! cmake --build "build/$name" -j"$jobs"; then
    failed_runs+=("$name (build)"); total_fail=$((total_fail + 1)); return 1
  fi
}

mkdir -p build
if build linux --preset linux; then run_ctest linux build/linux; fi
if [ "$sanitizers" = 1 ]; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  if build asan --preset asan; then run_ctest asan build/asan; fi
  if build tsan --preset tsan; then run_ctest tsan build/tsan; fi
fi

if [ "$linux_only" = 0 ]; then
  echo "=== Windows dependencies"
  deps=$(bash cmake/win-deps.sh | tail -n 1)
  if [ -z "$deps" ] || [ ! -d "$deps" ]; then
    failed_runs+=("windows (dependencies)"); total_fail=$((total_fail + 1))
  else
    export KORVANE_WIN_DEPS="$deps"
    bash tools/wine/wine-prefix.sh >/dev/null
    if build windows --preset windows -DKORVANE_WIN_DEPS="$deps"; then run_ctest windows build/windows; fi
  fi
fi

echo
if [ ${#failed_runs[@]} -gt 0 ]; then
  echo "failed: ${failed_runs[*]}"
fi
echo "total: $total_pass passed, $total_fail failed"
[ "$total_fail" = 0 ]
