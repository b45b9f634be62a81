#!/usr/bin/env bash
# ctest's runner for the Win32 host tests under Wine: listing the tests needs no display (the
# console runner, which also gives plain lines), running one needs a display of its own.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wine_tools="$here/../../../tools/wine"
for a in "$@"; do
  [ "$a" = --gtest_list_tests ] && exec "$wine_tools/wine-run.sh" "$@"
done
exec "$wine_tools/wine-gui-run.sh" "$@"
