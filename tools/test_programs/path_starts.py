"""Literal /usr/bin/<program>, /bin/<program>, /usr/sbin/<program> and /sbin/<program> paths in test code:
each names a program.
"""
import re

from python_starts import python_strings
from scan_text import line_of, read_blanked, read_text, strip_cmake_comments
from starts import Start


ABSOLUTE_PROGRAM = re.compile(r"(?<![\w./-])((?:/usr)?/s?bin/\w[\w.+-]*)")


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
