#!/usr/bin/env bash
# Start the one wineserver of a test run (making the prefix once), or stop it.
. "$(dirname "$0")/wine-env.sh"
case "$1" in
  start)
    mkdir -p "$WINEPREFIX"
    wineserver -k 2>/dev/null
    wineserver -p </dev/null >/dev/null 2>&1 || exit 1
    # wineboot starts Wine's services detached from any test's output, so no test pipe is held
    # open by them; -i makes the prefix the first time.
    if [ -f "$WINEPREFIX/system.reg" ]; then
      wineboot </dev/null >/dev/null 2>&1
    else
      wineboot -i </dev/null >/dev/null 2>&1
    fi ;;
  stop)
    wineserver -k 2>/dev/null; exit 0 ;;
esac
