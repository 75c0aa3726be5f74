"""Programs that test-side shell scripts start: the first word of every command, in $(...) too, with the
programs wrappers start; builtins, keywords, the script's own functions and case patterns are none. The
script's positional arguments ("$@", "$1" ...) are its callers' programs, scanned where the callers are.
"""
import re

from scan_text import marker_at, read_text
from shell_words import unwrap
from starts import Start, marked_start

KEYWORDS = {"if", "then", "else", "elif", "fi", "for", "in", "do", "done", "while", "until", "case", "esac",
            "function", "select", "time", "!", "{", "}", "[[", "]]"}
BUILTINS = {".", ":", "[", "alias", "bg", "break", "builtin", "cd", "command", "continue", "declare", "echo",
            "eval", "exit", "export", "false", "fg", "getopts", "hash", "jobs", "kill", "let", "local", "printf",
            "pwd", "read", "readonly", "return", "set", "shift", "shopt", "source", "test", "trap", "true",
            "type", "typeset", "ulimit", "umask", "unalias", "unset", "wait"}
SEPARATORS = {"|", "||", "&&", ";", ";;", "&", "|&", "(", ")", "\n"}
POSITIONAL = re.compile(r'^"?\$(?:@|\*|\d|\{\d+\})"?$')
HEREDOC = re.compile(r"<<-?\s*(['\"]?)(\w+)\1")


def logical_lines(text):
    """(line number, text) of each command line, heredoc bodies left out and continuations joined."""
    out, lines, i = [], text.split("\n"), 0
    while i < len(lines):
        number, line = i + 1, lines[i]
        while line.endswith("\\") and i + 1 < len(lines):
            i += 1
            line = line[:-1] + " " + lines[i]
        heredoc = HEREDOC.search(line)
        i += 1
        if heredoc:
            while i < len(lines) and lines[i].strip() != heredoc.group(2):
                i += 1
            i += 1
        out.append((number, line))
    return out


def command_substitutions(line):
    """LINE with each $(...) replaced by a word, and the commands found inside them."""
    inner, out, i = [], [], 0
    while i < len(line):
        if line.startswith("$(", i) and not line.startswith("$((", i):
            depth, j = 1, i + 2
            while j < len(line) and depth:
                depth += {"(": 1, ")": -1}.get(line[j], 0)
                j += 1
            substituted, more = command_substitutions(line[i + 2:j - 1])
            inner += [substituted] + more
            out.append("SUBSTITUTED")
            i = j
        else:
            out.append(line[i])
            i += 1
    return "".join(out), inner


def words_of(line):
    """The words and operators of one line (quotes kept off, comments dropped); None when it cannot split."""
    tokens, word, quote, i = [], "", None, 0
    while i < len(line):
        c = line[i]
        if quote:
            if c == quote:
                quote = None
            elif c == "\\" and quote == '"' and i + 1 < len(line):
                i += 1
                word += line[i]
            else:
                word += c
            i += 1
            continue
        if c in "'\"":
            quote, word = c, word + ""
        elif c == "#" and not word:
            break
        elif c.isspace():
            if word:
                tokens.append(word)
            word = ""
        elif c in ";&|()<>":
            if word:
                tokens.append(word)
            j = i
            while j < len(line) and line[j] in ";&|<>" and line[i] != "(" and line[i] != ")":
                j += 1
            tokens.append(line[i:max(j, i + 1)])
            word, i = "", max(j, i + 1)
            continue
        else:
            word += c
        i += 1
    if quote:
        return None
    return tokens + ([word] if word else [])


def segment_programs(words, functions):
    if words and words[0] in ("for", "select", "case"):
        return []  # a loop's or a case's words, not a command
    while words and (words[0] in KEYWORDS or re.fullmatch(r"\w+(\[[^]]*\])?\+?=.*", words[0])):
        words = words[1:]
    if not words or words[0] in BUILTINS or words[0] in functions or words[0] == "SUBSTITUTED":
        return []
    if words[0] == "exec":
        return segment_programs(words[1:], functions)
    return unwrap(words)


def script_programs(line, functions, in_case):
    """The programs of one command line (a "$..." word stands for a value the scan cannot see)."""
    flat, inner = command_substitutions(line)
    programs = [p for text in inner for p in script_programs(text, functions, False)]
    words = words_of(flat)
    if words is None:
        return None
    segment = []
    for word in words + ["\n"]:
        redirect = re.fullmatch(r"\d*[<>]+&?", word)
        if word in SEPARATORS or redirect:
            if word == ")" and in_case and segment and "(" not in segment:
                segment = []  # a case pattern
                continue
            if not (redirect and len(segment) == 1 and segment[0].isdigit()):
                programs += segment_programs(segment, functions)
            segment = ["REDIRECTED"] if redirect else []
        elif segment == ["REDIRECTED"]:
            segment = []  # the redirection's target
        else:
            segment.append(word)
    return programs


def shell_script_starts(tree, path):
    text = read_text(path)
    rel = tree.rel(path)
    functions = set(re.findall(r"^\s*(?:function\s+)?(\w+)\s*\(\)\s*\{?", text, re.M))
    found, depth_of_case = [], 0
    shebang = re.match(r"#!\s*(\S+)(?:\s+(\S+))?", text)
    if shebang:
        found += [Start(rel, 1, "shell script", p) for p in unwrap([w for w in shebang.groups() if w])]
    for number, line in logical_lines(text):
        if number == 1 and shebang:
            continue
        code = line.split("#", 1)[0] if line.lstrip().startswith("#") else line
        depth_of_case += len(re.findall(r"\bcase\b", code)) - len(re.findall(r"\besac\b", code))
        marked = marker_at(text, number)
        if marked:
            found.append(marked_start(rel, number, "shell script", marked))
            continue
        programs = script_programs(line, functions, depth_of_case > 0)
        if programs is None:
            found.append(Start(rel, number, "shell script", problem="the line cannot be split into words"))
            continue
        for program in programs:
            if POSITIONAL.match(program):
                continue
            if "$" in program or program == "SUBSTITUTED":
                found.append(Start(rel, number, "shell script", problem="the program is a value: " + program))
            else:
                found.append(Start(rel, number, "shell script", program))
    return found
