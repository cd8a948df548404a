#!/usr/bin/env python3
"""Checks the printed identifiers with Python's uuid module: version 1, the RFC 4122 variant,
and a time within seconds of now."""
import subprocess
import sys
import time
import uuid

GREGORIAN_TO_UNIX = 0x01B21DD213814000  # 100 ns intervals from 1582-10-15 to 1970-01-01

lines = subprocess.run([sys.argv[1]], check=True, capture_output=True, text=True).stdout.split()
assert len(lines) == 5, lines
assert len(set(lines)) == 5, "identifiers repeat"
for text in lines:
    value = uuid.UUID(hex=text)
    assert value.version == 1, (text, value.version)
    assert value.variant == uuid.RFC_4122, (text, value.variant)
    seconds = (value.time - GREGORIAN_TO_UNIX) / 1e7
    assert abs(seconds - time.time()) < 30, (text, seconds, time.time())
print("5 passed, 0 failed")
