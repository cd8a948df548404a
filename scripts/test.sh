#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test of the native-sanitize and windows builds,
# and the core tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${SKIP_INSTALL:-0}" = 1 ] || bash scripts/install-deps.sh
status=0
passed=0
failed=0
# Adds a CTest run's counts ("... tests failed out of N") to the totals.
count() {
  local line
  line=$(grep -E 'tests failed out of [0-9]+' "$1" | tail -n 1)
  if [ -z "$line" ]; then failed=$((failed + 1)); return; fi
  local bad total
  bad=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/')
  total=$(echo "$line" | sed -E 's/.* tests failed out of ([0-9]+).*/\1/')
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}
log=$(mktemp)
# native-tsan builds and runs the core tests only: they hold the threaded cases.
for preset in native-sanitize native-tsan windows; do
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" 2>&1 | tee "$log" || true
  count "$log"
done
# The readers of outside data under libFuzzer, each for one bounded minute.
echo "=== fuzz"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DG_SANITIZE=ON -DG_FUZZ=ON >/dev/null
# fuzz <target> <source folder>: runs the target on a fresh copy of the folder's seed corpus.
fuzz() {
  local target=$1 folder=$2 corpus=build/fuzz/corpus-$1
  cmake --build build/fuzz --target "$target"
  rm -rf "$corpus" && mkdir -p "$corpus"
  if [ -d "$folder/corpus" ]; then cp "$folder"/corpus/* "$corpus"/; fi
  if (cd build/fuzz && "./$folder/$target" -max_total_time=60 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "corpus-$target"); then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
}
fuzz text-form-fuzz framework/streams/fuzz
fuzz ipc-block-fuzz framework/platform/fuzz
fuzz mac-resource-fuzz framework/streams/fuzz/macresource
fuzz range-fuzz framework/core/fuzz
fuzz path-name-fuzz framework/platform/fuzz/pathname
fuzz geometry-text-fuzz framework/geometry/fuzz
rm -f "$log"
echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ] || status=1
exit $status
