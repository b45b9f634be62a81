#!/usr/bin/env bash
# Runs a test program on a virtual X display of its own: ctest's runner for the GTK tests. The
# display number starts at a random place so that tests running at once do not race for one.
exec xvfb-run -a -n "$((100 + RANDOM % 800))" -s "-screen 0 1024x768x24" "$@"
