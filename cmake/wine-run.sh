#!/usr/bin/env bash
# CTest's emulator for the Windows build.
. "$(dirname "$0")/wine-env.sh"
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i </dev/null >/dev/null 2>&1
exec wine "$@"
