"""What the program scan finds: a start, a resolved value, the tree scanned; starts of a shell string
and of a marker.
"""
import os
from dataclasses import dataclass, field

from scan_text import UNKNOWN
from shell_words import shell_programs


@dataclass
class Start:
    file: str
    line: int
    how: str
    program: str = ""      # a name looked up in the system folders or an absolute path; empty for own programs
    own: bool = False      # a program this project builds, or one of its scripts
    problem: str = ""      # why the program could not be told
    script: str = ""       # for one of this project's scripts: its path's end, to scan it too


@dataclass
class Resolved:
    program: str = ""
    own: bool = False
    problem: str = ""
    script: str = ""  # for a script of this project: its path's end, the folder given by the CMake file


@dataclass
class Tree:
    root: str
    cmake_texts: dict = field(default_factory=dict)  # relative path -> text

    def rel(self, path):
        return os.path.relpath(path, self.root)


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
