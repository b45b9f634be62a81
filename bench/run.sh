#!/usr/bin/env bash
# Download benchmark: the engine against aria2c (-x10 -s10 -k1M) and curl (one stream), fetching a
# 256 MiB generated file from the test server on 127.0.0.1, first with every connection capped, then
# uncapped. Prints for each the wall time, the CPU time (user + system) and the number of requests,
# and the ratios to aria2c and, when capped, to the link's limit (ten connections at the cap).
#
#   bench/run.sh
#
# KORVANE_BENCH_BUILD   release build folder (default: build/release, made when missing)
# KORVANE_BENCH_CAP     bytes per second per connection, K/M suffix (default: 8M)
# KORVANE_BENCH_RUNS    runs of the engine and of aria2c per case; the medians count (default: 3)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVANE_BENCH_BUILD:-$root/build/release}
cap=${KORVANE_BENCH_CAP:-8M}
runs=${KORVANE_BENCH_RUNS:-3}
size=256M

bytes() {
  local n=${1%[KkMmGg]} unit=1
  case $1 in *[Kk]) unit=1024 ;; *[Mm]) unit=1048576 ;; *[Gg]) unit=1073741824 ;; esac
  echo $((n * unit))
}

if ! command -v aria2c >/dev/null; then
  echo "installing aria2" >&2
  apt-get update -qq && apt-get install -y -qq --no-install-recommends aria2 >/dev/null
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF >/dev/null 2>&1
fi
cmake --build "$build" --target korvane-testserver download_bench -j4 >/dev/null 2>&1 || {
  echo "build failed: cmake --build $build --target korvane-testserver download_bench" >&2
  exit 1
}

work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export KORVANE_ROOT=$work/root  # the engine's Windows-like world, private to this run

start_server() {
  "$build/tools/testserver/korvane-testserver" --generated "/bench.bin=$size:7" "$@" >"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do
    port=$(sed -n 's|^listening on http://127.0.0.1:\([0-9]*\)$|\1|p' "$work/server.log")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "test server did not start" >&2
  cat "$work/server.log" >&2
  exit 1
}

stop_server() {
  kill "$server_pid" && wait "$server_pid" 2>/dev/null || true
  server_pid=
}

requests() { grep -c ' /bench.bin ' "$work/server.log" || true; }

# One timed run: prints "wall cpu requests" and leaves the file at $work/out.
measure() {
  rm -f "$work"/out*
  local before after t
  before=$(requests)
  t=$( { TIMEFORMAT='%R %U %S'; time "$@" >"$work/tool.log" 2>&1; } 2>&1 ) || {
    echo "failed: $*" >&2
    cat "$work/tool.log" >&2
    exit 1
  }
  sleep 0.2  # the server logs a request once its answer is out
  after=$(requests)
  read -r wall user sys <<<"$t"
  awk -v w="$wall" -v u="$user" -v s="$sys" -v r=$((after - before)) 'BEGIN { printf "%s %.2f %d\n", w, u + s, r }'
}

# Median of each column of "wall cpu requests" lines.
median() {
  local rows
  rows=$(cat)
  for column in 1 2 3; do
    cut -d' ' -f"$column" <<<"$rows" | sort -n | awk '{ v[NR] = $1 } END { printf "%s ", v[int((NR + 1) / 2)] }'
  done
  echo
}

expected=
check_file() {
  local sum
  sum=$(md5sum "$work/out" | cut -d' ' -f1)
  if [ -z "$expected" ]; then expected=$sum; elif [ "$sum" != "$expected" ]; then
    echo "downloaded file differs ($1)" >&2
    exit 1
  fi
}

tool_run() {
  local name=$1 url=$2 results=()
  local n=$runs
  [ "$name" = curl ] && n=1
  for _ in $(seq "$n"); do
    case $name in
      engine) results+=("$(measure "$build/bench/download_bench" "$url" "$work/out")") ;;
      aria2c) results+=("$(measure aria2c -x10 -s10 -k1M --quiet=true --allow-overwrite=true -d "$work" -o out "$url")") ;;
      curl) results+=("$(measure curl -sSf -o "$work/out" "$url")") ;;
    esac
    check_file "$name"
  done
  printf '%s\n' "${results[@]}" | median
}

report() {
  local title=$1 limit=$2 url=$3
  local engine aria curl
  engine=$(tool_run engine "$url")
  aria=$(tool_run aria2c "$url")
  curl=$(tool_run curl "$url")
  echo
  echo "== $title"
  printf '%-8s %9s %9s %9s %11s %11s %11s\n' tool wall_s cpu_s requests wall/aria2c cpu/aria2c wall/limit
  for row in "engine $engine" "aria2c $aria" "curl $curl"; do
    echo "$row $aria $limit"
  done | awk '{
    limit = ($8 == "-") ? "-" : sprintf("%.3f", $2 / $8)
    printf "%-8s %9.2f %9.2f %9d %11.3f %11.3f %11s\n", $1, $2, $3, $4, $2 / $5, $3 / $6, limit
  }'
}

total=$(bytes $size)
cap_bytes=$(bytes "$cap")
limit=$(awk -v t="$total" -v c="$cap_bytes" 'BEGIN { printf "%.3f", t / (10 * c) }')

start_server --throttle "$cap"
report "$size file, each connection capped at $cap/s: the link's limit is $limit s" "$limit" "http://127.0.0.1:$port/bench.bin"
stop_server
start_server
report "$size file, uncapped" "-" "http://127.0.0.1:$port/bench.bin"
stop_server
