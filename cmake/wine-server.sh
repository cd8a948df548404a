#!/usr/bin/env bash
# Start the one wineserver of a test run on a new prefix, or stop it. Each run's prefix is a
# fresh copy of a pristine one that wineboot makes once and nothing ever runs in, so that no
# file, registry value or user folder a run leaves behind reaches the next run.
. "$(dirname "$0")/wine-env.sh"
pristine="$WINEPREFIX-pristine"
case "$1" in
  start)
    wineserver -k 2>/dev/null
    if [ ! -f "$pristine/system.reg" ]; then
      rm -rf "$pristine"
      mkdir -p "$pristine"
      WINEPREFIX="$pristine" wineboot -i </dev/null >/dev/null 2>&1
      WINEPREFIX="$pristine" wineserver -w
      rm -f "$pristine/wineserver"
      [ -f "$pristine/system.reg" ] || exit 1
    fi
    rm -rf "$WINEPREFIX"
    cp -a --reflink=auto "$pristine" "$WINEPREFIX" || exit 1
    wineserver -p </dev/null >/dev/null 2>&1 || exit 1
    # wineboot starts Wine's services detached from any test's output, so no test pipe is held
    # open by them.
    wineboot </dev/null >/dev/null 2>&1 ;;
  stop)
    wineserver -k 2>/dev/null; exit 0 ;;
esac
