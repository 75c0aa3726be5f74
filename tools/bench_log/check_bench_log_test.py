#!/usr/bin/python3
"""Cases of check_bench_log.py: which programs of a scripts/bench.sh log end with their verdict line."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_bench_log  # noqa: E402


def log(text):
    return text.strip("\n").split("\n")


class VerdictsOf(unittest.TestCase):
    def test_each_program_is_judged_by_its_own_last_line(self):
        cases = [
            ("plain verdict", "== bench_a\nfigure 1.0\nverdict: 2 of 2 goals met\n", [("bench_a", True)]),
            ("goals not measured", "== bench_a\nverdict: 1 of 3 goals met, 2 not measured\n", [("bench_a", True)]),
            ("figures not measured", "== bench_a\nverdict: 0 of 0 goals met, 1 figures not measured\n",
             [("bench_a", True)]),
            ("both counts", "== bench_a\nverdict: 0 of 1 goals met, 1 not measured, 2 figures not measured\n",
             [("bench_a", True)]),
            ("blank lines after it", "== bench_a\nverdict: 0 of 0 goals met\n\n  \n", [("bench_a", True)]),
            ("colour reset before it", "== bench_a\n\x1b[0;32mrow\x1b[m\n\x1b[mverdict: 0 of 0 goals met\n",
             [("bench_a", True)]),
            ("an error after it", "== bench_a\nverdict: 1 of 1 goals met\nterminate called after throwing\n",
             [("bench_a", False)]),
            ("no verdict", "== bench_a\nfigure 1.0\n", [("bench_a", False)]),
            ("no output", "== bench_a\n== bench_b\nverdict: 0 of 0 goals met\n", [("bench_a", False), ("bench_b", True)]),
            ("a verdict inside, not last", "== bench_a\nverdict: 1 of 1 goals met\nmore figures\n",
             [("bench_a", False)]),
            ("another word", "== bench_a\nverdict: 1 of 1 goal met\n", [("bench_a", False)]),
            ("summary lines are bench.sh's",
             "setup output\n== bench_a\nverdict: 0 of 1 goals met\nbench: 1 programs failed (a goal missed)\n"
             "  bench_a (status 1)\n", [("bench_a", True)]),
            ("the summary closes the last program", "== bench_a\nfigure\nbench: every program ended with status 0\n",
             [("bench_a", False)]),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                judged = [(program, ends) for program, _, ends in check_bench_log.verdicts_of(log(text))]
                self.assertEqual(judged, expected)

    def test_the_last_line_is_reported_as_the_log_has_it_without_colour(self):
        judged = check_bench_log.verdicts_of(log("== bench_a\nfigure\n\x1b[mSegmentation fault\n"))
        self.assertEqual(judged, [("bench_a", "Segmentation fault", False)])

    def test_a_log_without_programs_holds_none(self):
        self.assertEqual(check_bench_log.verdicts_of(log("cmake output\nbench: every program ended with status 0\n")),
                         [])


if __name__ == "__main__":
    unittest.main()
