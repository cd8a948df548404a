#!/usr/bin/env bash
# Makes the JPEG 2000 fixtures of the box parser and filter tests (run once; the output is
# committed). Needs Debian's libopenjp2-tools (opj_compress) and python3.
set -euo pipefail
cd "$(dirname "$0")"
# 37 x 23 pictures with ramps and hard edges, as PNM: 8-bit RGB, 8-bit grey, 16-bit grey
# (big-endian samples) and 1-bit grey. opj_compress takes 1-bit samples only from PNG, so that
# one goes in as a 1-bit grey PNG whose packed rows are the PBM's raster (a PBM shows 1 as black,
# so the PBM looks inverted; its bytes are the samples).
python3 - <<'PY'
import struct, zlib
w, h = 37, 23
rgb, grey, deep, packed = bytearray(), bytearray(), bytearray(), bytearray()
for y in range(h):
    bits = []
    for x in range(w):
        r = (x * 255) // (w - 1)
        g = (y * 255) // (h - 1)
        b = 255 if (x // 6 + y // 5) % 2 else 40
        rgb += bytes((r, g, b))
        grey += bytes(((r * 3 + g * 6 + b) // 10,))
        deep += ((x * 1771 + y * 2311 + (x * y) * 13) % 65536).to_bytes(2, "big")
        bits.append(1 if (x * x + y * 3) % 7 < 3 else 0)
    for i in range(0, w, 8):
        byte = 0
        for j in range(8):
            byte = byte << 1 | (bits[i + j] if i + j < w else 0)
        packed.append(byte)
open("rgb8.ppm", "wb").write(b"P6\n%d %d\n255\n" % (w, h) + rgb)
open("grey8.pgm", "wb").write(b"P5\n%d %d\n255\n" % (w, h) + grey)
open("grey16.pgm", "wb").write(b"P5\n%d %d\n65535\n" % (w, h) + deep)
open("grey1.pbm", "wb").write(b"P4\n%d %d\n" % (w, h) + packed)
row = (w + 7) // 8
scanlines = b"".join(b"\0" + packed[y * row:(y + 1) * row] for y in range(h))
chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
open("grey1.png", "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 1, 0, 0, 0, 0)) +
                              chunk(b"IDAT", zlib.compress(scanlines)) + chunk(b"IEND", b""))
PY
# Lossless (the reversible wavelet, opj_compress's default), JP2 boxes; 4 resolution levels, as the
# pictures are too small for the default 6.
for f in rgb8.ppm grey8.pgm grey16.pgm grey1.png; do
  opj_compress -n 4 -i "$f" -o "${f%.*}.jp2" >/dev/null
done
rm grey1.png
# The RGB picture in four tile-parts (one per resolution level), for the tile-part count test.
opj_compress -n 4 -TP R -i rgb8.ppm -o rgb8-tileparts.jp2 >/dev/null
