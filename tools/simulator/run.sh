#!/usr/bin/env bash
# Builds the maker-services simulator (Linux build, build/linux) when needed and starts it. Every
# request it receives is printed as a line and kept in received.jsonl of the output folder.
#
#   tools/simulator/run.sh                       listen until Ctrl-C, well-behaved services
#   tools/simulator/run.sh --demo                also send a short run of requests and events to itself
#   tools/simulator/run.sh --config tools/simulator/scenarios/flaky.conf --tls --port 8080
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${KORVANE_BUILD:-$root/build/linux}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
fi
cmake --build "$build" --target korvane-simulator -j4 >/dev/null
exec "$build/tools/simulator/korvane-simulator" "$@"
