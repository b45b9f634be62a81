#!/usr/bin/env bash
# Creates, or reuses, the Wine prefix that the Windows build's programs run in, and prints its
# path. Usage: wine-prefix.sh [PREFIX]     (or --check: only tell whether Wine can run here)
# WINEARCH picks the kind: win32 (default; the shipped 32-bit build) or win64 (the 64-bit test
# build). The prefix is PREFIX, else $WINEPREFIX, else build/wine/<arch> in this checkout: each
# checkout has its own (about 1.3 GB for win64), made once and removed with its build folder.
# Safe to call from many processes at once: one creates the prefix, the others wait for it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-env.sh"

check_only=0
if [ "${1:-}" = --check ]; then check_only=1; shift; fi
arch=${WINEARCH:-win32}
case "$arch" in win32|win64) ;; *) echo "wine-prefix: WINEARCH must be win32 or win64" >&2; exit 2 ;; esac
prefix=${1:-${WINEPREFIX:-$korvane_wine_home/$arch}}
case "$prefix" in /*) ;; *) prefix="$PWD/$prefix" ;; esac
boot_timeout=${KORVANE_WINE_BOOT_TIMEOUT:-300}
loader=$(korvane_wine_loader "$arch")

say() { printf 'wine-prefix: %s\n' "$*" >&2; }

# Wine links the user's Desktop, Documents, Downloads, Music, Pictures and Videos to the real home
# folder: what a program under test saved there would land in the home of this machine. They
# become folders of the prefix; a file in each keeps Wine's next update from linking them again.
own_user_folders() {
  local link
  for link in "$prefix"/drive_c/users/*/*; do
    [ -L "$link" ] || continue
    case "$(readlink "$link")" in "$prefix"/*) continue ;; esac
    rm -f "$link" && mkdir -p "$link" && : >"$link/.korvane-prefix-folder"
  done
}

wine_version=$(WINEDEBUG=-all "$loader" --version 2>/dev/null) || {
  if [ "$arch" = win32 ]; then
    say "the 32-bit Wine loader cannot start on this machine: the kernel runs no 32-bit programs"
    say "(ia32 emulation off) or wine32:i386 is missing (tools/setup-machine.sh)"
  else
    say "the 64-bit Wine loader ($loader) cannot start (tools/setup-machine.sh installs wine64)"
  fi
  exit 125
}
[ "$check_only" = 1 ] && exit 0

marker="$prefix/.korvane-prefix"
ready() { [ -f "$marker" ] && [ "$(cat "$marker")" = "$arch $wine_version" ]; }

if ready; then
  own_user_folders
  echo "$prefix"
  exit 0
fi

korvane_wine_env "$arch" "$prefix"
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock -w "$((boot_timeout + 120))" 9 || { say "timed out waiting for another creation of $prefix"; exit 125; }
if ready; then
  own_user_folders
  echo "$prefix"
  exit 0
fi

started=$SECONDS
partial="$prefix.partial"
if [ -e "$partial" ]; then
  rm -rf "$prefix"   # our own creation, interrupted
fi
if [ -f "$marker" ]; then
  made_for=$(cut -d' ' -f1 "$marker")
  if [ "$made_for" != "$arch" ]; then
    say "$prefix is a $made_for prefix; this program needs $arch"
    exit 125
  fi
  say "updating $prefix for $wine_version"
  timeout "$boot_timeout" "$loader" wineboot -u >/dev/null 2>&1 9>&- || { say "wineboot -u failed"; exit 125; }
elif [ -d "$prefix" ] && [ -n "$(ls -A "$prefix")" ]; then
  # Someone else's prefix (WINEPREFIX): used as it is, never removed.
  say "using the existing prefix $prefix"
else
  : >"$partial"
  say "creating $prefix ($arch)"
  timeout "$boot_timeout" "$loader" wineboot -i >/dev/null 2>&1 9>&- || { say "wineboot -i failed"; exit 125; }
fi
timeout 120 wineserver -w 9>&- || true

# Debian's Wine does not find its own fonts otherwise.
fonts="$prefix/drive_c/windows/Fonts"
mkdir -p "$fonts"
cp -f /usr/share/wine/fonts/*.ttf "$fonts"/ 2>/dev/null || true

own_user_folders

echo "$arch $wine_version" >"$marker.tmp"
mv "$marker.tmp" "$marker"
rm -f "$partial"
say "ready in $((SECONDS - started)) s"
echo "$prefix"
