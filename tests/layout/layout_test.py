#!/usr/bin/env python3
"""The source tree's own rules, read from the files: modules that include each
other only downwards, narrow interfaces, short files and functions, scopes
chosen by name but never compared with one, and Windows' headers only in the
Win32 files.

Run from anywhere: python3 tests/layout/layout_test.py [-v] [TestName]."""

import os
import re
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROGRAM_DIRS = ("envwriter", "frontend", "platform")
TEST_DIRS = ("tests",)

# The one file a program file may pass the line bound in: the text catalogue.
LONG_PROGRAM_FILES = {"frontend/messages.cpp"}
# The text catalogue's functions that only spell out one text may be longer.
TEXT_CATALOGUE = "frontend/messages.cpp"
PROGRAM_LINE_BOUND = 300
FUNCTION_LINE_BOUND = 60
TEST_LINE_BOUND = 600
OPERATION_BOUND = 10

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
NAMED_SCOPE_COMPARISON = re.compile(
    r"(==|!=)\s*Scope::\w+|Scope::\w+\s*(==|!=)|case\s+Scope::\w+")


def files_under(dirs, suffixes):
    found = []
    for top in dirs:
        for folder, _, names in os.walk(os.path.join(ROOT, top)):
            for name in names:
                if name.endswith(suffixes):
                    found.append(os.path.relpath(os.path.join(folder, name), ROOT))
    return sorted(found)


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as file:
        return file.read()


def code_of(text):
    """The text without its comments and string literals' contents."""
    out = []
    i, n = 0, len(text)
    while i < n:
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            block = text[i:n if end < 0 else end + 2]
            out.append("\n" * block.count("\n"))
            i = n if end < 0 else end + 2
        elif text.startswith('R"', i):
            open_paren = text.find("(", i)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            literal = text[i:end + len(delimiter) + 2]
            out.append('""' + "\n" * literal.count("\n"))
            i = end + len(delimiter) + 2
        elif text[i] in "\"'":
            quote = text[i]
            j = i + 1
            while j < n and text[j] != quote and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(quote * 2)
            i = j + 1
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def code_lines(path):
    return sum(1 for line in code_of(read(path)).splitlines() if line.strip())


def module_of(path):
    """A module is a header and its source: platform/scope.h and platform/scope.cpp."""
    stem, _ = os.path.splitext(path)
    return stem


def include_graph():
    graph = {}
    for path in files_under(PROGRAM_DIRS, (".h", ".cpp")):
        module = module_of(path)
        targets = graph.setdefault(module, set())
        for included in INCLUDE.findall(read(path)):
            if os.path.exists(os.path.join(ROOT, included)) and module_of(included) != module:
                targets.add(module_of(included))
    return graph


def cycles(graph):
    """Every strongly connected group of more than one module (Tarjan)."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in sorted(graph.get(node, ())):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return groups


CLASS = re.compile(r"\b(class|struct)\s+(\w+)[^;{]*\{")
PURE_VIRTUAL = re.compile(r"\bvirtual\b[^;{}]*?=\s*0\s*;", re.S)


def interfaces(text):
    """The classes of a header's text with pure virtual methods, and how many each has."""
    code = code_of(text)
    found = {}
    for match in CLASS.finditer(code):
        depth, i = 1, match.end()
        while i < len(code) and depth:
            depth += {"{": 1, "}": -1}.get(code[i], 0)
            i += 1
        body = code[match.end():i - 1]
        # Leave out the bodies of classes nested in this one.
        flat, depth = [], 0
        for char in body:
            depth += char == "{"
            if depth == 0:
                flat.append(char)
            depth -= char == "}"
        count = len(PURE_VIRTUAL.findall("".join(flat)))
        if count:
            found[match.group(2)] = count
    return found


CLASS_HEAD = re.compile(r"^\s*(template\s*<.*>\s*)?(class|struct|union|enum)\b")
NAMESPACE_HEAD = re.compile(r"^\s*(inline\s+)?(namespace|extern)\b")
OPERATOR = re.compile(r"\boperator\s*[^\s(]+")
TEMPLATE_HEAD = re.compile(r"^\s*template\s*<[^;{}]*?>\s*(?=[\w:])")
CONSTRUCTOR_LIST = re.compile(r"\)\s*(noexcept\s*)?:(?!:)")
PREPROCESSOR_LINE = re.compile(r"(?m)^[ \t]*#.*$")
ACCESS_LABEL = re.compile(r"\b(public|protected|private)\s*:(?!:)")


