"""The program check on small fixture trees: each tree starts one program in one way, under a package list.

Runs the check as the suite does (its own process on a --root and a --packages file) and looks at its
exit code and its messages; the package closure is also checked on a made-up package table.
"""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import debian_packages  # noqa: E402
import shell_words  # noqa: E402

CHECK = os.path.join(HERE, "check_test_programs.py")
NOT_INSTALLED = "vexilo-no-such-program"

# The shell helper, as the engine's tests declare it.
SHELL_HELPER = """#include <cstdio>
int run_outside_command(const char* command) {
  // test-programs: from callers of run_outside_command (shell)
  return ::pclose(::popen(command, "r"));
}
"""


def shell_test(command_expression):
    return ('#include "support/outside_command.h"\n'
            "TEST(Fake, Reads) {\n"
            f"  EXPECT_EQ(run_outside_command({command_expression}), 0);\n"
            "}\n")


# A session script as the real-window tests use one: only python3 (line 5) is no builtin, keyword, function,
# case pattern, loop word, heredoc line or the caller's program.
SESSION_SCRIPT = """#!/usr/bin/env bash
set -euo pipefail
stop() { kill "$1" 2>/dev/null || return 0; }
case "${1-}" in --help) echo usage ;; esac
answer=$(python3 -c 'print(1)' 2>&1)
for tool in dbus-run-session xvfb-run; do command -v "$tool" >/dev/null || { echo "no $tool" >&2; exit 2; }; done
cat > "$answer.conf" <<EOF
vexilo-no-such-program --from-a-heredoc
EOF
stop 1
"$@" || status=$?
"""


# name, files of the tree, package list, expected failure texts (none: the check passes)
CASES = [
    ("a shell string's program not provided",
     {"engine/tests/fake_test.cpp": shell_test('"python3 -c pass " + path + " 2>&1"')},
     [], ["python3 (", "python3-minimal", "engine/tests/fake_test.cpp:3"]),
    ("the same program with its package listed", {"engine/tests/fake_test.cpp": shell_test('"python3 -c pass"')},
     ["python3-minimal"], None),
    ("the package pulled in by a listed one", {"engine/tests/fake_test.cpp": shell_test('"python3 -c pass"')},
     ["python3"], None),
    ("a program of an Essential package", {"engine/tests/fake_test.cpp": shell_test('"sed -n 1p " + path')},
     [], None),
    ("a program behind a pipe and a redirection",
     {"engine/tests/fake_test.cpp": shell_test('"sed -n 1p \'" + path + "\' 2>/dev/null | python3 -c pass"')},
     [], ["python3 (", "engine/tests/fake_test.cpp:3"]),
    ("a program not installed at all", {"engine/tests/fake_test.cpp": shell_test(f'"{NOT_INSTALLED} --version"')},
     ["python3-minimal"],
     [NOT_INSTALLED + " is started by tests but is not installed", "engine/tests/fake_test.cpp:3"]),
    ("a shell string whose program is a variable", {"engine/tests/fake_test.cpp": shell_test("tool + \" --version\"")},
     ["python3-minimal"], ["engine/tests/fake_test.cpp:3", "not a literal"]),
    ("a shell string built in a variable first",
     {"engine/tests/fake_test.cpp": 'void f(const std::string& path) {\n  std::string command = "python3 -c pass";\n'
                                    '  command += " -q";\n  run_outside_command(command + " " + path);\n}\n'},
     [], ["python3 (", "engine/tests/fake_test.cpp:4"]),
    ("a QProcess start of a literal",
     {"app/tests/fake_test.cpp": 'void f() {\n  QProcess reader;\n  reader.start(QStringLiteral("python3"), {});\n}\n'},
     [], ["python3 (", "app/tests/fake_test.cpp:3 (QProcess start)"]),
    ("a QProcess made with new",
     {"app/tests/fake_test.cpp": 'void f() {\n  auto* p = new QProcess(this);\n'
                                 '  p->start(QStringLiteral("python3"), {});\n}\n'},
     [], ["python3 (", "app/tests/fake_test.cpp:3 (QProcess start)"]),
    ("a process object the check cannot see declared",
     {"app/tests/fake_test.cpp": 'void f(Runner& r) {\n  r.process()->setProgram(QStringLiteral("sed"));\n}\n'},
     [], ["app/tests/fake_test.cpp:2: QProcess setProgram of process"]),
    ("a QProcess start through a macro the CMake files define",
     {"app/tests/fake_test.cpp": "void f() {\n  QProcess p;\n  p.start(QStringLiteral(FAKE_PYTHON), {});\n}\n",
      "app/tests/CMakeLists.txt": 'target_compile_definitions(fake PRIVATE FAKE_PYTHON="/usr/bin/python3")\n'},
     [], ["/usr/bin/python3 (", "app/tests/fake_test.cpp:3 (QProcess start)", "app/tests/CMakeLists.txt:1 (path)"]),
    ("a QProcess start of a value the check cannot follow",
     {"app/tests/fake_test.cpp": "void f(const QString& tool) {\n  QProcess p;\n  p.start(tool, {});\n}\n"},
     [], ["app/tests/fake_test.cpp:3: QProcess start: cannot tell which program tool names"]),
    ("a start marked as this project's own program",
     {"app/tests/fake_test.cpp": "void f(const QString& tool) {\n  QProcess p;\n"
                                 "  p.start(tool, {});  // test-programs: own build\n}\n"},
     [], None),
    ("a CMake test run under wrappers",
     {"tools/CMakeLists.txt": 'add_test(NAME fake COMMAND dbus-run-session -- xvfb-run -a -s "-screen 0" '
                              "python3 $<TARGET_FILE:fake>)\n"},
     ["dbus-daemon", "xvfb"], ["python3 (", "tools/CMakeLists.txt:1 (add_test)"]),
    ("a CMake test's own program", {"tools/CMakeLists.txt": "add_test(NAME fake COMMAND $<TARGET_FILE:fake>)\n"},
     [], None),
    ("a test-side shell script's programs", {"tools/session/run.sh": SESSION_SCRIPT},
     [], ["python3 (", "tools/session/run.sh:5 (shell script)"]),
    ("the same script with its program's package listed", {"tools/session/run.sh": SESSION_SCRIPT},
     ["python3-minimal"], None),
    ("a shell script starting a variable",
     {"tools/session/run.sh": '#!/bin/sh\ntool=sed\n"$tool" -n 1p\n'},
     [], ["tools/session/run.sh:3: shell script: the program is a value: $tool"]),
    ("a script outside the test folders that a CMake test runs",
     {"CMakeLists.txt": "add_test(NAME run COMMAND ${PROJECT_SOURCE_DIR}/scripts/run_here.sh)\n",
      "scripts/run_here.sh": "#!/bin/sh\npython3 -c pass\n"},
     [], ["python3 (", "scripts/run_here.sh:2 (shell script)"]),
    ("a test-side Python script's start",
     {"tools/stand_in.py": 'import subprocess\nTOOL = "python3"\nsubprocess.run([TOOL, "-c", "pass"], check=True)\n'},
     [], ["python3 (", "tools/stand_in.py:3 (subprocess.run)"]),
]


