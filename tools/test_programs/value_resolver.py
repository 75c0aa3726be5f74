"""Follows a value in the test code to the program it names: literals, string wrappers, macros and paths the
CMake files define, set() variables and assignments in the same file.
"""
import re

from scan_text import balanced, cmake_words, cpp_literal_value, is_single_literal
from starts import Resolved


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
            # find_program(VAR name) or find_program(VAR NAMES name ...): the program it looks for.
            found = re.search(r"\bfind_program\s*\(\s*" + re.escape(name) + r"\s+(?:NAMES\s+)?([^\s)]+)", text)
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
        in_tree = re.fullmatch(r"\$\{(?:CMAKE_CURRENT_SOURCE_DIR|CMAKE_CURRENT_LIST_DIR|PROJECT_SOURCE_DIR|"
                               r"CMAKE_SOURCE_DIR)\}/([^$]+)", value)
        if in_tree:
            return Resolved(own=True, script=in_tree.group(1))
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
