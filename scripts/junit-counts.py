#!/usr/bin/env python3
"""Prints the passed and the failed test cases of a JUnit report (as CTest writes it with
--output-junit), "passed failed"; skipped and disabled cases count as neither.

    junit-counts.py <report.xml>
"""
import sys
import xml.etree.ElementTree as ElementTree

if len(sys.argv) != 2:
    sys.exit(__doc__)
try:
    root = ElementTree.parse(sys.argv[1]).getroot()
except (OSError, ElementTree.ParseError) as error:
    sys.exit(f"no JUnit report: {error}")
passed = failed = 0
for case in root.iter("testcase"):
    if case.find("failure") is not None or case.find("error") is not None:
        failed += 1
    elif case.find("skipped") is None:
        passed += 1
print(passed, failed)
