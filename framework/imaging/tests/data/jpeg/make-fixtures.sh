#!/usr/bin/env bash
# Makes the JPEG fixtures of the DCT filter tests (run once; the output is committed).
# Needs Debian's libjpeg-turbo-progs (cjpeg, djpeg) and imagemagick (convert), python3.
set -euo pipefail
cd "$(dirname "$0")"
# A 37 x 23 picture with smooth ramps and hard edges: odd sizes leave partial MCUs on both edges.
python3 - <<'PY'
w, h = 37, 23
rgb = bytearray()
grey = bytearray()
for y in range(h):
    for x in range(w):
        r = (x * 255) // (w - 1)
        g = (y * 255) // (h - 1)
        b = 255 if (x // 6 + y // 5) % 2 else 40
        rgb += bytes((r, g, b))
        grey += bytes(((r * 3 + g * 6 + b) // 10,))
open("rgb.ppm", "wb").write(b"P6\n%d %d\n255\n" % (w, h) + rgb)
open("grey.pgm", "wb").write(b"P5\n%d %d\n255\n" % (w, h) + grey)
PY
cjpeg -quality 85 rgb.ppm >rgb.jpg
# The same picture in progressive scans: the library keeps every coefficient of the image.
cjpeg -quality 85 -progressive rgb.ppm >rgb-progressive.jpg
djpeg rgb.jpg >rgb-djpeg.ppm
cjpeg -quality 85 grey.pgm >grey.jpg
djpeg grey.jpg >grey-djpeg.pgm
# An Adobe CMYK JPEG; ImageMagick stores the inverted samples that Adobe's convention asks for and
# inverts them again when it reads the file, so the raw samples in the file are 255 minus these.
convert rgb.ppm -colorspace CMYK -quality 90 cmyk.jpg
convert cmyk.jpg -depth 8 cmyk-imagemagick.cmyk
rm rgb.ppm grey.pgm
