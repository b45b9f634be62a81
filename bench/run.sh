#!/usr/bin/env bash
# Download benchmark: the engine against aria2c (-x10 -s10 -k1M) and curl (one stream), on 127.0.0.1.
#
#  1. The test server, a 256 MiB generated file, first with every connection capped, then uncapped.
#  2. nginx from the distribution's packages, over HTTP and HTTPS, for each size of KORVANE_BENCH_SIZES.
#     nginx runs with a private configuration, logs and certificate in a temporary folder.
#
# Each case runs in rounds; a round runs the engine, aria2c and curl once each, in an order that
# rotates from round to round, so a machine whose speed drifts weighs on all three alike. Prints for
# each case the medians over the rounds of the wall time, the CPU time (user + system), the peak
# memory (resident set) and the number of requests the server logged; the ratios to aria2c and to
# curl are the medians of the ratios within each round; when capped, the wall time to the link's
# limit (ten connections at the cap). nginx's limit_rate is per request and lets a 1 MiB range
# through unthrottled, so capped runs use the test server only. Under each table, the medians of
# where the engine's time went inside its process (the benchmark's event sink, the probe and the
# workers' start, the transfer, the stop with its final save); the rest of its wall time is the
# process's start and end.
#
#   bench/run.sh
#
# KORVANE_BENCH_SIZES   file sizes for nginx, K/M/G suffix (default: "1M 16M 256M 1G")
# KORVANE_BENCH_CAP     bytes per second per connection on the test server (default: 8M)
# KORVANE_BENCH_RUNS    rounds per case; the medians count (default: 5)
#
# The engine is built with the release preset (build/release). Files go to a temporary folder that
# is removed at the end; TMPDIR=/dev/shm keeps them on tmpfs, off the disk.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release
sizes=${KORVANE_BENCH_SIZES:-1M 16M 256M 1G}
cap=${KORVANE_BENCH_CAP:-8M}
runs=${KORVANE_BENCH_RUNS:-5}
test_server_size=256M

bytes() {
  local n=${1%[KkMmGg]} unit=1
  case $1 in *[Kk]) unit=1024 ;; *[Mm]) unit=1048576 ;; *[Gg]) unit=1073741824 ;; esac
  echo $((n * unit))
}

install_missing() {  # command package
  command -v "$1" >/dev/null && return
  echo "installing $2" >&2
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$2" >/dev/null
}
install_missing aria2c aria2
install_missing nginx nginx-light
install_missing openssl openssl
[ -x /usr/bin/time ] || install_missing /usr/bin/time time

(cd "$root" && cmake --preset release >/dev/null 2>&1) || {
  echo "configure failed: cmake --preset release" >&2
  exit 1
}
cmake --build "$build" --target korvane-testserver download_bench -j4 >/dev/null 2>&1 || {
  echo "build failed: cmake --build $build --target korvane-testserver download_bench" >&2
  exit 1
}

work=$(mktemp -d)
server_pid=
nginx_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null; fi
  if [ -n "$nginx_pid" ]; then kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
export KORVANE_ROOT=$work/root  # the engine's Windows-like world, private to this run

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# ---- the test server ----------------------------------------------------------------------------

start_server() {
  "$build/tools/testserver/korvane-testserver" --generated "/bench.bin=$test_server_size:7" "$@" \
    >"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do
    port=$(sed -n 's|^listening on http://127.0.0.1:\([0-9]*\)$|\1|p' "$work/server.log")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "test server did not start" >&2
  cat "$work/server.log" >&2
  exit 1
}

stop_server() {
  kill "$server_pid" && wait "$server_pid" 2>/dev/null || true
  server_pid=
}

# ---- nginx --------------------------------------------------------------------------------------

# A root and a server certificate for 127.0.0.1, made for this run.
make_certificate() {
  local tls=$work/tls
  mkdir -p "$tls"
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj "/CN=Korvane Bench Root" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" \
    -keyout "$tls/ca.key" -out "$tls/ca.pem" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$tls/server.key" \
    -out "$tls/server.csr" 2>/dev/null
  printf 'basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n' \
    >"$tls/server.ext"
  openssl x509 -req -sha256 -days 2 -in "$tls/server.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" \
    -CAcreateserial -extfile "$tls/server.ext" -out "$tls/server.pem" 2>/dev/null
}

