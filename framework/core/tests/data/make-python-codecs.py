#!/usr/bin/env python3
"""Writes python-codecs.txt: the byte that Python's cp1252 and mac_roman codecs give each 16-bit
unit they can encode ("<codec> <unit> <byte>", hex), an outside answer for the single-byte tables."""
import os

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "python-codecs.txt"), "w") as out:
    out.write("# Made by make-python-codecs.py from Python's codecs; do not edit.\n")
    for codec in ("cp1252", "mac_roman"):
        for unit in range(0x10000):
            if 0xD800 <= unit < 0xE000:
                continue
            try:
                data = chr(unit).encode(codec)
            except UnicodeEncodeError:
                continue
            out.write("%s %04X %02X\n" % (codec, unit, data[0]))
