#!/usr/bin/python3
"""Reads the log of a scripts/bench.sh run and names every program whose output does not end with its verdict.

    scripts/bench.sh 2>&1 | tee bench.log
    tools/bench_log/check_bench_log.py bench.log

bench.sh starts each program's output with "== <program>" and ends the run with lines starting "bench: ". The
last non-empty line of a program's output must be "verdict: N of M goals met" (with its "not measured" counts,
if any). Prints each program's verdict, then those whose output ends otherwise (with that last line); exits 1
when there is one, or when the log holds no program at all.
"""
import re
import sys

VERDICT = re.compile(r"^verdict: \d+ of \d+ goals met(, \d+ not measured)?(, \d+ figures not measured)?$")
PROGRAM = re.compile(r"^== (\S+)$")
# Colour codes a program leaves in its output (Google Benchmark's console table resets its colour at the start of
# the next line).
COLOUR = re.compile(r"\x1b\[[0-9;]*m")


def program_outputs(lines):
    """(program, its output lines) in the order of the log; the lines before the first program are bench.sh's."""
    programs = []
    for line in lines:
        line = COLOUR.sub("", line.rstrip("\n"))
        started = PROGRAM.match(line)
        if started:
            programs.append((started.group(1), []))
        elif line.startswith("bench: "):
            break
        elif programs:
            programs[-1][1].append(line)
    return programs


def last_line(output):
    filled = [line for line in output if line.strip()]
    return filled[-1] if filled else ""


def verdicts_of(lines):
    """The programs of a log as (name, last line, whether that line is a verdict), in the order of the log."""
    return [(name, last_line(output), bool(VERDICT.match(last_line(output)))) for name, output in program_outputs(lines)]


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8", errors="replace") as log:
        programs = verdicts_of(log)
    if not programs:
        print(f"check-bench-log: no program in {sys.argv[1]} (no line '== <program>')")
        return 1
    without = []
    for name, last, ends_with_verdict in programs:
        if ends_with_verdict:
            print(f"  {name}: {last}")
        else:
            without.append((name, last))
    if without:
        print(f"check-bench-log: {len(without)} of {len(programs)} programs do not end with their verdict line:")
        for name, last in without:
            print(f"  {name}: last line {last!r}" if last else f"  {name}: no output")
        return 1
    print(f"check-bench-log: each of the {len(programs)} programs ends with its verdict line")
    return 0


if __name__ == "__main__":
    sys.exit(main())