def kind_of(head):
    """What a brace at namespace or class level opens, from the text before it."""
    if "(" not in head and NAMESPACE_HEAD.search(head):
        return "namespace"
    if "(" not in head and CLASS_HEAD.search(head):
        return "class"
    bare = TEMPLATE_HEAD.sub("", OPERATOR.sub("operator", head))
    paren = bare.find("(")
    # A parenthesis before any `=`: a function's parameters, not an initialiser's call.
    return "function" if paren >= 0 and "=" not in bare[:paren] else "other"


def skip_braces(code, i):
    """The index just past the braces that open at code[i]."""
    depth = 0
    while i < len(code):
        depth += {"{": 1, "}": -1}.get(code[i], 0)
        i += 1
        if depth == 0:
            break
    return i


def blanked(match):
    """Spaces in place of a match, so that offsets in a head stay offsets in the code."""
    return " " * len(match.group())


def functions(text):
    """Each function defined at namespace or class level, as (name, first line, last line,
    body): from the line its signature starts on to the line of its closing brace."""
    code = code_of(text)
    found, stack, head_start, i = [], [], 0, 0
    while i < len(code):
        char = code[i]
        if char == "{":
            head = ACCESS_LABEL.sub(blanked, PREPROCESSOR_LINE.sub(blanked, code[head_start:i]))
            if stack and stack[-1][0] not in ("namespace", "class"):
                stack.append(("code", 0, "", i))
            elif head.count("(") > head.count(")") or (CONSTRUCTOR_LIST.search(head)
                                                       and re.search(r"[\w>]\s*$", head)):
                # A braced default argument, or a member's braced initialiser in a
                # constructor's list: still the head.
                i = skip_braces(code, i)
                continue
            else:
                start = len(head) - len(head.lstrip())
                first = code.count("\n", 0, head_start + start) + 1
                stack.append((kind_of(head), first, head.strip(), i))
        elif char == "}" and stack:
            kind, first, head, opened = stack.pop()
            if kind == "function":
                bare = OPERATOR.sub("operator", head)
                name = re.findall(r"[\w:~]+", bare[:bare.find("(")])[-1]
                found.append((name, first, code.count("\n", 0, i) + 1, code[opened + 1:i]))
        if char in ";{}":
            head_start = i + 1
        i += 1
    return found


def spells_one_text(body):
    """A body that is one return statement: a text of the catalogue, however long."""
    return body.strip().startswith("return") and body.count(";") == 1


def long_functions(path):
    found = {}
    for name, first, last, body in functions(read(path)):
        if last - first + 1 > FUNCTION_LINE_BOUND and not (path == TEXT_CATALOGUE
                                                           and spells_one_text(body)):
            found[f"{path}:{first}: {name}"] = last - first + 1
    return found


class LayoutTest(unittest.TestCase):
    def test_modules_form_a_line(self):
        groups = cycles(include_graph())
        self.assertEqual(groups, [], "modules that include each other, directly or round a circle")

    def test_interfaces_are_narrow(self):
        wide = {}
        for path in files_under(PROGRAM_DIRS, (".h",)):
            for name, count in interfaces(read(path)).items():
                if count > OPERATION_BOUND:
                    wide[f"{path}: {name}"] = count
        self.assertEqual(wide, {}, f"interfaces of more than {OPERATION_BOUND} operations")

    def test_program_files_are_short(self):
        long = {path: lines for path in files_under(PROGRAM_DIRS, (".h", ".cpp"))
                if path not in LONG_PROGRAM_FILES
                and (lines := code_lines(path)) > PROGRAM_LINE_BOUND}
        self.assertEqual(long, {}, f"program files of more than {PROGRAM_LINE_BOUND} code lines")

    def test_program_functions_are_short(self):
        long = {}
        for path in files_under(PROGRAM_DIRS, (".h", ".cpp")):
            long.update(long_functions(path))
        self.assertEqual(long, {}, f"functions of more than {FUNCTION_LINE_BOUND} lines, "
                         "from the signature to the closing brace")

    def test_test_files_are_short(self):
        long = {path: lines for path in files_under(TEST_DIRS, (".h", ".cpp", ".py"))
                if (lines := code_lines(path)) > TEST_LINE_BOUND}
        self.assertEqual(long, {}, f"test files of more than {TEST_LINE_BOUND} code lines")

    def test_no_code_compares_with_a_named_scope(self):
        found = []
        for path in files_under(PROGRAM_DIRS, (".h", ".cpp")):
            if module_of(path) == "platform/scope":
                continue
            for number, line in enumerate(code_of(read(path)).splitlines(), 1):
                if NAMED_SCOPE_COMPARISON.search(line):
                    found.append(f"{path}:{number}: {line.strip()}")
        self.assertEqual(found, [], "comparisons with a named scope outside the scope table")

    def test_only_win32_files_include_windows_headers(self):
        found = [path for path in files_under(PROGRAM_DIRS, (".h", ".cpp"))
                 if not re.search(r"_win32\.(h|cpp)$", path)
                 and re.search(r"#\s*include\s*<windows\.h>", read(path), re.I)]
        self.assertEqual(found, [], "files outside the Win32 ones that include <windows.h>")


