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
- Python under the same folders: subprocess.run/call/check_call/check_output/Popen, os.system, os.exec*,
  os.spawn*. sys.executable stands for /usr/bin/python3, the interpreter the tests run scripts with.
- Every literal /usr/bin/..., /usr/sbin/..., /bin/... or /sbin/... path in those files and in the CMake
  files of those folders.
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
import ast
import functools
import os
import re
import shlex
import shutil
import subprocess
import sys
from dataclasses import dataclass, field

TEST_FOLDERS = ("engine/tests", "app/tests", "host/tests", "bridge/tests", "tools")
SKIPPED_FOLDERS = {".git", ".deps", "build", "build-bench", "node_modules", "__pycache__"}
SYSTEM_PATH = "/usr/sbin:/usr/bin:/sbin:/bin"
SHELL_SEPARATORS = {"|", "||", "&&", ";", "&", "|&", "(", ")"}
UNKNOWN = "\x00"  # stands for a part of a command the scan cannot see (a variable, a call)
PYTHON_FOR_SCRIPTS = "/usr/bin/python3"
MARKER = re.compile(r"test-programs:\s*(.+?)\s*(?:\*/)?$", re.M)
HELPER_MARKER = re.compile(r"from callers of (\w+) \((shell|argv|program)\)$")
ABSOLUTE_PROGRAM = re.compile(r"(?<![\w./-])((?:/usr)?/s?bin/\w[\w.+-]*)")
CPP_SUFFIXES = (".cpp", ".h", ".hpp", ".cc")


@dataclass
class Start:
    file: str
    line: int
    how: str
    program: str = ""      # a name looked up on PATH or an absolute path; empty for own programs
    own: bool = False      # a program this project builds
    problem: str = ""      # why the program could not be told


@dataclass
class Resolved:
    program: str = ""
    own: bool = False
    problem: str = ""


@dataclass
class Tree:
    root: str
    cmake_texts: dict = field(default_factory=dict)  # relative path -> text

    def rel(self, path):
        return os.path.relpath(path, self.root)


# ---------------------------------------------------------------- files


def walk_files(top, suffixes=None, names=None):
    for folder, subfolders, files in os.walk(top):
        subfolders[:] = sorted(d for d in subfolders if d not in SKIPPED_FOLDERS and not d.startswith("build"))
        for name in sorted(files):
            if (suffixes and name.endswith(suffixes)) or (names and name in names):
                yield os.path.join(folder, name)


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def marker_at(text, line):
    """The marker on LINE or on the line above it, if any."""
    lines = text.split("\n")
    for number in (line, line - 1):
        if 1 <= number <= len(lines):
            found = MARKER.search(lines[number - 1])
            if found:
                return found.group(1)
    return None


# ---------------------------------------------------------------- C++ expressions


def skip_cpp_literal(text, i):
    """The index after the string or character literal starting at text[i]."""
    raw = re.match(r'R"([^(\s]*)\(', text[i:])
    if raw:
        end = text.find(")" + raw.group(1) + '"', i + raw.end())
        return len(text) if end < 0 else end + len(raw.group(1)) + 2
    quote = text[i]
    i += 1
    while i < len(text) and text[i] != quote:
        i += 2 if text[i] == "\\" else 1
    return i + 1


def balanced(text, open_index):
    """The text between the bracket at open_index and its partner, literals skipped."""
    pairs = {"(": ")", "{": "}", "[": "]"}
    stack = [pairs[text[open_index]]]
    i = open_index + 1
    while i < len(text) and stack:
        c = text[i]
        if c == '"' or (c == "'" and not text[i - 1:i].isalnum()) or text.startswith('R"', i):
            i = skip_cpp_literal(text, i)
            continue
        if c in pairs:
            stack.append(pairs[c])
        elif c == stack[-1]:
            stack.pop()
        i += 1
    return text[open_index + 1:i - 1]


CPP_LITERAL_OR_COMMENT = re.compile(r'R"([^(\s]*)\(.*?\)\1"|"(?:[^"\\\n]|\\.)*"|(?<!\w)\'(?:\\.|[^\'\\\n]){1,4}\''
                                    r"|//[^\n]*|/\*.*?\*/", re.S)


