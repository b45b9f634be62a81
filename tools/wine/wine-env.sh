# Shared by the wine-*.sh scripts (sourced, not run).

korvane_cache_root=${KORVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/korvane}

# win32 or win64 for a PE file (by its machine field); win32 when it cannot tell.
korvane_wine_arch_of() {
  local off machine
  off=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
  if [ -n "$off" ]; then
    machine=$(od -An -tx2 -j"$((off + 4))" -N2 "$1" 2>/dev/null | tr -d ' ')
    [ "$machine" = 8664 ] && { echo win64; return; }
  fi
  echo win32
}

# The Wine loader for an arch. Debian's "wine" always starts the 32-bit loader when it is
# installed, so 64-bit programs go to wine64 directly.
korvane_wine_loader() {
  if [ "$1" = win64 ]; then
    command -v wine64 2>/dev/null || echo /usr/lib/wine/wine64
  else
    command -v wine 2>/dev/null || echo wine
  fi
}

# The environment every run uses.
korvane_wine_env() {   # korvane_wine_env ARCH PREFIX
  export WINEARCH="$1" WINEPREFIX="$2" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

# What every run script starts with: the usage check, then `limit` (seconds before the program is
# killed; KORVANE_WINE_TIMEOUT, default 300) and the program's `arch`.
korvane_wine_run_args() {   # korvane_wine_run_args SCRIPT-NAME PROGRAM.exe [ARGS...]
  local script=$1
  shift
  if [ $# -lt 1 ]; then
    echo "usage: $script PROGRAM.exe [ARGS...]" >&2
    exit 2
  fi
  limit=${KORVANE_WINE_TIMEOUT:-300}
  arch=$(korvane_wine_arch_of "$1")
}
