#!/usr/bin/env bash
# Installs what the two builds and their tests need on a Debian 12 machine.
# Idempotent: packages already present are skipped by apt.
set -euo pipefail

want_windows=1
for a in "$@"; do
  case "$a" in
    --linux-only) want_windows=0 ;;
  esac
done

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

linux_pkgs=(
  build-essential cmake ninja-build pkg-config git python3 zip unzip
  libcurl4-openssl-dev libssl-dev libtinyxml2-dev libeasyloggingpp-dev libstb-dev libminizip-dev zlib1g-dev
  libgtk-3-dev libcairo2-dev libpango1.0-dev
  googletest libgtest-dev libgmock-dev
  openssl osslsigncode aria2 curl xvfb xauth
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk
)
windows_pkgs=(
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools dpkg-dev patch
  wine wine64 wine32:i386 fonts-wine
)

missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

need=($(missing "${linux_pkgs[@]}"))
if [ "$want_windows" = 1 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  need+=($(missing "${windows_pkgs[@]}"))
fi
# The package lists are read only when something is missing (wine32:i386 is, right after the
# i386 architecture has been added).
if [ ${#need[@]} -gt 0 ]; then
  $SUDO apt-get update -q
  echo "installing: ${need[*]}"
  $SUDO apt-get install -y -q --no-install-recommends "${need[@]}"
fi
echo "machine ready"
