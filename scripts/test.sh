#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test of the native-sanitize and windows builds,
# and the core tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${SKIP_INSTALL:-0}" = 1 ] || bash scripts/install-deps.sh
status=0
passed=0
failed=0
# count <JUnit report> <CTest's exit status>: adds the run's passed and failed tests, read from
# the report CTest wrote, to the totals. A run without a readable report, or one that failed
# while its report shows no failed test, counts as one failure more.
count() {
  local counts
  if ! counts=$(python3 scripts/junit-counts.py "$1"); then failed=$((failed + 1)); return; fi
  local good=${counts% *} bad=${counts#* }
  passed=$((passed + good))
  failed=$((failed + bad))
  if [ "$2" -ne 0 ] && [ "$bad" -eq 0 ]; then failed=$((failed + 1)); fi
}
junit=$(mktemp)
# The framework's layers link one way: a cycle among the targets, or core tests that link a layer
# above the core, fail the run.
echo "=== link graph"
graph=build/native-sanitize/link-graph/targets.dot
mkdir -p "$(dirname "$graph")"
cmake --preset native-sanitize --graphviz="$graph" >/dev/null
if python3 scripts/check-link-graph.py "$graph"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
# native-tsan builds and runs the core tests only: they hold the threaded cases. native-sanitize
# runs as on a machine that never ran anything: a new empty home and none of the stand-in's
# settings, so that a test needing what an earlier run left behind fails here.
first_home=$(mktemp -d)
for preset in native-sanitize native-tsan windows; do
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  rm -f "$junit"
  result=0
  if [ "$preset" = native-sanitize ]; then
    (unset $(compgen -e | grep '^W32_') && HOME=$first_home ctest --preset "$preset" --output-junit "$junit") || result=$?
  else
    ctest --preset "$preset" --output-junit "$junit" || result=$?
  fi
  count "$junit" "$result"
done
rm -rf "$first_home"
# The readers of outside data under libFuzzer, each for one bounded minute, all at once, each in
# two workers of its own root (G_FUZZ_SECONDS sets a longer search by hand, G_FUZZ_WORKERS more
# workers). A worker that crashes, runs out of its 2 GB or hangs fails the target.
fuzz_seconds=${G_FUZZ_SECONDS:-60}
fuzz_workers=${G_FUZZ_WORKERS:-2}
echo "=== fuzz ($fuzz_seconds s each)"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DG_SANITIZE=ON -DG_FUZZ=ON >/dev/null
fuzz_targets=()
# fuzz <target> <source folder>: the target runs on a fresh copy of the folder's seed corpus.
fuzz() { fuzz_targets+=("$1 $2"); }
fuzz text-form-fuzz framework/streams/fuzz
fuzz ipc-block-fuzz framework/platform/fuzz
fuzz mac-resource-fuzz framework/streams/fuzz/macresource
fuzz sniff-token-fuzz framework/streams/fuzz/sniffing
for f in flate-decode ascii85-decode run-length-decode lzw-decode png-predictor tiff-predictor \
    bit-expander; do
  fuzz $f-fuzz framework/streams/fuzz/filters
done
fuzz range-fuzz framework/core/fuzz
fuzz pdf-date-fuzz framework/core/fuzz/pdfdate
fuzz path-name-fuzz framework/platform/fuzz/pathname
fuzz geometry-text-fuzz framework/geometry/fuzz
fuzz outline-fuzz framework/geometry/fuzz
fuzz zip-archive-fuzz ZipSupport/fuzz
fuzz mac-type-fuzz basicqt/fuzz
fuzz file-table-fuzz QtUISupportLayer/Sources/fuzz
fuzz prefs-text-fuzz framework/prefs/fuzz
fuzz string-file-fuzz framework/prefs/fuzz/stringfiles
fuzz lng-string-fuzz framework/prefs/fuzz/lngstring
fuzz jpx-box-fuzz framework/imaging/fuzz
fuzz jpx-decode-fuzz framework/imaging/fuzz/codestream
fuzz jbig2-fuzz framework/imaging/fuzz/jbig2
fuzz dct-decode-fuzz framework/imaging/fuzz/dct
# Our JBIG2 pages against jbig2dec's library, which the build finds only where it is installed.
if [ -f /usr/include/jbig2.h ]; then fuzz jbig2-diff-fuzz framework/imaging/fuzz/jbig2/diff; fi
fuzz ccitt-fax-fuzz framework/imaging/fuzz/ccitt
cmake --build build/fuzz --target $(for t in "${fuzz_targets[@]}"; do printf '%s ' "${t%% *}"; done)
fuzz_pids=()
for t in "${fuzz_targets[@]}"; do
  target=${t%% *} folder=${t#* } corpus=build/fuzz/corpus-${t%% *}
  rm -rf "$corpus" && mkdir -p "$corpus"
  if [ -d "$folder/corpus" ]; then cp "$folder"/corpus/* "$corpus"/; fi
  (cd build/fuzz && exec "./$folder/$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
    -fork="$fuzz_workers" -ignore_crashes=0 -ignore_ooms=0 -ignore_timeouts=0 \
    -print_final_stats=1 "corpus-$target" >"$target.log" 2>&1) &
  fuzz_pids+=($!)
done
for i in "${!fuzz_targets[@]}"; do
  target=${fuzz_targets[$i]%% *}
  if wait "${fuzz_pids[$i]}"; then
    passed=$((passed + 1))
    echo "fuzz $target: $(grep -E '^#[0-9]+:' "build/fuzz/$target.log" | tail -n 1 | sed -E 's/^#([0-9]+):.*/\1/') runs, clean"
  else
    failed=$((failed + 1))
    echo "fuzz $target FAILED:"
    tail -n 60 "build/fuzz/$target.log"
  fi
done
rm -f "$junit"
echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ] || status=1
exit $status