start_nginx() {
  local dir=$work/nginx
  mkdir -p "$dir/temp"
  http_port=$(free_port)
  https_port=$(free_port)
  while [ "$https_port" = "$http_port" ]; do https_port=$(free_port); done
  cat >"$dir/nginx.conf" <<CONF
worker_processes 4;
pid $dir/nginx.pid;
error_log $dir/error.log warn;
events { worker_connections 1024; }
http {
  default_type application/octet-stream;
  log_format bench '\$request_method \$uri \$status \$body_bytes_sent';
  access_log $dir/access.log bench;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 100000;
  client_body_temp_path $dir/temp/body;
  proxy_temp_path $dir/temp/proxy;
  fastcgi_temp_path $dir/temp/fastcgi;
  uwsgi_temp_path $dir/temp/uwsgi;
  scgi_temp_path $dir/temp/scgi;
  server {
    listen 127.0.0.1:$http_port;
    listen 127.0.0.1:$https_port ssl;
    ssl_certificate $work/tls/server.pem;
    ssl_certificate_key $work/tls/server.key;
    root $work/files;
  }
}
CONF
  nginx -p "$dir" -e "$dir/error.log" -c "$dir/nginx.conf" -g 'daemon off;' &
  nginx_pid=$!
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$http_port/" && return 0
    kill -0 "$nginx_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "nginx did not start" >&2
  cat "$dir/error.log" >&2
  exit 1
}

# Random-looking content, fast: AES-CTR over zeros (ended by head, hence the "|| true").
make_file() {  # name size
  { openssl enc -aes-128-ctr -nosalt -pass pass:korvane-bench -pbkdf2 </dev/zero 2>/dev/null || true; } |
    head -c "$(bytes "$2")" >"$work/files/$1"
  [ "$(stat -c %s "$work/files/$1")" = "$(bytes "$2")" ] || { echo "cannot make $1" >&2; exit 1; }
}

# ---- measuring ----------------------------------------------------------------------------------

count_requests=
test_server_requests() { grep -c ' /bench.bin ' "$work/server.log" || true; }
nginx_requests() { grep -c " /$file_name " "$work/nginx/access.log" || true; }

# One timed run: prints "wall cpu peak_kib requests" and leaves the file at $work/out. The shell
# times it to the millisecond (/usr/bin/time prints hundredths, too coarse for a small file);
# /usr/bin/time gives its peak memory.
measure() {
  rm -f "$work"/out*
  local before after TIMEFORMAT='%3R %3U %3S'
  before=$($count_requests)
  { time /usr/bin/time -o "$work/peak" -f '%M' "$@" >"$work/tool.log" 2>&1; } 2>"$work/time" || {
    echo "failed: $*" >&2
    cat "$work/tool.log" >&2
    exit 1
  }
  sleep 0.2  # a server logs a request once its answer is out
  after=$($count_requests)
  read -r wall user sys <"$work/time"
  read -r peak <"$work/peak"
  awk -v w="$wall" -v u="$user" -v s="$sys" -v m="$peak" -v r=$((after - before)) \
    'BEGIN { printf "%s %.3f %d %d\n", w, u + s, m, r }'
}

expected=
check_file() {
  local sum
  sum=$(md5sum "$work/out" | cut -d' ' -f1)
  if [ -z "$expected" ]; then expected=$sum; elif [ "$sum" != "$expected" ]; then
    echo "downloaded file differs ($1)" >&2
    exit 1
  fi
}