def blank_cpp_comments(text):
    """TEXT with its comments blanked out (newlines kept, so offsets and lines stay)."""
    def blank(m):
        found = m.group(0)
        return re.sub(r"[^\n]", " ", found) if found.startswith("/") else found
    return CPP_LITERAL_OR_COMMENT.sub(blank, text)


@functools.lru_cache(maxsize=None)
def read_blanked(path):
    return blank_cpp_comments(read_text(path))


def split_arguments(text):
    parts, depth, start, i = [], 0, 0, 0
    while i < len(text):
        c = text[i]
        if c == '"' or (c == "'" and not text[i - 1:i].isalnum()) or text.startswith('R"', i):
            i = skip_cpp_literal(text, i)
            continue
        if c in "({[":
            depth += 1
        elif c in ")}]":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(text[start:i].strip())
            start = i + 1
        i += 1
    if text[start:].strip():
        parts.append(text[start:].strip())
    return parts


def cpp_literal_value(token):
    raw = re.match(r'R"([^(\s]*)\((.*)\)\1"$', token, re.S)
    if raw:
        return raw.group(2)
    body = token[1:-1]
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), body)


def literal_text(expr, lookup=lambda name: None, depth=0):
    """EXPR's string literals joined, a variable as what LOOKUP finds it set to, every other part as UNKNOWN."""
    out, i = [], 0
    while i < len(expr):
        c = expr[i]
        if c == '"' or expr.startswith('R"', i):
            end = skip_cpp_literal(expr, i)
            out.append(cpp_literal_value(expr[i:end]))
            i = end
        elif c.isalpha() or c == "_" or c == ":":
            word = re.match(r"[\w:]+", expr[i:]).group(0)
            i += len(word)
            while i < len(expr) and expr[i] in " \t\n":
                i += 1
            called = i < len(expr) and expr[i] in "([{"
            if called:
                i += len(balanced(expr, i)) + 2
            assigned = None if called or depth > 8 else lookup(word)
            if assigned is not None:
                out.append(literal_text(assigned, lookup, depth + 1))
            elif word not in ("std::string", "QString", "QStringLiteral"):
                out.append(UNKNOWN)
        else:
            i += 1
    return "".join(out)


def is_single_literal(expr):
    expr = expr.strip()
    return bool(expr) and (expr[0] == '"' or expr.startswith('R"')) and skip_cpp_literal(expr, 0) == len(expr)


WRAPPERS = re.compile(r"^(?:QString::fromStdString|QString::fromLatin1|QString::fromUtf8|QString::fromLocal8Bit|"
                      r"QStringLiteral|QLatin1String|QLatin1StringView|QString|std::string|std::string_view|"
                      r"QFile::decodeName|QStandardPaths::findExecutable|QByteArray)\s*\((.*)\)$", re.S)
TEST_PATH = re.compile(r'^(?:vexilo::)?test_path\s*\(\s*"(\w+)"\s*\)$')


