#!/usr/bin/env bash
# Copies a PE file and marks it as built for ARM64, a processor the test machines do not have, so
# that the system refuses to start it while its signature (made afterwards) stays good.
#   foreign-machine.sh IN OUT
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: foreign-machine.sh IN OUT" >&2; exit 2; }
cp "$1" "$2"
# e_lfanew at 0x3C names the "PE\0\0" signature; the machine field follows it.
header=$(od -An -tu4 -j60 -N4 "$2" | tr -d ' ')
printf '\x64\xaa' | dd of="$2" bs=1 seek=$((header + 4)) conv=notrunc status=none
