"""Fails when a test starts an outside program that the set-up package list does not install.

Usage: check_test_programs.py [--root DIR] [--packages FILE] [--list]

A machine set up only by scripts/setup.sh (what CI has) must hold every program the tests start, so this
finds each start in the test-side code, resolves the program to a path on this machine, asks `dpkg -S`
which package ships that path and checks that the package list provides it.

What counts as provided: a package named in the list, a package those pull in through Depends or
Pre-Depends (set-up installs with --no-install-recommends, so Recommends and Suggests do not count), an
Essential package, and again whatever those depend on. For an alternative dependency ("a | b") the first
alternative installed here counts, directly or through a package that Provides it. A program name is
looked up in /usr/sbin, /usr/bin, /sbin and /bin, where Debian packages install programs (a copy under
/usr/local is the machine's own, not set-up's); a program not found there is not provided either.

Where starts are looked for:
- C++ under engine/tests, app/tests, host/tests, bridge/tests and tools: QProcess objects' start,
  setProgram and startDetached, QProcess::execute, popen, system, posix_spawn(p), exec*, and the calls of
  the project's own command helpers (see the markers below); a shell string's every command counts.
  QProcess's start counts on an object declared as a QProcess (a variable, a member, a pointer made with
  new or make_unique) in the file or its header or source beside it; setProgram, startDetached and
  startCommand on any other object are reported as starts it cannot follow.
- Python under the same folders: subprocess.run/call/check_call/check_output/Popen, os.system, os.exec*,
  os.spawn*. sys.executable stands for /usr/bin/python3, the interpreter the tests run scripts with.
- Every literal /usr/bin/<program>, /usr/sbin/<program>, /bin/<program> or /sbin/<program> path in those
  files and in the CMake files of those folders.
- Shell scripts (*.sh) under the same folders and those add_test() runs from anywhere in the tree: their
  #! interpreter and the first word of every command (see shell_script_starts.py).
- add_test() in every CMake file, with the programs that dbus-run-session, xvfb-run, env, timeout and
  `cmake -E env` start, and execute_process() of the CMake scripts such a test runs with -P.
A value that leads to the program is followed through string literals, C++ string wrappers, macros
defined by the CMake files, paths handed in by vexilo_test_paths(), set() variables and assignments in
the same file (or, for Python, module-level names).

A start it cannot follow is reported and fails the check, unless its line or the line above carries a
marker comment:
  test-programs: PROGRAM                          the start runs PROGRAM
  test-programs: own build                        the start runs a program this project builds
  test-programs: from callers of NAME (KIND)      NAME is a command helper: its calls are scanned, KIND
                                                  telling where the program is in the first argument:
                                                  shell (a shell string), argv (a list, program first)
                                                  or program (the program itself)
"""
import argparse
import os
import sys

from cmake_starts import cmake_starts
from cpp_starts import CppScan, helper_markers
from debian_packages import installed_packages, listed_packages, locate, owners_of, provided_packages
from path_starts import absolute_path_starts
from python_starts import python_starts
from scan_text import read_text, walk_files
from shell_script_starts import shell_script_starts
from starts import Tree
from value_resolver import Resolver


TEST_FOLDERS = ("engine/tests", "app/tests", "host/tests", "bridge/tests", "tools")
CPP_SUFFIXES = (".cpp", ".h", ".hpp", ".cc")


def all_starts(root):
    tree = Tree(root)
    for path in walk_files(root, suffixes=(".cmake",), names={"CMakeLists.txt"}):
        tree.cmake_texts[tree.rel(path)] = read_text(path)
    resolver = Resolver(tree)
    folders = [os.path.join(root, f) for f in TEST_FOLDERS if os.path.isdir(os.path.join(root, f))]
    cpp = [p for f in folders for p in walk_files(f, suffixes=CPP_SUFFIXES)]
    python = [p for f in folders for p in walk_files(f, suffixes=(".py",))]
    cmake = [p for f in folders for p in walk_files(f, suffixes=(".cmake",), names={"CMakeLists.txt"})]
    scan = CppScan(tree, resolver, helper_markers(tree, cpp))
    starts = [s for p in cpp for s in scan.starts(p)]
    starts += [s for p in python for s in python_starts(tree, p)]
    starts += cmake_starts(tree, resolver)
    shell = [p for f in folders for p in walk_files(f, suffixes=(".sh",))]
    shell += [p for p in started_scripts(root, starts) if p not in shell]
    starts += [s for p in shell for s in shell_script_starts(tree, p)]
    starts += absolute_path_starts(tree, cpp + python + cmake)
    return starts


def started_scripts(root, starts):
    """This project's shell scripts that tests start, wherever they are: found by the end of their path."""
    ends = {s.script for s in starts if s.script.endswith(".sh")}
    return [p for p in walk_files(root, suffixes=(".sh",)) if any(p.endswith("/" + end) for end in ends)]


def check(root, package_list, show):
    starts = all_starts(root)
    failures = [f"{s.file}:{s.line}: {s.how}: {s.problem}" for s in starts if s.problem]
    listed = listed_packages(package_list)
    packages = installed_packages()
    failures += [f"{package_list}: {p} is listed but not installed (run scripts/setup.sh)"
                 for p in listed if p not in packages]
    provided = provided_packages(listed, packages)
    by_program = {}
    for s in starts:
        if s.program and not s.problem:
            by_program.setdefault(s.program, []).append(s)
    paths = {program: locate(program) for program in by_program}
    owners_by_path = owners_of([p for p in paths.values() if p])
    for program, places in sorted(by_program.items()):
        where = "".join(f"\n    {s.file}:{s.line} ({s.how})" for s in places)
        path = paths[program]
        if path is None:
            failures.append(f"{program} is started by tests but is not installed here, so no package of "
                            f"{package_list} provides it; started at:{where}")
            continue
        owners = owners_by_path[path]
        if not owners:
            failures.append(f"{program} ({path}) belongs to no Debian package; started at:{where}")
        elif not provided.intersection(owners):
            failures.append(f"{program} ({path}, package {', '.join(owners)}) is provided by no package of "
                            f"{package_list}, nor by what they depend on or an Essential package; "
                            f"started at:{where}")
        elif show:
            print(f"{program}: {path} from {', '.join(owners)}; started at:{where}")
    if show:
        for s in starts:
            if s.own:
                print(f"own build: {s.file}:{s.line} ({s.how})")
    for failure in failures:
        print("check_test_programs: " + failure, file=sys.stderr)
    return 1 if failures else 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    parser.add_argument("--packages", help="the package list (default: ROOT/scripts/packages.txt)")
    parser.add_argument("--list", action="store_true", help="also print every program found and its package")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    return check(root, args.packages or os.path.join(root, "scripts", "packages.txt"), args.list)


if __name__ == "__main__":
    sys.exit(main())
