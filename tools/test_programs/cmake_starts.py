"""Programs of add_test() in the CMake files and of execute_process() in the CMake scripts such tests run.
"""
import os
import re

from scan_text import UNKNOWN, balanced, cmake_words, line_of, marker_at, read_text, strip_cmake_comments
from shell_words import unwrap
from starts import Resolved, Start, marked_start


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
        return [Start(rel, line, how, first.program, first.own, first.problem, first.script)]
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
