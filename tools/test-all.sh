#!/usr/bin/env bash
# Builds both builds and runs every test: Linux (plain, ASan+UBSan, TSan) and Windows under Wine.
# Installs what is missing first. Usage: tools/test-all.sh [--linux-only] [--no-sanitizers]
# Each phase prints its duration as it ends, and the run ends with a table of them.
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
run_started=$SECONDS
phases=()
phase_name=""
phase_started=0
# phase NAME: ends the phase that is running (printing its duration) and starts NAME.
phase() {
  if [ -n "$phase_name" ]; then
    local took=$((SECONDS - phase_started))
    phases+=("$(printf '%6d s  %s' "$took" "$phase_name")")
    echo "=== $phase_name: $took s"
  fi
  phase_name=${1:-}
  phase_started=$SECONDS
  [ -z "$phase_name" ] || echo "=== $phase_name"
}

setup_args=()
[ "$linux_only" = 1 ] && setup_args+=(--linux-only)
phase "machine set-up (tools/setup-machine.sh)"
bash tools/setup-machine.sh "${setup_args[@]}" || { echo "machine setup failed" >&2; exit 1; }

# One compiler cache for all builds: the builds share most of their objects (the shipped Windows
# build differs from the tested one only where the services' addresses are compiled in), and a
# rerun on the same machine compiles only what changed. Paths are hashed relative to the checkout
# so that another clone hits the same entries.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-time_macros}
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

total_pass=0
total_fail=0
failed_runs=()

# Runs ctest in a build folder and adds its counts to the totals.
run_ctest() {
  local name=$1 dir=$2; shift 2
  local log="$dir/ctest-summary.log"
  phase "tests: $name"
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

build() {   # build NAME [TARGET...] -- CONFIGURE-ARGS...
  local name=$1; shift
  local targets=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do targets+=(--target "$1"); shift; done
  shift
  phase "build: $name"
  if ! cmake "$@" "${launcher[@]}" >"$root/build/configure-$name.log" 2>&1; then
    cat "$root/build/configure-$name.log"; failed_runs+=("$name (configure)"); total_fail=$((total_fail + 1)); return 1
  fi
  if ! cmake --build "build/$name" -j"$jobs" "${targets[@]}"; then
    failed_runs+=("$name (build)"); total_fail=$((total_fail + 1)); return 1
  fi
}

mkdir -p build
. tools/shipped-checks.sh
if build linux -- --preset linux; then run_ctest linux build/linux; fi
if [ "$sanitizers" = 1 ]; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  if build asan -- --preset asan; then run_ctest asan build/asan; fi
  if build tsan -- --preset tsan; then run_ctest tsan build/tsan; fi
fi

# Sets `deps` to the Windows dependency prefix of an arch (cmake/win-deps.sh); false, with the
# failure counted, when it cannot be made. A first build of an arch takes some minutes; later
# runs find it in the cache at once.
win_deps() {
  phase "Windows dependencies ($1)"
  deps=$(KORVANE_WIN_ARCH=$1 bash cmake/win-deps.sh | tail -n 1)
  if [ -z "$deps" ] || [ ! -d "$deps" ]; then
    failed_runs+=("windows $1 (dependencies)"); total_fail=$((total_fail + 1)); return 1
  fi
  echo "Windows dependencies ($1): $deps"
}

# The shipped setup of an arch, built with the maker's services at a loopback port, driven under Wine
# through the install road as a user would (the program itself takes no test switch). Only the
# setup is built; the compiler cache gives it every object that does not name the services.
shipped_under_wine() {   # shipped_under_wine PRESET DEPS TEST-BUILD-DIR
  local preset=$1 deps=$2 tests=$3 port=${KORVANE_SHIPPED_PORT:-47915}
  local base=http://127.0.0.1:$port
  build "$preset-shipped" korvane-setup -- --preset "$preset" -B "build/$preset-shipped" -DKORVANE_WIN_DEPS="$deps" \
    -DKORVANE_TESTS=OFF -DKORVANE_LOG_SERVICE_URL="$base" -DKORVANE_WEB_SITE_URL="$base" \
    -DKORVANE_GEOIP_URL="$base/csv" -DKORVANE_ANALYTICS_URL="$base/collect" -DKORVANE_DOWNLOAD_HOST="127.0.0.1:$port" ||
    return 0
  KORVANE_WINE_SHIPPED_SETUP="$root/build/$preset-shipped/app/korvane-setup.exe" KORVANE_WINE_SHIPPED_PORT=$port \
    run_ctest "$preset shipped setup" "$tests" -R TheShippedExecutable
}

if [ "$linux_only" = 0 ]; then
  # The shipped 32-bit build. Its tests run under Wine where the machine can run 32-bit programs;
  # elsewhere the same sources are built for x86_64 and tested from there, and of the 32-bit build
  # only what ships is built (for the checks of its imports and sizes).
  run32=0
  WINEARCH=win32 bash tools/wine/wine-prefix.sh --check 2>/dev/null && run32=1
  shipped_only=()
  if [ "$run32" = 0 ]; then
    echo "32-bit programs cannot run on this machine: the Windows tests run from the x86_64 build"
    shipped_only=(korvane-setup mirelda-setup)
  fi
  if win_deps i686 && build windows "${shipped_only[@]}" -- --preset windows -DKORVANE_WIN_DEPS="$deps"; then
    phase "checks: imports and sizes of what ships"
    if ! check_imports build/windows; then failed_runs+=("windows (imports)"); total_fail=$((total_fail + 1)); fi
    if ! check_sizes build/windows; then failed_runs+=("windows (sizes)"); total_fail=$((total_fail + 1)); fi
    if [ "$run32" = 1 ]; then
      run_ctest windows build/windows
      shipped_under_wine windows "$deps" build/windows
    fi
  fi
  if [ "$run32" = 0 ]; then
    if win_deps x86_64 && build windows64 -- --preset windows64 -DKORVANE_WIN_DEPS="$deps"; then
      run_ctest windows64 build/windows64
      shipped_under_wine windows64 "$deps" build/windows64
    fi
  fi
fi
phase

echo
echo "phases (wall time, $jobs cores):"
printf '%s\n' "${phases[@]}"
printf '%6d s  whole run\n' "$((SECONDS - run_started))"
echo
if [ ${#failed_runs[@]} -gt 0 ]; then
  echo "failed: ${failed_runs[*]}"
fi
echo "total: $total_pass passed, $total_fail failed"
[ "$total_fail" = 0 ]