class CheckerTest(unittest.TestCase):
    """The readers above, on small texts, so that a rule cannot pass by misreading."""

    def test_code_of_drops_comments_and_literals(self):
        text = 'int a; // c\n/* x\n y */ f("a // b", \'"\');\nR"(q\n)";\n'
        self.assertEqual([line for line in code_of(text).splitlines() if line.strip()],
                         ["int a; ", ' f("", \'\');', '""', ";"])

    def test_cycles_finds_a_circle_of_three(self):
        graph = {"a": {"b"}, "b": {"c"}, "c": {"a"}, "d": {"a"}}
        self.assertEqual(cycles(graph), [["a", "b", "c"]])
        self.assertEqual(cycles({"a": {"b"}, "b": set()}), [])

    def test_interfaces_counts_pure_virtual_methods_of_each_class(self):
        header = ("class Seam {\n public:\n  virtual ~Seam() = default;\n"
                  "  virtual int read(int a) = 0;\n  // virtual int gone() = 0;\n"
                  "  virtual void write(\n      int a) const = 0;\n"
                  "  struct Nested { virtual void inner() = 0; };\n  int plain();\n};\n"
                  "struct Plain { int x; };\n")
        self.assertEqual(interfaces(header), {"Seam": 2, "Nested": 1})

    def test_functions_are_found_at_namespace_and_class_level(self):
        text = ("#include <x>\nnamespace a {\nnamespace {\n\n// f() { comment }\n"
                "int f(int x,\n      int y) {\n  if (x) {\n    return y;\n  }\n"
                "  return [] { return 1; }();\n}\n\n}  // namespace\n"
                "const int kRows[] = {1, 2};\nconst auto kCall = g({1});\n"
                "class C : public B {\n public:\n  C() : b_{1}, c_(2) {\n    go();\n  }\n"
                "  bool operator==(const C& o) const { return b_ == o.b_; }\n\n"
                " private:\n  struct In { int z{0}; };\n  int b_{0};\n};\n"
                "std::string C::text() const {\n  return \"a\"\n         \"b\";\n}\n"
                "template <typename T = int>\nT g(T t = {}, int u = T{1}) {\n  return t;\n}\n"
                "}  // namespace a\n")
        found = [(name, first, last) for name, first, last, _ in functions(text)]
        self.assertEqual(found, [("f", 6, 12), ("C", 19, 21), ("operator", 22, 22),
                                 ("C::text", 28, 31), ("g", 32, 35)])
        bodies = [spells_one_text(body) for *_, body in functions(text)]
        self.assertEqual(bodies, [False, False, True, True, True])

    def test_named_scope_comparison(self):
        cases = [("if (scope == Scope::Machine)", True), ("Scope::User != s", True),
                 ("case Scope::User:", True), ("request.scope = Scope::Machine;", False),
                 ("Scope scope = Scope::User", False)]
        for line, expected in cases:
            self.assertEqual(bool(NAMED_SCOPE_COMPARISON.search(line)), expected, line)


if __name__ == "__main__":
    unittest.main()
