#!/usr/bin/env python3
"""Counts the test cases that passed in one CTest run: count-passed.py JUNIT [GTEST_FOLDER].

JUNIT is CTest's report (--output-junit). GTEST_FOLDER holds GoogleTest's reports of the programs
that ran sharded (a CTest test named PROGRAM:shardK runs many cases): their cases are counted from
those reports, and the shards themselves are not. Prints one number.
"""
import glob
import os
import sys
import xml.etree.ElementTree as ET


def main():
    junit = sys.argv[1]
    folder = sys.argv[2] if len(sys.argv) > 2 else ""
    passed = 0
    for case in ET.parse(junit).getroot().iter("testcase"):
        if case.get("status") == "run" and ":shard" not in case.get("name", ""):
            passed += 1
    for report in glob.glob(os.path.join(folder, "*.xml")) if folder else []:
        for case in ET.parse(report).getroot().iter("testcase"):
            completed = case.get("status") == "run" and case.get("result", "completed") == "completed"
            if completed and case.find("failure") is None:
                passed += 1
    print(passed)


if __name__ == "__main__":
    main()
