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
# The dictionary and table text readers under libFuzzer, for one bounded minute.
echo "=== fuzz"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DG_SANITIZE=ON -DG_FUZZ=ON >/dev/null
cmake --build build/fuzz --target text-form-fuzz
rm -rf build/fuzz/corpus && mkdir -p build/fuzz/corpus && cp framework/streams/fuzz/corpus/* build/fuzz/corpus/
(cd build/fuzz && ./framework/streams/fuzz/text-form-fuzz -max_total_time=60 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 corpus) || status=1
exit $status
