#!/usr/bin/python3
"""Prints the slowest test cases of the last test run, from the GoogleTest reports the shards write into
<build>/test_results.

    scripts/slowest_tests.py [build folder] [how many]
"""
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path


def cases(results):
    for report in sorted(results.glob("*.xml")):
        prefix = report.name.rsplit(".", 2)[0]
        for case in ElementTree.parse(report).iter("testcase"):
            if case.get("result", "completed") == "completed":
                yield float(case.get("time", 0)), f"{prefix}.{case.get('classname')}.{case.get('name')}"


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    results = build / "test_results"
    if not results.is_dir():
        sys.exit(f"no test results in {results}: run the tests first")
    for seconds, name in sorted(cases(results), reverse=True)[:count]:
        print(f"{seconds:8.2f} s  {name}")


if __name__ == "__main__":
    main()