class CheckOnFixtureTrees(unittest.TestCase):
    def run_check(self, files, packages):
        with tempfile.TemporaryDirectory() as root:
            for relative, text in {"engine/tests/support/outside_command.cpp": SHELL_HELPER, **files}.items():
                os.makedirs(os.path.dirname(os.path.join(root, relative)), exist_ok=True)
                with open(os.path.join(root, relative), "w", encoding="utf-8") as f:
                    f.write(text)
            os.makedirs(os.path.join(root, "scripts"), exist_ok=True)
            package_list = os.path.join(root, "scripts", "packages.txt")
            with open(package_list, "w", encoding="utf-8") as f:
                f.write("# fixture list\n" + "".join(p + "\n" for p in packages))
            run = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
            return run.returncode, run.stderr.replace(root + "/", "")

    def test_cases(self):
        for name, files, packages, failure in CASES:
            with self.subTest(name):
                code, errors = self.run_check(files, packages)
                if failure is None:
                    self.assertEqual((code, errors), (0, ""))
                else:
                    self.assertEqual(code, 1, errors)
                    for text in failure:
                        self.assertIn(text, errors)

    def test_a_listed_package_that_is_not_installed_fails(self):
        code, errors = self.run_check({}, ["vexilo-no-such-package"])
        self.assertEqual(code, 1)
        self.assertIn("vexilo-no-such-package is listed but not installed", errors)


class PackageClosure(unittest.TestCase):
    # name -> (essential, dependency groups (Pre-Depends and Depends), provides)
    PACKAGES = {
        "listed": (False, [["lib-a"], ["missing-alt", "second-alt"]], []),
        "lib-a": (False, [["virtual-b"]], []),
        "provider-b": (False, [], ["virtual-b"]),
        "second-alt": (False, [], []),
        "base": (True, [["base-lib"]], []),
        "base-lib": (False, [], []),
        "only-recommended": (False, [], []),
        "first-alt": (False, [], []),
        "both": (False, [["first-alt", "second-alt"]], []),
    }

    def test_what_counts_as_provided(self):
        provided = debian_packages.provided_packages(["listed"], self.PACKAGES)
        self.assertEqual(provided, {"listed", "lib-a", "provider-b", "second-alt", "base", "base-lib"})

    def test_the_first_installed_alternative_is_taken(self):
        provided = debian_packages.provided_packages(["both"], self.PACKAGES)
        self.assertIn("first-alt", provided)
        self.assertNotIn("second-alt", provided)


class ShellStrings(unittest.TestCase):
    def test_programs_of_a_shell_string(self):
        for command, programs in [
            ("convert a.psd -depth 8 rgb:- 2>/dev/null", ["convert"]),
            ("identify -format '%w | %h' x 2>&1", ["identify"]),
            ("A=1 exiftool -s3 x | sed -n 1p && djpeg -ppm y > out", ["exiftool", "sed", "djpeg"]),
            ("timeout 5 env -u X python3 -c pass", ["timeout", "env", "python3"]),
        ]:
            with self.subTest(command):
                self.assertEqual(shell_words.shell_programs(command), (programs, ""))


if __name__ == "__main__":
    unittest.main()