class Resolver:
    """Follows a C++ value to the program it names."""

    def __init__(self, tree):
        self.tree = tree

    def cmake_define(self, name):
        for text in self.tree.cmake_texts.values():
            found = re.search(r"\b" + re.escape(name) + r'=(?:"([^"]*)"|([^\s")]+))', text)
            if found:
                return found.group(1) if found.group(1) is not None else found.group(2)
        return None

    def cmake_test_path(self, name):
        for text in self.tree.cmake_texts.values():
            for call in re.finditer(r"vexilo_test_paths\s*\(", text):
                words = cmake_words(balanced(text, call.end() - 1))
                for key, value in zip(words[1::2], words[2::2]):
                    if key == name:
                        return value
        return None

    def cmake_variable(self, name, defines):
        known = {"CMAKE_COMMAND": "cmake", "CMAKE_CTEST_COMMAND": "ctest", "CMAKE_CXX_COMPILER": "c++",
                 "CMAKE_C_COMPILER": "cc"}
        if name in defines:
            return defines[name]
        if name in known:
            return known[name]
        for text in self.tree.cmake_texts.values():
            found = re.search(r"\bset\s*\(\s*" + re.escape(name) + r"\s+([^\s)]+)", text)
            if found:
                return found.group(1).strip('"')
        return None

    def cmake_value(self, value, depth=0, defines=None):
        value = value.strip().strip('"')
        if depth > 8:
            return Resolved(problem="the CMake value " + value + " refers to itself")
        if value.startswith("$<TARGET_FILE"):
            return Resolved(own=True)
        variable = re.fullmatch(r"\$\{(\w+)\}", value)
        if variable:
            inner = self.cmake_variable(variable.group(1), defines or {})
            if inner is None:
                return Resolved(problem="the CMake variable " + value + " is set nowhere the check can see")
            return self.cmake_value(inner, depth + 1, defines)
        if "$" in value or "@" in value:
            return Resolved(problem="the CMake value " + value + " cannot be followed")
        return Resolved(program=value)

    def value(self, expr, text, depth=0):
        expr = re.sub(r"\.(?:c_str|data|constData)\(\)$", "", expr.strip())
        if depth > 8:
            return Resolved(problem="the value " + expr + " refers to itself")
        wrapped = WRAPPERS.match(expr)
        if wrapped:
            return self.value(wrapped.group(1), text, depth + 1)
        if is_single_literal(expr):
            return Resolved(program=cpp_literal_value(expr))
        test_path = TEST_PATH.match(expr)
        if test_path:
            found = self.cmake_test_path(test_path.group(1))
            if found is None:
                return Resolved(problem="no vexilo_test_paths() hands in " + test_path.group(1))
            return self.cmake_value(found)
        if re.fullmatch(r"[A-Z][A-Z0-9_]+", expr):
            found = self.cmake_define(expr)
            if found is not None:
                return self.cmake_value(found)
        if re.fullmatch(r"\w+", expr):
            assigned = self.assignment(expr, text)
            if assigned is not None:
                return self.value(assigned, text, depth + 1)
        return Resolved(problem="cannot tell which program " + expr + " names")

    @staticmethod
    def assignment(name, text):
        found = re.search(r"\b" + re.escape(name) + r"\s*(?:\[\])?\s*=\s*([^;]+);", text)
        if found and "==" not in found.group(0):
            return found.group(1)
        found = re.search(r"\b(?:QString|std::string|auto|const char\*)\s+" + re.escape(name) + r"\s*[({]", text)
        if found:
            return balanced(text, found.end() - 1)
        return None


# ---------------------------------------------------------------- shell strings and wrappers


def unwrap(words):
    """The programs of one command line's words: the first, and those wrapper programs start."""
    programs = []
    while words:
        while words and re.fullmatch(r"\w+=.*", words[0]):
            words = words[1:]
        if not words:
            break
        program = words[0]
        programs.append(program)
        name = os.path.basename(program)
        rest = words[1:]
        if name == "dbus-run-session":
            words = rest[rest.index("--") + 1:] if "--" in rest else []
        elif name == "xvfb-run":
            words = skip_options(rest, with_value={"-n", "-s", "-f", "-e", "-p", "-w", "--server-num",
                                                   "--server-args", "--auth-file", "--error-file"})
        elif name == "env":
            words = skip_options(rest, with_value={"-u", "-C", "-S"})
        elif name == "timeout":
            words = skip_options(rest, with_value={"-s", "-k", "--signal", "--kill-after"})[1:]
        elif name == "cmake" and rest[:2] == ["-E", "env"]:
            words = skip_options(rest[2:], with_value=set())
        else:
            break
    return programs


def skip_options(words, with_value):
    i = 0
    while i < len(words) and words[i].startswith("-"):
        i += 2 if words[i] in with_value else 1
    return words[i:]


def shell_programs(command):
    """The programs of every command of a shell string (UNKNOWN where a part was not visible)."""
    lexer = shlex.shlex(command, posix=True, punctuation_chars=";&|()<>")
    lexer.whitespace_split = True
    try:
        tokens = list(lexer)
    except ValueError as error:
        return None, "the shell string cannot be split: " + str(error)
    programs, segment, redirect_target = [], [], False
    for token in tokens + [";"]:
        if redirect_target:
            redirect_target = False
        elif token in SHELL_SEPARATORS:
            if segment:
                programs.extend(unwrap(segment))
            segment = []
        elif re.fullmatch(r"[<>&]+", token):
            # A redirection such as 2>&1 or >/dev/null: its file descriptor and target are no command.
            if segment and segment[-1].isdigit():
                segment.pop()
            redirect_target = True
        else:
            segment.append(token)
    return programs, ""


