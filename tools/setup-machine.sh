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
  local p out=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || out+=("$p")
  done
  echo "${out[@]:-}"
}

need=$(missing "${linux_pkgs[@]}")
if [ "$want_windows" = 1 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
    need="$need force-update"
  fi
  need="$need $(missing "${windows_pkgs[@]}")"
fi
need=$(echo "$need" | xargs -n1 2>/dev/null | grep -v '^force-update$' | xargs || true)
if [ -n "$need" ] || [ ! -d /var/lib/apt/lists ] || [ -z "$(ls /var/lib/apt/lists 2>/dev/null | grep -i i386 || true)" -a "$want_windows" = 1 ]; then
  $SUDO apt-get update -q
fi
if [ -n "$need" ]; then
  echo "installing: $need"
  # shellcheck disable=SC2086
  $SUDO apt-get install -y -q --no-install-recommends $need
fi
echo "machine ready"
