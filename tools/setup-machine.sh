#!/usr/bin/env bash
# Installs what the two builds and their tests need on a Debian 12 machine.
# Idempotent: when every package is there, nothing but one query of the package database runs.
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
  openssl osslsigncode aria2 curl xvfb xauth ccache
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk
)
windows_pkgs=(
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools dpkg-dev patch
  wine wine64 wine32:i386 fonts-wine
)

# The wanted packages (NAME or NAME:ARCH) that are not installed, from one query of the package
# database.
missing() {
  # dpkg-query fails when one of them is unknown; the others are listed all the same.
  { dpkg-query -W -f='${Package} ${Architecture} ${db:Status-Status}\n' "$@" 2>/dev/null || true; } |
    awk -v wanted="$*" '
      $3 == "installed" { have[$1] = 1; have[$1 ":" $2] = 1 }
      END { n = split(wanted, w, " "); for (i = 1; i <= n; i++) if (!(w[i] in have)) print w[i] }'
}

# Another installation (an unattended upgrade, another apt) may hold the package manager's locks:
# wait for it with a line saying so, rather than failing on apt's lock message.
apt_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)
# The process id holding one of the locks, if any. It stops at the first holder itself: a reader
# closing the pipe early (head) would end the loop with SIGPIPE, which pipefail turns into a failure.
lock_holder() {
  local f ino pid
  for f in "${apt_locks[@]}"; do
    ino=$(stat -c %i "$f" 2>/dev/null) || continue
    pid=$(awk -v ino="$ino" '$2 != "->" { split($6, d, ":"); if (d[3] == ino) { print $5; exit } }' /proc/locks)
    if [ -n "$pid" ]; then
      echo "$pid"
      return 0
    fi
  done
}
wait_for_package_manager() {
  local pid waited=0 limit=${KORVANE_APT_LOCK_WAIT:-1800}
  while pid=$(lock_holder) && [ -n "$pid" ]; do
    if [ $((waited % 60)) = 0 ]; then
      echo "waiting for the package manager: process $pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo "?")) holds its lock ($waited s so far)"
    fi
    if [ "$waited" -ge "$limit" ]; then
      echo "the package manager's lock is still held by process $pid after $waited s" >&2
      return 1
    fi
    sleep 2
    waited=$((waited + 2))
  done
}
# Sourced (by its test), it stops here with the functions defined.
if [ "${BASH_SOURCE[0]}" != "$0" ]; then return 0; fi

# Between the wait and apt's own locking another installation may start: apt waits for it too.
apt_opts=(-o DPkg::Lock::Timeout="${KORVANE_APT_LOCK_WAIT:-1800}")

need=($(missing "${linux_pkgs[@]}"))
if [ "$want_windows" = 1 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    wait_for_package_manager
    echo "adding the i386 architecture (for 32-bit Wine)"
    $SUDO dpkg --add-architecture i386
  fi
  need+=($(missing "${windows_pkgs[@]}"))
fi
# The package lists are read only when something is missing (wine32:i386 is, right after the
# i386 architecture has been added).
if [ ${#need[@]} -gt 0 ]; then
  wait_for_package_manager
  echo "reading the package lists (apt-get update)"
  $SUDO apt-get "${apt_opts[@]}" update -q
  echo "installing: ${need[*]}"
  $SUDO apt-get "${apt_opts[@]}" install -y -q --no-install-recommends "${need[@]}"
fi
echo "machine ready"