# ---------------------------------------------------------------- C++ scan


CALLS_BY_KIND = {
    "shell": [("popen", 0), ("system", 0)],
    "program": [("posix_spawn", 1), ("posix_spawnp", 1), ("execv", 0), ("execvp", 0), ("execve", 0),
                ("execl", 0), ("execlp", 0), ("execle", 0), ("QProcess::execute", 0),
                ("QProcess::startDetached", 0)],
}
DECLARATION_PREFIX = re.compile(r"^\s*(?:[\w:]+(?:<[^;=()]*>)?[\s*&]+)+$")


def is_declaration(text, offset):
    line_start = text.rfind("\n", 0, offset) + 1
    prefix = text[line_start:offset]
    if not prefix.strip() or re.search(r"\b(?:return|co_return|co_await|throw|else)\s*$", prefix):
        return False
    return bool(DECLARATION_PREFIX.match(prefix))


def helper_markers(tree, files):
    """Command helpers named by markers: name -> kind."""
    helpers = {}
    for path in files:
        for found in MARKER.finditer(read_text(path)):
            helper = HELPER_MARKER.match(found.group(1))
            if helper:
                helpers[helper.group(1)] = helper.group(2)
    return helpers


def qprocess_names(path, text):
    texts = [text]
    stem, _ = os.path.splitext(path)
    for sibling in (stem + ".h", stem + ".cpp"):
        if sibling != path and os.path.exists(sibling):
            texts.append(read_blanked(sibling))
    names = set()
    for t in texts:
        if "QProcess" in t:
            names.update(re.findall(r"\bQProcess\b(?:\s*>)?\s*[*&]?\s*(\w+)\s*[;({=]", t))
    return names


class CppScan:
    def __init__(self, tree, resolver, helpers):
        self.tree, self.resolver, self.helpers = tree, resolver, helpers

    def starts(self, path):
        raw = read_text(path)
        text = read_blanked(path)
        rel = self.tree.rel(path)
        calls = []  # (offset, how, kind, argument index)
        for kind, names in CALLS_BY_KIND.items():
            for name, index in names:
                if name.split("::")[-1] not in text:
                    continue
                pattern = r"(?<![\w.>])(?:::)?" + re.escape(name) + r"\s*\("
                for m in re.finditer(pattern, text):
                    if not is_declaration(text, m.start()):
                        calls.append((m, name, kind, index))
        for name, kind in self.helpers.items():
            if name not in text:
                continue
            for m in re.finditer(r"(?<![\w.>])(?:[\w:]+::)?" + re.escape(name) + r"\s*\(", text):
                if not is_declaration(text, m.start()):
                    calls.append((m, name, kind, 0))
        for process in qprocess_names(path, text):
            pattern = r"\b" + re.escape(process) + r"\s*(?:\.|->)\s*(start|setProgram|startDetached)\s*\("
            for m in re.finditer(pattern, text):
                calls.append((m, "QProcess " + m.group(1), "program", 0))
        found = []
        for m, how, kind, index in calls:
            line = line_of(text, m.start())
            arguments = split_arguments(balanced(text, m.end() - 1))
            if how.startswith("QProcess start") and (not arguments or arguments[0].startswith("QIODevice")):
                continue  # the program comes from setProgram, scanned on its own
            argument = arguments[index] if index < len(arguments) else ""
            found.extend(self.start_of(rel, raw, text, line, how, kind, argument))
        return found

    def start_of(self, rel, raw, text, line, how, kind, argument):
        marked = marker_at(raw, line)
        if marked and not HELPER_MARKER.match(marked):
            return [marked_start(rel, line, how, marked)]
        if marked:
            return []  # the helper's own start: its callers are scanned
        if kind == "argv":
            if not argument.startswith("{"):
                return [Start(rel, line, how, problem="the argument list is not written out: " + argument)]
            elements = split_arguments(argument[1:-1])
            kind, argument = "program", elements[0] if elements else ""
        if kind == "program":
            resolved = self.resolver.value(argument, text)
            return [Start(rel, line, how, resolved.program, resolved.own, resolved.problem)]
        command = argument
        def lookup(name):
            return Resolver.assignment(name, text)
        format_call = re.match(r"^(?:fmt::|std::)?format\s*\(", command)
        if format_call:
            first = split_arguments(balanced(command, format_call.end() - 1))[0]
            command = re.sub(r"\{[^{}]*\}", UNKNOWN, literal_text(first, lookup))
        else:
            command = literal_text(command, lookup)
        return shell_starts(rel, line, how, command)


