#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test of the native-sanitize and windows builds,
# and the core tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${SKIP_INSTALL:-0}" = 1 ] || bash scripts/install-deps.sh
status=0
# native-tsan builds and runs the core tests only: they hold the threaded cases.
for preset in native-sanitize native-tsan windows; do
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" || status=1
done
exit $status
