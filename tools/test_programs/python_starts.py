"""Starts of outside programs in test-side Python scripts (subprocess, os.system, os.exec*, os.spawn*),
and the string constants that may name one.
"""
import ast
import re

from scan_text import UNKNOWN, marker_at, read_text
from shell_words import unwrap
from starts import Start, marked_start, shell_starts


PY_CALLS = {"subprocess.run", "subprocess.call", "subprocess.check_call", "subprocess.check_output",
            "subprocess.Popen", "os.system", "os.popen"}
PYTHON_FOR_SCRIPTS = "/usr/bin/python3"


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
