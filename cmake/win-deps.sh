#!/usr/bin/env bash
# Cross-builds the static Windows dependencies (mingw-w64 -posix; i686, or x86_64 for running the
# tests under a 64-bit-only Wine) from Debian source packages into a cache folder outside the
# checkout. Progress goes to stderr; the last line on stdout is the install prefix, ready for
# -DKORVANE_WIN_DEPS=...
#
# A finished prefix is reused as long as this script, the pinned versions and the compiler are
# unchanged. A build happens in a temporary folder next to the cache entry and is renamed into
# place only when everything is installed, so an interrupted build never looks finished.
#
# Environment: KORVANE_WIN_ARCH (i686, the shipped build, or x86_64; default i686),
#              KORVANE_CACHE (cache root, default ${XDG_CACHE_HOME:-$HOME/.cache}/korvane),
#              KORVANE_JOBS (parallel jobs, default: number of CPUs, at most 4).
set -euo pipefail

# All in one function: bash has read the whole file before anything runs, so editing this file
# while a build is going cannot change what that build does.
main() {

  # Pinned Debian bookworm source versions.
  readonly ZLIB_VERSION="1:1.2.13.dfsg-1"
  readonly TINYXML2_VERSION="9.0.0+dfsg-3.1"
  readonly OPENSSL_VERSION="3.0.20-1~deb12u2"
  readonly CURL_VERSION="7.88.1-10+deb12u15"
  readonly SUITES="bookworm bookworm-updates"

  say() { printf 'win-deps: %s\n' "$*" >&2; }
  die() { say "error: $*"; exit 1; }

  arch=${KORVANE_WIN_ARCH:-i686}
  case "$arch" in
    i686) openssl_target=mingw ;;
    x86_64) openssl_target=mingw64 ;;
    *) die "KORVANE_WIN_ARCH must be i686 or x86_64, not '$arch'" ;;
  esac
  readonly HOST=${arch}-w64-mingw32
  readonly CC_BIN=${HOST}-gcc-posix
  readonly CXX_BIN=${HOST}-g++-posix

  script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  script_path="$script_dir/$(basename "${BASH_SOURCE[0]}")"
  toolchain="$script_dir/toolchain-mingw-$arch.cmake"
  [ -f "$toolchain" ] || die "$toolchain missing"

  # ---------------------------------------------------------------- cache key
  command -v "$CXX_BIN" >/dev/null || die "$CXX_BIN not found (install g++-mingw-w64-${arch//_/-})"
  pkgver() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo none; }
  key=$( {
    cat "$script_path" "$script_dir/toolchain-mingw-i686.cmake" "$toolchain"
    echo "arch=$arch zlib=$ZLIB_VERSION tinyxml2=$TINYXML2_VERSION openssl=$OPENSSL_VERSION curl=$CURL_VERSION"
    "$CXX_BIN" --version
    dpkg-query -W -f='${Package}=${Version}\n' googletest libeasyloggingpp-dev libstb-dev 2>/dev/null || true
  } | sha256sum | cut -c1-16)

  cache_root=${KORVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/korvane}
  root="$cache_root/win-deps"
  prefix="$root/$arch-$key"

  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
  fi

  # ---------------------------------------------------------------- cold build
  mkdir -p "$root"
  exec 9>"$root/.lock-$key"
  if ! flock -n 9; then
    say "another build of $key is running; waiting for it"
    flock 9
  fi
  if [ -f "$prefix/.complete" ]; then   # the other build finished it
    echo "$prefix"
    exit 0
  fi

  # Nothing from the host's build environment may leak into a cross build.
  unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS LIBS CC CXX AR RANLIB PKG_CONFIG_PATH PKG_CONFIG_SYSROOT_DIR \
        CMAKE_TOOLCHAIN_FILE CMAKE_PREFIX_PATH KORVANE_WIN_DEPS MAKEFLAGS

  jobs=${KORVANE_JOBS:-$(nproc)}
  [ "$jobs" -gt 4 ] && [ -z "${KORVANE_JOBS:-}" ] && jobs=4

  for tool in apt-get dpkg-source patch perl make cmake flock "$CC_BIN" ${HOST}-ar ${HOST}-ranlib; do
    command -v "$tool" >/dev/null || die "$tool not found (run tools/setup-machine.sh)"
  done
  for f in /usr/include/easylogging++.h /usr/include/easylogging++.cc /usr/include/stb/stb_image.h \
           /usr/src/googletest/CMakeLists.txt; do
    [ -f "$f" ] || die "$f missing (run tools/setup-machine.sh)"
  done

  # Leftovers of interrupted builds of this key (we hold its lock, so nobody else uses them).
  rm -rf "$root"/.build-"$key".* "$prefix"
  logs="$root/logs/$key"
  rm -rf "$logs"; mkdir -p "$logs"
  tmp=$(mktemp -d "$root/.build-$key.XXXXXX")
  trap 'rm -rf "$tmp"' EXIT
  stage="$tmp/prefix"
  mkdir -p "$stage/include" "$stage/lib"
  say "building into $prefix (logs: $logs)"

  # run LOGNAME CMD...: runs a noisy step with its output in the log; shows the tail on failure.
  run() {
    local log="$logs/$1.log"; shift
    echo "+ $*" >>"$log"
    if ! "$@" >>"$log" 2>&1; then
      say "failed: $*"
      tail -n 40 "$log" >&2
      die "see $log"
    fi
  }
  t_start=$SECONDS
  step() { say "$1 ($((SECONDS - t_start)) s so far)"; }

  # ---------------------------------------------------------------- sources
  # A private apt configuration that only knows the deb-src entry derived from the machine's own
  # entry for the main Debian archive; the machine's apt setup is left untouched.
  machine_main_archive() {
    # deb822 files first, then the one-line format. Prints "URIs: ..." and "Signed-By: ..." lines
    # (with any continuation lines of an inline key) of the first enabled deb entry for bookworm main.
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk '
        function flush() {
          if (types ~ /(^| )deb( |$)/ && suites ~ /(^| )bookworm( |$)/ && comps ~ /(^| )main( |$)/ &&
              tolower(enabled) != "no" && uris != "") {
            print "URIs: " uris
            if (signed != "") printf "%s", signed
            found = 1; exit
          }
          types = suites = comps = uris = signed = enabled = ""; cur = ""
        }
        /^#/ { next }
        /^[ \t]*$/ { flush(); next }
        /^[ \t]/ { if (cur == "signed-by") signed = signed $0 "\n"; next }
        {
          name = tolower(substr($0, 1, index($0, ":") - 1)); val = substr($0, index($0, ":") + 1)
          sub(/^[ \t]+/, "", val); sub(/[ \t]+$/, "", val); cur = name
          if (name == "types") types = val
          else if (name == "suites") suites = val
          else if (name == "components") comps = val
          else if (name == "uris") uris = val
          else if (name == "enabled") enabled = val
          else if (name == "signed-by") signed = "Signed-By: " val "\n"
        }
        END { if (!found) flush() }
      ' "$f" | grep . && return 0
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      awk '
        $1 == "deb" {
          opts = ""; i = 2
          if ($2 ~ /^\[/) { while (i <= NF) { opts = opts " " $i; if ($i ~ /\]$/) { i++; break } i++ } }
          uri = $i; suite = $(i + 1); main = 0
          for (j = i + 2; j <= NF; j++) if ($j == "main") main = 1
          if (suite == "bookworm" && main) {
            print "URIs: " uri
            if (match(opts, /signed-by=[^] ]+/)) print "Signed-By: " substr(opts, RSTART + 10, RLENGTH - 10)
            exit
          }
        }
      ' "$f" | grep . && return 0
    done
    return 1
  }

  downloads="$root/sources"
  mkdir -p "$downloads"
  have_sources() {
    local dsc
    for dsc in "zlib_${ZLIB_VERSION#*:}.dsc" "tinyxml2_${TINYXML2_VERSION}.dsc" \
               "openssl_${OPENSSL_VERSION}.dsc" "curl_${CURL_VERSION}.dsc"; do
      [ -f "$downloads/$dsc" ] || return 1
    done
  }

  # One fetch at a time: builds of the other arch share the apt folder and the downloads.
  exec 8>"$root/.lock-sources"
  flock 8
  if ! have_sources; then
    step "fetching Debian sources"
    entry=$(machine_main_archive) || die "no enabled 'deb' entry for bookworm main in the machine's apt sources"
    apt_dir="$root/apt"
    rm -rf "$apt_dir"
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    {
      echo "Types: deb-src"
      echo "$entry" | grep '^URIs:'
      echo "Suites: $SUITES"
      echo "Components: main"
      echo "$entry" | grep -v '^URIs:' || true
    } >"$apt_dir/sources.list.d/korvane-src.sources"
    apt_opts=(
      -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
      -o "Dir::Etc::SourceList=/dev/null"
      -o "Dir::State::Lists=$apt_dir/lists"
      -o "Dir::Cache=$apt_dir/cache"
      -o "Dir::Cache::pkgcache="
      -o "Dir::Cache::srcpkgcache="
    )
    # As root, apt's download sandbox user cannot enter a private home folder.
    [ "$(id -u)" -eq 0 ] && apt_opts+=(-o "APT::Sandbox::User=root")
    run apt apt-get "${apt_opts[@]}" update
    dl="$tmp/download"
    mkdir -p "$dl"
    if ! (cd "$dl" && apt-get "${apt_opts[@]}" source --download-only \
            "zlib=$ZLIB_VERSION" "tinyxml2=$TINYXML2_VERSION" \
            "openssl=$OPENSSL_VERSION" "curl=$CURL_VERSION") >>"$logs/apt.log" 2>&1; then
      tail -n 20 "$logs/apt.log" >&2
      for p in zlib tinyxml2 openssl curl; do
        say "offered $p: $(apt-cache "${apt_opts[@]}" showsrc "$p" 2>/dev/null |
                          awk '/^Version:/{printf "%s ", $2}')"
      done
      die "a pinned source version is not offered by the archive; update the pins in $(basename "$script_path")"
    fi
    mv "$dl"/* "$downloads"/
  fi
  exec 8>&-

  src="$tmp/src"
  mkdir -p "$src"
  unpack() {   # unpack NAME DSC: extracts with the Debian patches applied, prints the folder
    local dir="$src/$1"
    run unpack dpkg-source --no-check -x "$downloads/$2" "$dir"
    echo "$dir"
  }

  cross_env=(CC="$CC_BIN" CXX="$CXX_BIN" AR=${HOST}-ar RANLIB=${HOST}-ranlib)
  cflags="-O2"
  # The setup runs on Windows XP and later: keep the C libraries off Vista-only imports
  # (OpenSSL would otherwise use SRW locks, curl inet_pton/if_nametoindex).
  winver="-D_WIN32_WINNT=0x0501 -DWINVER=0x0501"
  # OpenSSL bakes these folders into libcrypto. The build machine's paths mean nothing on Windows
  # (and "/x/y" would resolve to a folder on C:\ that any user may create); this one is
  # writable only by administrators. No configuration is loaded from it anyway (see below).
  ossl_win_dir="C:/Program Files/Common Files/SSL"
  ossl_dirs=(OPENSSLDIR="$ossl_win_dir" ENGINESDIR="$ossl_win_dir/engines-3" MODULESDIR="$ossl_win_dir/ossl-modules")

  # ---------------------------------------------------------------- zlib + minizip
  step "zlib ${ZLIB_VERSION#*:}"
  d=$(unpack zlib "zlib_${ZLIB_VERSION#*:}.dsc")
  (
    cd "$d"
    run zlib env "${cross_env[@]}" CFLAGS="$cflags $winver" CHOST=$HOST ./configure --static --prefix="$stage"
    run zlib make -j"$jobs" libz.a
  )
  cp "$d/libz.a" "$stage/lib/"
  cp "$d/zlib.h" "$d/zconf.h" "$stage/include/"

  step "minizip (from zlib)"
  (
    cd "$d/contrib/minizip"
    objs=()
    for c in ioapi.c unzip.c zip.c iowin32.c; do
      run minizip "$CC_BIN" $cflags $winver -I"$stage/include" -c "$c" -o "${c%.c}.o"
      objs+=("${c%.c}.o")
    done
    run minizip ${HOST}-ar rcs libminizip.a "${objs[@]}"
    mkdir -p "$stage/include/minizip"
    cp libminizip.a "$stage/lib/"
    cp ioapi.h unzip.h zip.h iowin32.h "$stage/include/minizip/"
  )

  # ---------------------------------------------------------------- tinyxml2
  step "tinyxml2 $TINYXML2_VERSION"
  d=$(unpack tinyxml2 "tinyxml2_${TINYXML2_VERSION}.dsc")
  (
    cd "$d"
    run tinyxml2 "$CXX_BIN" $cflags -std=c++17 -c tinyxml2.cpp -o tinyxml2.o
    run tinyxml2 ${HOST}-ar rcs libtinyxml2.a tinyxml2.o
  )
  cp "$d/libtinyxml2.a" "$stage/lib/"
  cp "$d/tinyxml2.h" "$stage/include/"

  # ---------------------------------------------------------------- OpenSSL
  step "openssl $OPENSSL_VERSION"
  d=$(unpack openssl "openssl_${OPENSSL_VERSION}.dsc")
  (
    cd "$d"
    # Debian's pic.patch makes the i386 assembly use GOT-relative addressing, which PE/COFF lacks.
    run openssl patch -R -p1 -i debian/patches/pic.patch
    # no-autoload-config: an openssl.cnf can load engine DLLs; the elevated setup reads none.
    run openssl ./Configure $openssl_target --cross-compile-prefix=${HOST}- CC=gcc-posix \
        no-shared no-tests no-module no-autoload-config $winver --prefix="$stage" --libdir=lib
    run openssl make -j"$jobs" build_libs "${ossl_dirs[@]}"
    run openssl make install_dev "${ossl_dirs[@]}"
  )

  # ---------------------------------------------------------------- curl
  step "curl $CURL_VERSION"
  d=$(unpack curl "curl_${CURL_VERSION}.dsc")
  (
    cd "$d"
    run curl env "${cross_env[@]}" CFLAGS="$cflags" CPPFLAGS="$winver" \
        PKG_CONFIG_LIBDIR="$stage/lib/pkgconfig" PKG_CONFIG_PATH= \
        LIBS="-lcrypt32 -lws2_32 -lgdi32 -lbcrypt" \
        ./configure --host=$HOST --build="$(gcc -dumpmachine)" --prefix="$stage" \
        --disable-shared --enable-static \
        --with-openssl="$stage" --with-zlib="$stage" \
        --without-ca-bundle --without-ca-path --disable-openssl-auto-load-config \
        --disable-ldap --disable-ldaps --disable-ftp --disable-file --disable-dict --disable-telnet \
        --disable-tftp --disable-pop3 --disable-imap --disable-smtp --disable-gopher --disable-rtsp \
        --disable-mqtt --disable-smb --disable-manual \
        --without-libssh2 --without-libidn2 --without-libpsl --without-nghttp2 --without-brotli \
        --without-zstd --without-librtmp
    run curl make -j"$jobs" -C lib
    run curl make -C lib install
    run curl make -C include install
  )

  # ---------------------------------------------------------------- GoogleTest / GoogleMock
  step "googletest $(pkgver googletest)"
  run gtest cmake -S /usr/src/googletest -B "$tmp/gtest-build" \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$stage" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  run gtest cmake --build "$tmp/gtest-build" -j "$jobs"
  run gtest cmake --install "$tmp/gtest-build"

  # ---------------------------------------------------------------- header-only / source drops
  step "easylogging++ $(pkgver libeasyloggingpp-dev), stb $(pkgver libstb-dev)"
  cp /usr/include/easylogging++.h /usr/include/easylogging++.cc "$stage/include/"
  mkdir -p "$stage/include/stb"
  cp /usr/include/stb/stb_image.h "$stage/include/stb/"

  # ---------------------------------------------------------------- finish
  for lib in libz.a libminizip.a libtinyxml2.a libssl.a libcrypto.a libcurl.a libgtest.a libgtest_main.a \
             libgmock.a libgmock_main.a; do
    [ -f "$stage/lib/$lib" ] || die "$lib was not installed"
  done
  rm -rf "$stage/share/doc" "$stage/share/man"
  # Nothing that ships may carry a path of the build machine.
  if grep -l -F "$tmp" "$stage"/lib/*.a >&2; then
    die "the libraries above name the build folder"
  fi
  # Text files written by the installs name the staging folder; point them at the final place.
  grep -rlI --null -F "$stage" "$stage" | xargs -0 -r sed -i "s|$stage|$prefix|g"
  {
    echo "arch=$arch"
    echo "key=$key"
    echo "zlib=$ZLIB_VERSION"
    echo "tinyxml2=$TINYXML2_VERSION"
    echo "openssl=$OPENSSL_VERSION"
    echo "curl=$CURL_VERSION"
    echo "googletest=$(pkgver googletest)"
    echo "easylogging=$(pkgver libeasyloggingpp-dev)"
    echo "stb=$(pkgver libstb-dev)"
    echo "compiler=$("$CXX_BIN" --version | head -n1)"
  } >"$stage/.complete"
  mv "$stage" "$prefix"
  say "done in $((SECONDS - t_start)) s, $(du -sh "$prefix" | cut -f1)"
  echo "$prefix"
}

main "$@"
