"""Text helpers of the program scan: files, markers, C++ literals and brackets, CMake words.
"""
import functools
import os
import re


SKIPPED_FOLDERS = {".git", ".deps", "build", "build-bench", "node_modules", "__pycache__"}
MARKER = re.compile(r"test-programs:\s*(.+?)\s*(?:\*/)?$", re.M)
HELPER_MARKER = re.compile(r"from callers of (\w+) \((shell|argv|program)\)$")
UNKNOWN = "\x00"  # stands for a part of a command the scan cannot see (a variable, a call)
CPP_LITERAL_OR_COMMENT = re.compile(r'R"([^(\s]*)\(.*?\)\1"|"(?:[^"\\\n]|\\.)*"|(?<!\w)\'(?:\\.|[^\'\\\n]){1,4}\''
                                    r"|//[^\n]*|/\*.*?\*/", re.S)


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


def cmake_words(text):
    words = []
    for m in re.finditer(r'\[(=*)\[(.*?)\]\1\]|"((?:[^"\\]|\\.)*)"|([^\s"()]+)', text, re.S):
        words.append(m.group(2) if m.group(2) is not None else m.group(3) if m.group(3) is not None else m.group(4))
    return words


def strip_cmake_comments(text):
    return "\n".join("" if line.lstrip().startswith("#") else line for line in text.split("\n"))
