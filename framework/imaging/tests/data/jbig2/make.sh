#!/bin/sh
# Remakes the JBIG2 test streams and the rasters they must decode to. The streams come from the
# test-only encoder (the jbig2-make-fixtures program of the native build); the rasters come from
# jbig2dec, which decides what each stream means.
# Usage: sh make.sh [path to jbig2-make-fixtures]
set -e
cd "$(dirname "$0")"
"${1:-../../../../../build/native/framework/imaging/tests/jbig2-make-fixtures}" .
for f in *.jb2; do
  n=${f%.jb2}
  if [ -f "$n.glb" ]; then
    jbig2dec -e -q -t pbm -o "$n.pbm" "$n.glb" "$f"
  else
    jbig2dec -e -q -t pbm -o "$n.pbm" "$f"
  fi
done