def shell_starts(rel, line, how, command):
    programs, problem = shell_programs(command)
    if problem:
        return [Start(rel, line, how, problem=problem)]
    if not programs:
        return [Start(rel, line, how, problem="no program in the shell string " + repr(command))]
    out = []
    for program in programs:
        if UNKNOWN in program:
            out.append(Start(rel, line, how, problem="the shell string's program is not a literal: "
                             + repr(command.replace(UNKNOWN, "…"))))
        else:
            out.append(Start(rel, line, how + " (shell)", program))
    return out


def marked_start(rel, line, how, marked):
    if marked == "own build":
        return Start(rel, line, how + " (marked)", own=True)
    return Start(rel, line, how + " (marked)", marked)


# ---------------------------------------------------------------- Python scan


PY_CALLS = {"subprocess.run", "subprocess.call", "subprocess.check_call", "subprocess.check_output",
            "subprocess.Popen", "os.system", "os.popen"}


def dotted(node):
    if isinstance(node, ast.Name):
        return node.id
    if isinstance(node, ast.Attribute):
        inner = dotted(node.value)
        return inner + "." + node.attr if inner else ""
    return ""


def python_starts(tree, path):
    text = read_text(path)
    rel = tree.rel(path)
    try:
        module = ast.parse(text)
    except SyntaxError as error:
        return [Start(rel, error.lineno or 0, "python", problem="cannot parse: " + str(error))]
    names = {}
    for node in module.body:
        if isinstance(node, ast.Assign) and len(node.targets) == 1 and isinstance(node.targets[0], ast.Name):
            names[node.targets[0].id] = node.value
    found = []
    for node in ast.walk(module):
        if not isinstance(node, ast.Call):
            continue
        name = dotted(node.func)
        if name not in PY_CALLS and not re.fullmatch(r"os\.(exec|spawn)\w+", name):
            continue
        marked = marker_at(text, node.lineno)
        if marked:
            found.append(marked_start(rel, node.lineno, name, marked))
            continue
        if not node.args:
            found.append(Start(rel, node.lineno, name, problem="no program argument"))
            continue
        shell = name in ("os.system", "os.popen") or any(
            k.arg == "shell" and isinstance(k.value, ast.Constant) and k.value.value for k in node.keywords)
        found.extend(python_value_starts(rel, node.lineno, name, node.args[0], names, shell))
    return found


def python_text(node, names, depth=0):
    if depth > 8:
        return UNKNOWN
    if isinstance(node, ast.Constant) and isinstance(node.value, str):
        return node.value
    if isinstance(node, ast.Name) and node.id in names:
        return python_text(names[node.id], names, depth + 1)
    if dotted(node) == "sys.executable":
        return PYTHON_FOR_SCRIPTS
    if isinstance(node, ast.JoinedStr):
        return "".join(v.value if isinstance(v, ast.Constant) else UNKNOWN for v in node.values)
    if isinstance(node, ast.BinOp) and isinstance(node.op, ast.Add):
        return python_text(node.left, names, depth + 1) + python_text(node.right, names, depth + 1)
    return UNKNOWN


def python_value_starts(rel, line, how, node, names, shell):
    if isinstance(node, ast.Name) and node.id in names:
        node = names[node.id]
    if shell:
        return shell_starts(rel, line, how, python_text(node, names))
    if isinstance(node, (ast.List, ast.Tuple)):
        if not node.elts:
            return [Start(rel, line, how, problem="an empty argument list")]
        words = [python_text(e, names) for e in node.elts]
    else:
        words = [python_text(node, names)]
    programs = unwrap(words)
    return [Start(rel, line, how, p) if UNKNOWN not in p else
            Start(rel, line, how, problem="the program is not a literal or a module-level name") for p in programs]


