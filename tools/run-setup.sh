#!/usr/bin/env bash
# The setup's main job against the local maker-services simulator (127.0.0.1 only).
# Installs what is missing, builds the Linux build and runs it.
#
# The setup application (its window and install thread) is not built yet. Until it is, this runs
# what exists: the maker-services simulator, with the service client and the usage event reporter
# sending their requests and events to it, and prints what the simulator received.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-machine.sh --linux-only >/dev/null
echo "The setup application is not built yet: running the service client and the event reporter"
echo "against the maker-services simulator."
exec bash tools/simulator/run.sh --demo --seconds 3 "$@"