# One run of one tool: appends "round tool wall cpu peak_kib requests" to $work/rounds and, for the
# engine, its phases to $work/phases.
tool_run() {
  local name=$1 url=$2 round=$3 ca=() row
  case $url in https:*) ca=(--ca "$work/tls/ca.pem") ;; esac
  case $name in
    engine)
      row=$(measure "$build/bench/download_bench" "${ca[@]}" "$url" "$work/out")
      sed -n 's/^phases (ms): //p' "$work/tool.log" >>"$work/phases"
      ;;
    aria2c)
      local aria_ca=()
      [ ${#ca[@]} -gt 0 ] && aria_ca=(--ca-certificate="$work/tls/ca.pem")
      row=$(measure aria2c -x10 -s10 -k1M "${aria_ca[@]}" --quiet=true --allow-overwrite=true \
        -d "$work" -o out "$url")
      ;;
    curl)
      local curl_ca=()
      [ ${#ca[@]} -gt 0 ] && curl_ca=(--cacert "$work/tls/ca.pem")
      row=$(measure curl -sSf "${curl_ca[@]}" -o "$work/out" "$url")
      ;;
  esac
  check_file "$name"
  echo "$round $name $row" >>"$work/rounds"
}

report() {
  local title=$1 limit=$2 url=$3 tools=(engine aria2c curl)
  : >"$work/rounds"
  : >"$work/phases"
  for round in $(seq "$runs"); do
    for i in 0 1 2; do tool_run "${tools[$(((round + i) % 3))]}" "$url" "$round"; done
  done
  echo
  echo "== $title ($runs rounds, order rotated)"
  printf '%-7s %7s %7s %8s %8s | %-17s | %-17s | %s\n' tool wall_s cpu_s peak_MiB requests \
    "to aria2c: wall cpu mem" "to curl: wall cpu mem" wall/limit
  awk -v limit="$limit" '
    function median(list,    n, v, i, j, t) {
      n = split(list, v, " ")
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      return n ? v[int((n + 1) / 2)] : 0
    }
    function ratio(a, b) { return b > 0 ? a / b : 0 }
    { for (c = 3; c <= 6; c++) value[$1, $2, c] = $c; rounds[$1] = 1 }
    END {
      split("engine aria2c curl", tools, " ")
      for (t = 1; t <= 3; t++) {
        tool = tools[t]
        for (c = 3; c <= 6; c++) column[c] = ""
        for (c = 3; c <= 5; c++) { toAria[c] = ""; toCurl[c] = "" }
        for (r in rounds) {
          for (c = 3; c <= 6; c++) column[c] = column[c] " " value[r, tool, c]
          for (c = 3; c <= 5; c++) {
            toAria[c] = toAria[c] " " ratio(value[r, tool, c], value[r, "aria2c", c])
            toCurl[c] = toCurl[c] " " ratio(value[r, tool, c], value[r, "curl", c])
          }
        }
        wall = median(column[3])
        printf "%-7s %7.3f %7.3f %8.1f %8d |    %5.2f %5.2f %5.2f |  %5.2f %5.2f %5.2f | %s\n", tool, wall,
          median(column[4]), median(column[5]) / 1024, median(column[6]), median(toAria[3]), median(toAria[4]),
          median(toAria[5]), median(toCurl[3]), median(toCurl[4]), median(toCurl[5]),
          limit == "-" ? "-" : sprintf("%.3f", wall / limit)
      }
    }' "$work/rounds"
  awk '
    function median(list,    n, v, i, j, t) {
      n = split(list, v, " ")
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      return n ? v[int((n + 1) / 2)] : 0
    }
    { for (i = 1; i < NF; i += 2) { name[i] = $i; list[i] = list[i] " " $(i + 1) }; fields = NF }
    END {
      if (!fields) exit
      line = "engine inside its process (median ms):"
      for (i = 1; i < fields; i += 2) line = line sprintf(" %s %.1f", name[i], median(list[i]))
      print line
    }' "$work/phases"
}

echo "korvane download benchmark: $runs rounds per case, each running the engine, aria2c and curl in turn (medians)"

# 1. The test server.
count_requests=test_server_requests
total=$(bytes $test_server_size)
cap_bytes=$(bytes "$cap")
limit=$(awk -v t="$total" -v c="$cap_bytes" 'BEGIN { printf "%.3f", t / (10 * c) }')
start_server --throttle "$cap"
report "test server, $test_server_size file, each connection capped at $cap/s: the link's limit is $limit s" \
  "$limit" "http://127.0.0.1:$port/bench.bin"
stop_server
expected=
start_server
report "test server, $test_server_size file, uncapped" "-" "http://127.0.0.1:$port/bench.bin"
stop_server

# 2. nginx, over HTTP and HTTPS.
mkdir -p "$work/files"
chmod 755 "$work" "$work/files"  # nginx's workers run as an unprivileged user
make_certificate
start_nginx
count_requests=nginx_requests
for size in $sizes; do
  file_name=bench-$size.bin
  make_file "$file_name" "$size"
  chmod 644 "$work/files/$file_name"
  expected=$(md5sum "$work/files/$file_name" | cut -d' ' -f1)
  report "nginx, HTTP, $size file" "-" "http://127.0.0.1:$http_port/$file_name"
  report "nginx, HTTPS, $size file" "-" "https://127.0.0.1:$https_port/$file_name"
  rm -f "$work/files/$file_name" "$work"/out*
done
