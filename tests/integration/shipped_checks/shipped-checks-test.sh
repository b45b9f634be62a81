#!/usr/bin/env bash
# shipped-checks-test.sh CHECKOUT: check_sizes on build folders whose executables are there or not,
# at their baseline's size or larger.
set -uo pipefail
cd "$1" || exit 1
. tools/shipped-checks.sh
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0

base() { awk -v f="$1" '$1 == f { print $2 }' tools/shipped-sizes.txt; }
korvane=$(base korvane-setup.exe)
mirelda=$(base mirelda-setup.exe)

# name | korvane-setup.exe size | mirelda-setup.exe size ("-": missing) | passes | a line it prints
cases=(
  "both at their baseline|$korvane|$mirelda|yes|"
  "the second brand's missing|$korvane|-|no|app/mirelda-setup.exe is missing"
  "the first brand's missing|-|$mirelda|no|app/korvane-setup.exe is missing"
  "both missing|-|-|no|app/korvane-setup.exe is missing"
  "one grown by more than 10 %|$((korvane + korvane / 10 + 1))|$mirelda|no|korvane-setup.exe grew by more than 10 %"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name first second passes line <<<"$c"
  rm -rf "$dir/app"
  mkdir -p "$dir/app"
  [ "$first" = - ] || truncate -s "$first" "$dir/app/korvane-setup.exe"
  [ "$second" = - ] || truncate -s "$second" "$dir/app/mirelda-setup.exe"
  out=$(check_sizes "$dir" 2>&1)
  rc=$?
  verdict=yes
  [ "$rc" = 0 ] || verdict=no
  if [ "$verdict" != "$passes" ]; then
    echo "FAILED: $name: passes $verdict, expected $passes"; echo "$out"; failed=1
  elif [ -n "$line" ] && ! grep -qF "$line" <<<"$out"; then
    echo "FAILED: $name: no line '$line'"; echo "$out"; failed=1
  else
    echo "ok: $name"
  fi
done
exit "$failed"
