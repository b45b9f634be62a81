#!/usr/bin/env bash
# screenshots-test.sh CASE SCREENSHOTS-SCRIPT GALLERY: one case of tools/gallery/screenshots.sh's
# GTK part, with a stand-in for the Linux build whose gallery misbehaves as the case says and
# otherwise is the real one. Each case runs in a temporary folder of its own, which must be empty
# of the galleries' roots afterwards.
set -uo pipefail
case_name=$1
script=$2
gallery=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# What the stand-in does to a run that shows a view; the grabs and waits are the real gallery's.
case "$case_name" in
  AViewIsGrabbedAndItsGalleryLeavesNothingBehind)
    show='exec "$gallery" "$@"'
    expect_rc=0 expected=""
    ;;
  ALateWindowIsWaitedFor)
    show='sleep 6; exec "$gallery" "$@"'
    expect_rc=0 expected=""
    ;;
  AGalleryThatEndsBeforeItsWindowFails)
    show='exit 3'
    expect_rc=1 expected="00-setting.png: the gallery ended with 3 before its window was drawn"
    ;;
  AWindowGoneBeforeTheGrabFails)
    # The window goes 1.5 s after it is drawn, before the script grabs the screen (2 s after it saw
    # the window); the program itself stays.
    show='"$gallery" "$@" & "$gallery" --wait-window 60000; sleep 1.5; kill $!; exec sleep 60'
    expect_rc=1 expected="00-setting.png: the screen is all one colour"
    ;;
  *) fail "unknown case $case_name"; exit 1 ;;
esac

build=$dir/build
mkdir -p "$build/tools/gallery" "$dir/tmp"
cat >"$build/tools/gallery/korvane-gallery" <<EOF
#!/usr/bin/env bash
gallery='$gallery'
case "\$1" in
  --view) $show ;;
  *) exec "\$gallery" "\$@" ;;
esac
EOF
chmod +x "$build/tools/gallery/korvane-gallery"

out=$(TMPDIR=$dir/tmp timeout 300 bash "$script" "$dir/shots" --only gtk --linux-build "$build" --languages 0 \
  --views setting 2>&1)
rc=$?
echo "$out"
[ "$rc" != 124 ] || { fail "the script did not end within 300 s"; exit 1; }
[ "$rc" = "$expect_rc" ] || fail "exit code $rc, not $expect_rc"
[ -z "$expected" ] || [[ "$out" == *"$expected"* ]] || fail "no line '$expected'"
if [ "$expect_rc" = 0 ]; then
  # The picture shows the window: the screen is not all of one colour.
  python3 - "$dir/shots/gtk/00-setting.png" "$here/../../../tools/skingen" <<'EOF' || fail "the picture is all one colour"
import sys
sys.path.insert(0, sys.argv[2])
import raster
width, height, pixels = raster.decode_png(open(sys.argv[1], "rb").read())
first = pixels[0:3]
sys.exit(0 if any(pixels[i:i + 3] != first for i in range(0, len(pixels), 4)) else 1)
EOF
fi
left=$(ls -A "$dir/tmp")
[ -z "$left" ] || fail "left in the temporary folder: $left"
[ "$failed" = 0 ] && echo "passed: $case_name"
exit "$failed"