# ---------------------------------------------------------------- CMake scan


def cmake_words(text):
    words = []
    for m in re.finditer(r'\[(=*)\[(.*?)\]\1\]|"((?:[^"\\]|\\.)*)"|([^\s"()]+)', text, re.S):
        words.append(m.group(2) if m.group(2) is not None else m.group(3) if m.group(3) is not None else m.group(4))
    return words


def strip_cmake_comments(text):
    return "\n".join("" if line.lstrip().startswith("#") else line for line in text.split("\n"))


def cmake_script_path(tree, cmake_rel, value):
    folder = os.path.join(tree.root, os.path.dirname(cmake_rel))
    value = value.replace("${CMAKE_CURRENT_SOURCE_DIR}", folder).replace("${CMAKE_CURRENT_LIST_DIR}", folder)
    for name in ("PROJECT_SOURCE_DIR", "CMAKE_SOURCE_DIR"):
        value = value.replace("${" + name + "}", tree.root)
    return value if "$" not in value else None


def cmake_command_starts(tree, resolver, rel, text, line, how, words, defines=None):
    marked = marker_at(text, line)
    if marked:
        return [marked_start(rel, line, how, marked)]
    if not words:
        return [Start(rel, line, how, problem="no command")]
    resolved_words = []
    for word in words:
        resolved = resolver.cmake_value(word, defines=defines) if "$" in word or "@" in word else Resolved(program=word)
        resolved_words.append(resolved)
    first = resolved_words[0]
    if first.problem or first.own:
        return [Start(rel, line, how, first.program, first.own, first.problem)]
    plain = [r.program if not (r.problem or r.own) else UNKNOWN for r in resolved_words]
    out = []
    for program in unwrap(plain):
        if program == UNKNOWN:
            position = plain.index(UNKNOWN)
            inner = resolved_words[position]
            out.append(Start(rel, line, how, own=inner.own, problem=inner.problem))
        else:
            out.append(Start(rel, line, how, program))
    return out


def cmake_starts(tree, resolver):
    found, scripts = [], {}
    for rel, raw in tree.cmake_texts.items():
        text = strip_cmake_comments(raw)
        for m in re.finditer(r"\badd_test\s*\(", text):
            line = line_of(text, m.start())
            words = cmake_words(balanced(text, m.end() - 1))
            if words and words[0] == "NAME":
                command = words[words.index("COMMAND") + 1:] if "COMMAND" in words else []
                stops = [i for i, w in enumerate(command) if w in ("CONFIGURATIONS", "WORKING_DIRECTORY",
                                                                 "COMMAND_EXPAND_LISTS")]
                command = command[:stops[0]] if stops else command
            else:
                command = words[1:]
            found.extend(cmake_command_starts(tree, resolver, rel, raw, line, "add_test", command))
            if "-P" in command[:-1]:
                script = cmake_script_path(tree, rel, command[command.index("-P") + 1])
                if script:
                    defines = dict(re.fullmatch(r"-D(\w+)=(.*)", w).groups() for w in command
                                   if re.fullmatch(r"-D(\w+)=(.*)", w))
                    scripts.setdefault(script, {}).update(defines)
    for script, defines in sorted(scripts.items()):
        if not os.path.exists(script):
            continue
        raw = read_text(script)
        text = strip_cmake_comments(raw)
        rel = tree.rel(script)
        for m in re.finditer(r"\bexecute_process\s*\(", text):
            line = line_of(text, m.start())
            words = cmake_words(balanced(text, m.end() - 1))
            command = words[words.index("COMMAND") + 1:] if "COMMAND" in words else []
            keywords = [i for i, w in enumerate(command) if re.fullmatch(r"[A-Z_]+", w)]
            command = command[:keywords[0]] if keywords else command
            found.extend(cmake_command_starts(tree, resolver, rel, raw, line, "execute_process", command, defines))
    return found


# ---------------------------------------------------------------- literal paths


