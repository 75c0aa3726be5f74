"""Starts of outside programs in C++ test code: QProcess, popen, system, posix_spawn, exec and the
project's own command helpers named by markers.
"""
import os
import re

from scan_text import (
    HELPER_MARKER, MARKER, UNKNOWN, balanced, line_of, literal_text, marker_at, read_blanked, read_text,
    split_arguments)
from starts import Start, marked_start, shell_starts
from value_resolver import Resolver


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
            names.update(re.findall(r"\b(\w+)\s*=\s*(?:new\s+QProcess\b|std::make_(?:unique|shared)<QProcess>)", t))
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
        processes = qprocess_names(path, text)
        for m in re.finditer(r"(\w*)(\s*\(\))?\s*(?:\.|->)\s*(start|setProgram|startDetached|startCommand)\s*\(", text):
            if m.group(1) in processes and not m.group(2):
                calls.append((m, "QProcess " + m.group(3), "program", 0))
            elif m.group(3) != "start":
                # Only a process has these: one whose object the scan did not see declared is reported.
                calls.append((m, "QProcess " + m.group(3) + " of " + (m.group(1) or "an expression"), "unknown", 0))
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
        if kind == "unknown":
            return [Start(rel, line, how, problem="the process object is declared where the check does not look")]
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
