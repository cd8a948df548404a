#!/usr/bin/env python3
"""Writes the hostile zip fixtures of the zip tests, and the zip reader's fuzz seeds, byte by byte.

Run once from this folder; its output is committed. Each archive shows one thing a careful reader
refuses: records that share or overlap another entry's data, a local header that names another
entry, an entry that inflates far past its stored size or past its recorded size, and traditional
encryption whose header check byte tells a wrong password.
"""
import shutil
import struct
import zlib

DOS_TIME, DOS_DATE = (12 << 11) | (34 << 5) | 28, ((2020 - 1980) << 9) | (5 << 5) | 17


def local_header(name, method, flags, crc, csize, usize):
    return struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, flags, method, DOS_TIME, DOS_DATE, crc, csize, usize,
                       len(name), 0) + name


def central_record(name, method, flags, crc, csize, usize, offset):
    return struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, flags, method, DOS_TIME, DOS_DATE, crc, csize,
                       usize, len(name), 0, 0, 0, 0, 0, offset) + name


def finish(out, central, count):
    start = len(out)
    out += central
    out += struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, count, count, len(central), start, 0)
    return bytes(out)


def simple(entries):
    """entries: (name, method, flags, crc, data, usize, local name)."""
    out, central = bytearray(), bytearray()
    for name, method, flags, crc, data, usize, local_name in entries:
        offset = len(out)
        out += local_header(local_name, method, flags, crc, len(data), usize) + data
        central += central_record(name, method, flags, crc, len(data), usize, offset)
    return finish(out, central, len(entries))


def raw_deflate(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def write(name, data, seed=False):
    with open(name, 'wb') as f:
        f.write(data)
    if seed:
        shutil.copy(name, '../../fuzz/corpus/' + name)


# Fifty records pointing at one local header of the same name: only the first may read it.
content = bytes(range(256)) * 40
out = bytearray(local_header(b'a.bin', 0, 0, zlib.crc32(content), len(content), len(content)) + content)
central = b''.join(central_record(b'a.bin', 0, 0, zlib.crc32(content), len(content), len(content), 0)
                   for _ in range(50))
write('shared-data.zip', finish(out, central, 50), seed=True)

# The first entry's data holds the second entry whole, as overlapping bombs are built.
inner_data = b'inner data ' * 100
inner = local_header(b'inner.txt', 0, 0, zlib.crc32(inner_data), len(inner_data), len(inner_data)) + inner_data
outer = local_header(b'outer.bin', 0, 0, zlib.crc32(inner), len(inner), len(inner))
out = bytearray(outer + inner)
central = (central_record(b'outer.bin', 0, 0, zlib.crc32(inner), len(inner), len(inner), 0) +
           central_record(b'inner.txt', 0, 0, zlib.crc32(inner_data), len(inner_data), len(inner_data), len(outer)))
write('nested-data.zip', finish(out, central, 2), seed=True)

# The directory says one name, the local header another of the same length.
write('name-differs.zip', simple([(b'good.txt', 0, 0, zlib.crc32(b'evil'), b'evil', 4, b'evil.txt')]), seed=True)

# 16 MiB of zeros in about 16 KB: past the default ratio; a fuzz seed of moderate size.
zeros = bytes(16 << 20)
write('ratio-bomb.zip', simple([(b'Project/Project.prefs', 8, 0, zlib.crc32(zeros), raw_deflate(zeros), len(zeros),
                                 b'Project/Project.prefs')]), seed=True)

# An entry that records 100000 bytes but inflates to a megabyte.
zeros = bytes(1 << 20)
write('lying-size.zip', simple([(b'liar.bin', 8, 0, zlib.crc32(zeros), raw_deflate(zeros), 100000, b'liar.bin')]),
      seed=True)


def crc_step(crc, byte):
    return zlib.crc32(bytes([byte]), crc ^ 0xFFFFFFFF) ^ 0xFFFFFFFF


class Cipher:
    def __init__(self, password):
        self.keys = [0x12345678, 0x23456789, 0x34567890]
        for c in password:
            self.update(c)

    def update(self, plain):
        k0 = crc_step(self.keys[0], plain)
        k1 = ((self.keys[1] + (k0 & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        self.keys = [k0, k1, crc_step(self.keys[2], k1 >> 24)]

    def encrypt(self, data):
        out = bytearray()
        for plain in data:
            t = (self.keys[2] | 2) & 0xFFFF
            out.append(plain ^ (((t * (t ^ 1)) >> 8) & 0xFF))
            self.update(plain)
        return bytes(out)


def encrypted(name, content, descriptor):
    crc = zlib.crc32(content)
    check = (DOS_TIME >> 8) & 0xFF if descriptor else crc >> 24
    header = bytes([0x5A, 0x11, 0x93, 0x2E, 0x07, 0xC4, 0x68, 0xF1, 0x3B, 0x90, 0x42, check])
    data = Cipher(b'secret').encrypt(header + content)
    return (name, 0, 0x01 | (0x08 if descriptor else 0), crc, data, len(content), name)


# "secret" opens both; "guess" fails the check byte of both (the CRC's, then the time's).
write('wrong-password.zip', simple([encrypted(b'crc-check.txt', b'stored secret text', False),
                                    encrypted(b'time-check.txt', b'stored secret text', True)]), seed=True)