def python_strings(text):
    """(line, text) of a Python file's string constants, docstrings left out."""
    try:
        module = ast.parse(text)
    except SyntaxError:
        return []  # python_starts reports it
    docstrings = set()
    for node in ast.walk(module):
        if isinstance(node, (ast.Module, ast.ClassDef, ast.FunctionDef, ast.AsyncFunctionDef)) and node.body:
            first = node.body[0]
            if isinstance(first, ast.Expr) and isinstance(first.value, ast.Constant):
                docstrings.add(id(first.value))
    return [(n.lineno, n.value) for n in ast.walk(module)
            if isinstance(n, ast.Constant) and isinstance(n.value, str) and id(n) not in docstrings]


def absolute_path_starts(tree, paths):
    found = []
    for path in paths:
        text = read_text(path)
        if path.endswith(".py"):
            pieces = python_strings(text)
        else:
            text = strip_cmake_comments(text) if path.endswith((".txt", ".cmake")) else read_blanked(path)
            pieces = [(1, text)]
        for first_line, piece in pieces:
            for m in ABSOLUTE_PROGRAM.finditer(piece):
                found.append(Start(tree.rel(path), first_line + line_of(piece, m.start()) - 1, "path", m.group(1)))
    return found


# ---------------------------------------------------------------- packages


def listed_packages(path):
    with open(path, encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.lstrip().startswith("#")]


def installed_packages():
    """Installed packages: name -> (essential, depends groups, provides)."""
    fmt = "${Package}\\t${db:Status-Abbrev}\\t${Essential}\\t${Pre-Depends}, ${Depends}\\t${Provides}\\n"
    out = subprocess.run(["dpkg-query", "-W", "-f=" + fmt], capture_output=True, text=True, check=True).stdout
    packages = {}
    for row in out.splitlines():
        name, status, essential, depends, provides = (row.split("\t") + [""] * 5)[:5]
        if not status.startswith("ii"):
            continue
        groups = [[bare(a) for a in g.split("|")] for g in depends.split(",") if g.strip()]
        packages[name] = (essential == "yes", groups, [bare(p) for p in provides.split(",") if p.strip()])
    return packages


def bare(relation):
    return re.sub(r"\(.*?\)|\[.*?\]|<.*?>", "", relation).strip().split(":")[0]


def provided_packages(listed, packages):
    providers = {}
    for name, (_, _, provides) in packages.items():
        for virtual in provides:
            providers.setdefault(virtual, []).append(name)
    todo = [p for p in listed if p in packages] + [n for n, (essential, _, _) in packages.items() if essential]
    provided = set()
    while todo:
        name = todo.pop()
        if name in provided:
            continue
        provided.add(name)
        for group in packages[name][1]:
            choice = next((c for a in group for c in ([a] if a in packages else providers.get(a, []))), None)
            if choice:
                todo.append(choice)
    return provided


def locate(program):
    if os.path.isabs(program):
        return program if os.path.exists(program) else None
    return shutil.which(program, path=SYSTEM_PATH)


def candidate_paths(path):
    """PATH as found, its target, and both in the other form of merged /usr, as dpkg may know them."""
    candidates = []
    for p in (path, os.path.realpath(path)):
        candidates += [p, p[4:] if p.startswith("/usr/") else "/usr" + p]
    return candidates


def owners_of(paths):
    """Path -> the packages that ship it, for each of PATHS (found through their candidates), in one dpkg run."""
    candidates = {path: candidate_paths(path) for path in paths}
    wanted = sorted({c for cs in candidates.values() for c in cs})
    shipped_by = {}
    if wanted:
        run = subprocess.run(["dpkg", "-S", *wanted], capture_output=True, text=True)
        for row in run.stdout.splitlines():
            if row.startswith("diversion by") or ": " not in row:
                continue
            names, shipped = row.split(": ", 1)
            shipped_by[shipped.strip()] = [n.strip().split(":")[0] for n in names.split(",")]
    return {path: next((shipped_by[c] for c in cs if c in shipped_by), []) for path, cs in candidates.items()}


# ---------------------------------------------------------------- main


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
    starts += absolute_path_starts(tree, cpp + python + cmake)
    return starts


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
