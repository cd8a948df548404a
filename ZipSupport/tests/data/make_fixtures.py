#!/usr/bin/env python3
"""Writes the zip fixtures of the zip tests byte by byte, independently of the code under test.

Run once from this folder; its output is committed. Entries are stored (method 0), so every byte
of a header name and an extra field is exactly what is written here.
"""
import struct
import zlib


def private_field(name, mark=True):
    data = (b'\xef\xbb\xbf' if mark else b'') + name.encode('utf-8')
    return b'\xd3\xd7' + struct.pack('>i', len(data)) + data


def write_zip(path, entries):
    """entries: (header name bytes, extra bytes, content bytes, external attributes)."""
    out = bytearray()
    central = bytearray()
    dos_time, dos_date = (12 << 11) | (34 << 5) | 28, ((2020 - 1980) << 9) | (5 << 5) | 17
    for name, extra, content, attributes in entries:
        crc = zlib.crc32(content)
        offset = len(out)
        out += struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, 0, dos_time, dos_date, crc,
                           len(content), len(content), len(name), len(extra))
        out += name + extra + content
        central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 0, 20, 0, 0, dos_time, dos_date, crc,
                               len(content), len(content), len(name), len(extra), 0, 0, 0,
                               attributes, offset)
        central += name + extra
    start = len(out)
    out += central
    out += struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, len(entries), len(entries), len(central), start, 0)
    with open(path, 'wb') as f:
        f.write(out)


write_zip('unicode-names.zip', [
    # CP437 header name, exact name in the private record.
    (b'Gr\x81\xe1e/_.txt', private_field('Ελληνικά/日本語 Grüße.txt'), b'one', 0),
    # Valid UTF-8 header name, no record.
    ('café.txt'.encode('utf-8'), b'', b'two', 0),
    # 0x81 is not valid UTF-8: CP437, u with diaeresis.
    (b'\x81ber.txt', b'', b'three', 0),
    # A record without the mark is passed over: the header name decides.
    (b'plain.txt', private_field('wrong.txt', mark=False), b'four', 0),
    # Characters no file name can hold become "_".
    (b'q?x\x01y.txt', b'', b'five', 0),
    # A record holding only the mark: the header name, read as UTF-8.
    ('leer-é.txt'.encode('utf-8'), private_field(''), b'six', 0),
    # A folder by its trailing slash, and one by its MS-DOS attribute.
    (b'folder/', b'', b'', 0),
    (b'attrfolder', b'', b'', 0x10),
])

# Names that climb out of the extraction folder, between two good entries.
write_zip('traversal.zip', [
    (b'good.txt', b'', b'good', 0),
    (b'../x', b'', b'evil', 0),
    (b'/x', b'', b'evil', 0),
    (b'C:x', b'', b'evil', 0),
    (b'a\\..\\..\\x', b'', b'evil', 0),
    (b'last.txt', b'', b'last', 0),
])
