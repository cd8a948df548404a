#!/bin/sh
# Copies jemalloc's archive with its standard entry points (malloc, free, operator new, ...)
# renamed, so that the benchmarks reach jemalloc through mallocx/sdallocx alone.
set -eu
in=$1
out=$2
args=""
for s in $(nm -g --defined-only "$in" 2>/dev/null | awk 'NF == 3 && $2 == "T" { print $3 }' |
           grep -E '^(malloc|free|calloc|realloc|aligned_alloc|memalign|posix_memalign|valloc|malloc_usable_size|_Zn[wa].*|_Zd[la].*)$' |
           sort -u); do
  args="$args --redefine-sym $s=jepeer_$s"
done
objcopy $args "$in" "$out"
