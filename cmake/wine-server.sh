#!/usr/bin/env bash
# Start the one wineserver of a test run (making the prefix once), or stop it.
. "$(dirname "$0")/wine-env.sh"
case "$1" in
  start)
    mkdir -p "$WINEPREFIX"
    wineserver -k 2>/dev/null
    wineserver -p </dev/null >/dev/null 2>&1 || exit 1
    [ -f "$WINEPREFIX/system.reg" ] || wineboot -i </dev/null >/dev/null 2>&1 ;;
  stop)
    wineserver -k 2>/dev/null; exit 0 ;;
esac
