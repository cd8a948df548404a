#!/bin/bash
# Runs a command under an X server of its own. The server picks a free display itself
# (-displayfd), so parallel runs never race for one, as xvfb-run -a does for :99; it stays up
# between the application objects that a suite makes one after another (-noreset).
set -u
exec 3< <(exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null & echo "pid $!"; wait)
read -r _ server <&3
read -r -t 30 display <&3 || { echo "xvfb-test: the X server did not start" >&2; kill "$server" 2>/dev/null; exit 1; }
DISPLAY=":$display" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
