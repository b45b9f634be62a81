#!/usr/bin/env bash
# setup-display-test.sh CASE SETUP: the Linux setup given a display it cannot open ends at once,
# non-zero, with one line naming the display, instead of waiting without a window.
#   NoServer      DISPLAY names a display no X server serves
#   WrongCookie   an X server that refuses the client's authorisation cookie
set -uo pipefail
case_name=$1
setup=$2
dir=$(mktemp -d)
server=""
cleanup() {
  [ -z "$server" ] || kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

case "$case_name" in
  NoServer)
    # A display number with no server and no socket.
    display=""
    for n in $(seq $((1000 + RANDOM % 500)) 1600); do
      if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=:$n; break; fi
    done
    [ -n "$display" ] || fail "no free display number"
    ;;
  WrongCookie)
    # The server takes every cookie of its file and picks a free display number itself.
    xauth -q -f "$dir/server-auth" add :0 . "$(openssl rand -hex 16)" 2>/dev/null || fail "xauth"
    Xvfb -displayfd 3 -auth "$dir/server-auth" -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    server=$!
    for _ in $(seq 1 200); do [ -s "$dir/display" ] && break; sleep 0.05; done
    [ -s "$dir/display" ] || fail "Xvfb did not start: $(cat "$dir/xvfb.log")"
    display=:$(head -n 1 "$dir/display")
    xauth -q -f "$dir/client-auth" add "$display" . "$(openssl rand -hex 16)" 2>/dev/null || fail "xauth"
    export XAUTHORITY=$dir/client-auth
    ;;
  *) fail "unknown case $case_name" ;;
esac

# The bound is for a setup that hangs; one that works ends well within a second.
out=$(DISPLAY=$display WAYLAND_DISPLAY= KORVANE_ROOT=$dir/root timeout 30 "$setup" 2>&1)
rc=$?
echo "$out"
[ "$rc" != 124 ] || fail "the setup still ran after 30 s"
[ "$rc" != 0 ] || fail "exit code 0"
grep -q "cannot open the display $display (DISPLAY); without a window: .* --headless$" <<<"$out" ||
  fail "no line naming the display $display"
echo "ended at once with exit code $rc"
