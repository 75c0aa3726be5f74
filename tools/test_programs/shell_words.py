"""The programs of a shell string or a command line, wrapper programs seen through.
"""
import os
import re
import shlex


SHELL_SEPARATORS = {"|", "||", "&&", ";", "&", "|&", "(", ")"}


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
