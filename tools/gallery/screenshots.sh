#!/usr/bin/env bash
# Pictures of every window of the skin archive, to look at:
#   headless/NN-language/VIEW.png   every view in all 20 languages (Linux build, headless host)
#   gtk/NN-VIEW.png                 real GTK windows on a virtual X display (screen grabs)
#   wine/NN-VIEW.png                the Windows build under Wine on a virtual X display
#
# usage: tools/gallery/screenshots.sh OUT_DIR [--linux-build DIR] [--windows-build DIR]
#            [--languages "0 8 16"] [--views "setting launch"] [--only headless|gtk|wine]
# Defaults: build/linux and build/windows64 (the 64-bit Windows build: this is what Wine runs
# on machines without 32-bit support; cmake/toolchain-mingw-x86_64.cmake), languages of every
# script (English, Japanese, Chinese, Arabic, traditional Chinese, Korean, Hindi, Thai, Russian),
# the views of the main window, a message box and the launch window.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
out=""
linux_build="$root/build/linux"
windows_build="$root/build/windows64"
languages="0 1 2 6 8 10 11 15 16"
views="setting settings-panel license-panel installing finished failed msgbox-cancel msgbox-patherror launch"
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --linux-build) linux_build=$2; shift 2 ;;
    --windows-build) windows_build=$2; shift 2 ;;
    --languages) languages=$2; shift 2 ;;
    --views) views=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) out=$1; shift ;;
  esac
done
[ -n "$out" ] || { sed -n '2,12p' "$0" >&2; exit 2; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
gallery="$linux_build/tools/gallery/korvane-gallery"
gallery_exe="$windows_build/tools/gallery/korvane-gallery.exe"
failed=0
want() { [ -z "$only" ] || [ "$only" = "$1" ]; }

# Each Linux gallery makes a Windows-like root in the temporary folder and removes it when it ends;
# the windows shown here are killed once grabbed, so their roots go with this folder of our own.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/korvane-screenshots.XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
export TMPDIR=$tmp

if want headless; then
  echo "== headless: all views, all languages"
  "$gallery" --screenshot "$out/headless" --language all || failed=1
fi

# Runs a program (with its arguments) for each view and language on one virtual display: the
# program shows the view, the screen is grabbed once its window is drawn and has settled, and the
# program is ended. A window that is not drawn within WINDOW_WAIT seconds, or a grab of one colour,
# fails the run.
export gallery languages views out
shots_on_display() {   # shots_on_display SUBDIR WINDOW_WAIT SETTLE PROGRAM...
  # The display number starts at a random place, so that runs at once do not race for one.
  xvfb-run -a -n "$((100 + RANDOM % 800))" -s "-screen 0 1024x768x24" bash -c '
    sub=$1 window_wait=$2 settle=$3; shift 3
    mkdir -p "$out/$sub"
    failed=0
    # Wine: one server for all the runs of this display, so only the first start boots Wine.
    if [ -n "${WINEPREFIX:-}" ]; then wineserver -p120; fi
    for lang in $languages; do
      for view in $views; do
        name=$(printf "%02d-%s.png" "$lang" "$view")
        "$@" --view "$view" --language "$lang" --quit-after $(( (window_wait + settle + 30) * 1000 )) >/dev/null 2>&1 &
        pid=$!
        shown=0
        for ((s = 0; s < window_wait; s++)); do
          if "$gallery" --wait-window 1000 2>/dev/null; then shown=1; break; fi
          kill -0 "$pid" 2>/dev/null || break
        done
        if [ "$shown" = 1 ]; then
          sleep "$settle"
          "$gallery" --grab-root "$out/$sub/$name" || failed=1
        elif kill -0 "$pid" 2>/dev/null; then
          echo "$sub/$name: no window drawn within $window_wait s" >&2
          failed=1
        else
          wait "$pid"
          echo "$sub/$name: the gallery ended with $? before its window was drawn" >&2
          failed=1
        fi
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
      done
    done
    # Wine: the server goes with this display.
    if [ -n "${WINEPREFIX:-}" ]; then wineserver -k; timeout 60 wineserver -w; fi
    exit "$failed"
  ' shots "$@"
}

if want gtk; then
  echo "== GTK windows under Xvfb"
  timeout 1800 bash -c "$(declare -f shots_on_display); shots_on_display gtk 30 2 '$gallery'" || failed=1
fi

if want wine; then
  echo "== the Windows build under Wine and Xvfb"
  if [ ! -f "$gallery_exe" ]; then
    echo "no $gallery_exe: the Wine pictures need the windows64 build (see the README)" >&2
    failed=1
  else
    . "$root/tools/wine/wine-env.sh"
    arch=$(korvane_wine_arch_of "$gallery_exe")
    # A prefix of its own, whose wine server lives only with this display.
    prefix=$(WINEARCH=$arch "$root/tools/wine/wine-prefix.sh" "$korvane_wine_home/gui-$arch/screenshots") || exit 1
    korvane_wine_env "$arch" "$prefix"
    loader=$(korvane_wine_loader "$arch")
    timeout 60 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null
    # The first start boots Wine's services; later ones are quick while the server stays up.
    timeout 3600 bash -c "$(declare -f shots_on_display); shots_on_display wine 60 3 '$loader' '$gallery_exe'" || failed=1
  fi
fi

echo "pictures in $out"
exit "$failed"
