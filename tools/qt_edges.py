#!/usr/bin/env python3
"""Finds functions of ours that Qt calls and that do not end their exceptions at their edge.

Qt's Gui, Widgets and Sql libraries carry no exception tables, so nothing may unwind through their
frames (src/app/qt_edge.h). Reported, one per line as file:line: what:
- an override (written override, final, Q_DECL_OVERRIDE or Q_DECL_FINAL) of a virtual that Qt's
  own headers declare (any virtual of the Qt modules the program uses: an event handler, an event
  filter, a model's, a proxy's, a view's, a style's, a translator's or a delegate's virtual) whose
  definition is not a function-try-block of the edge's shape: its last handler is catch (...)
  holding ReportAtEdge(); and at most a return after it, and no handler throws (or the function
  is declared noexcept: shown unable to throw);
- a callable handed to connect, QTimer::singleShot or QMetaObject::invokeMethod that is neither
  Guarded(...) nor a function of a class of Qt's own (&QWidget::close) nor a signal of ours; a
  class of ours is one the sources define, whatever its name begins with.
Exits 1 when anything is reported, 2 when Qt's headers cannot be read.
"""
import argparse
import os
import re
import sys

# The Qt modules whose virtuals the program overrides, under Qt's folder of headers.
QT_MODULES = ("QtCore", "QtGui", "QtWidgets", "QtSql", "QtMultimedia", "QtNetwork", "QtConcurrent")
QT_INCLUDE_DIRS = ("/usr/include/x86_64-linux-gnu/qt6", "/usr/include/qt6", "/usr/include/aarch64-linux-gnu/qt6")

OVERRIDE = r"(?:override|final|Q_DECL_OVERRIDE|Q_DECL_FINAL)"
DECL = re.compile(r"\b(~?\w+)\s*\(([^;{}]*)\)\s*(const\s*)?(&{1,2}\s*)?(noexcept\s*(?:\([^()]*\)\s*)?)?" + OVERRIDE
                  + r"(?:\s+" + OVERRIDE + r")?\b")
# A class's head on one line (an export macro before the name allowed): its indent and name.
CLASS = re.compile(r"^(\s*)(?:class|struct)\s+(?:\w+\s+(?!final\b)(?=\w))?(\w+)\b[^;]*$")
# A class's definition: its name and what comes before its body (the bases).
CLASS_DEFINED = re.compile(r"(?<!enum )\b(?:class|struct)\s+(?:\w+\s+(?!final\b)(?=\w))?(\w+)\s*(?:final\s*)?(:[^;{}]*)?\{")
CALLS = re.compile(r"(?<![\w:])(?:QObject::)?connect\s*\(|QTimer::singleShot\s*\(|QMetaObject::invokeMethod\s*\(")
SIGNALS = re.compile(r"^\s*(?:signals|Q_SIGNALS)\s*:")
ACCESS = re.compile(r"^\s*(?:public|protected|private)(?:\s+slots)?\s*:")
QT_VIRTUAL = re.compile(r"\bvirtual\b[^;{}()]*?\b(~?\w+)\s*\(")


def find_qt_include(given):
    for d in ([given] if given else list(QT_INCLUDE_DIRS)):
        if d and os.path.isdir(os.path.join(d, "QtCore")):
            return d
    return None


def qt_virtuals(include):
    """The names of the virtual functions Qt's public headers declare (destructors left out)."""
    names = set()
    for module in QT_MODULES:
        folder = os.path.join(include, module)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if not name.endswith(".h"):
                continue
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                text = strip_comments(f.read())
            for m in QT_VIRTUAL.finditer(text):
                if not m.group(1).startswith("~") and m.group(1) != "operator":
                    names.add(m.group(1))
    return names


def strip_comments(text):
    """Blanks comments and string literals, keeping offsets and lines."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isdigit() and text[i + 1:i + 2].isalnum())):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def matching(text, i, open_ch, close_ch):
    """Index of the bracket closing the one at i."""
    depth = 0
    for j in range(i, len(text)):
        if text[j] == open_ch:
            depth += 1
        elif text[j] == close_ch:
            depth -= 1
            if depth == 0:
                return j
    return len(text)


def line_of(text, i):
    return text.count("\n", 0, i) + 1


def enclosing_class(lines, index):
    indent = len(lines[index]) - len(lines[index].lstrip())
    for k in range(index - 1, -1, -1):
        m = CLASS.match(lines[k])
        if m and len(m.group(1)) < indent:
            return m.group(2)
    return None


def body_is_guarded(text, after_params):
    """after_params: the index just past a definition's parameter list. True when the function is
    declared noexcept, or its body is a function-try-block of the edge's shape: the handlers after
    it throw nothing (a rethrow would carry the exception on into Qt's frame), and the last one is
    catch (...) { ReportAtEdge(); } with at most a return after the report."""
    brace = text.find("{", after_params)
    if brace < 0:
        return False
    head = text[after_params:brace]
    if re.search(r"\bnoexcept\b(?!\s*\(\s*false\s*\))", head):
        return True
    if not re.search(r"\btry\s*$", head):
        return False
    end = matching(text, brace, "{", "}")
    last = None
    while True:
        m = re.match(r"\s*catch\s*\(([^()]*)\)\s*\{", text[end + 1:])
        if not m:
            break
        open_brace = end + m.end()
        close = matching(text, open_brace, "{", "}")
        handler = text[open_brace + 1:close]
        if re.search(r"\bthrow\b", handler):
            return False
        last = (m.group(1).strip(), handler)
        end = close
    if not last or last[0] != "...":
        return False
    return re.fullmatch(r"\s*ReportAtEdge\s*\(\s*\)\s*;\s*(return\b[^;]*;\s*)?", last[1]) is not None


def split_args(args):
    parts, depth, start = [], 0, 0
    for i, c in enumerate(args):
        if c in "([{<" and not (c == "<" and args[i - 1:i + 1] in ("<<", " <")):
            depth += 1 if c != "<" else 0
            if c != "<":
                continue
        if c in ")]}":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(args[start:i].strip())
            start = i + 1
    parts.append(args[start:].strip())
    return [p for p in parts if p]


def scan(root, virtuals):
    files = {}
    for base, _, names in os.walk(os.path.join(root, "src")):
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                path = os.path.join(base, name)
                with open(path, encoding="utf-8") as f:
                    files[os.path.relpath(path, root)] = strip_comments(f.read())

    bases = {}  # the classes the sources define, each with the names of its bases
    for text in files.values():
        for m in CLASS_DEFINED.finditer(text):
            named = re.findall(r"(\w+)\s*(?:<[^{}]*>)?\s*(?:,|$)", (m.group(2) or ":")[1:].strip())
            bases.setdefault(m.group(1), set()).update(named)
    ours = set(bases)

    def reaches_qt(cls, seen=()):
        """Whether a class of ours has a class of Qt's among its bases (or is not ours at all)."""
        if cls not in bases:
            return True
        for b in bases[cls]:
            if b in seen:
                continue
            if b.startswith("Q") and b not in bases:
                return True
            if b in bases and reaches_qt(b, seen + (cls,)):
                return True
        return False

    signals = set()  # (class, name)
    overrides = []  # (file, line, class, name, inline definition start or None)
    for path, text in files.items():
        lines = text.split("\n")
        in_signals = False
        for k, line in enumerate(lines):
            if SIGNALS.match(line):
                in_signals = True
                continue
            if ACCESS.match(line) or CLASS.match(line):
                in_signals = False
            if in_signals:
                m = re.match(r"\s*void\s+(\w+)\s*\(", line)
                if m:
                    signals.add((enclosing_class(lines, k), m.group(1)))
        for m in DECL.finditer(text):
            name = m.group(1)
            if name not in virtuals:
                continue
            cls = enclosing_class(lines, line_of(text, m.start()) - 1)
            if not reaches_qt(cls):
                continue  # a virtual of an interface of ours that shares its name with one of Qt's
            k = line_of(text, m.start()) - 1
            rest = text[m.end():]
            inline = re.match(r"\s*(\{|try\b)", rest) is not None
            overrides.append((path, k + 1, enclosing_class(lines, k), name,
                              m.start(0) + text[m.start(0):].find("(") if inline else None))

    definitions = {}  # (class, name) -> [(file, match)]
    for path, text in files.items():
        for d in re.finditer(r"\b(\w+)::(~?\w+)\s*\(", text):
            definitions.setdefault((d.group(1), d.group(2)), []).append((path, d))

    found = []
    for path, line, cls, name, start in overrides:
        if cls == "GuardedApplication":
            continue  # the last net behind every edge: it ends what reaches it itself
        text = files[path]
        if start is not None:
            close = matching(text, start, "(", ")")
            if not body_is_guarded(text, close + 1):
                found.append(f"{path}:{line}: {cls}::{name} does not end its exceptions at its edge")
            continue
        defined = False
        for other, d in definitions.get((cls, name), []):
            otext = files[other]
            if True:
                close = matching(otext, d.end() - 1, "(", ")")
                after = otext[close + 1:]
                if not re.match(r"\s*(const\s*)?(&{1,2}\s*)?(noexcept\s*(\([^()]*\)\s*)?)?(" + OVERRIDE + r"\s*)*(\{|try\b)", after):
                    continue
                defined = True
                if not body_is_guarded(otext, close + 1):
                    found.append(f"{other}:{line_of(otext, d.start())}: {cls}::{name} does not end "
                                 "its exceptions at its edge")
        if not defined:
            found.append(f"{path}:{line}: {cls}::{name}: no definition found")

    for path, text in files.items():
        for m in CALLS.finditer(text):
            if re.search(r"(\w|::|\.|->)$", text[:m.start()]) and not text[:m.start()].endswith("QObject::"):
                before = text[max(0, m.start() - 12):m.start()]
                if not re.search(r"(\.|->|\s|\(|^)$", before) or before.rstrip().endswith("dis"):
                    continue
            if text[max(0, m.start() - 3):m.start()] == "dis":
                continue
            open_paren = m.end() - 1
            args = split_args(text[open_paren + 1:matching(text, open_paren, "(", ")")])
            while args and re.match(r"^(Qt::\w+(\s*\|\s*Qt::\w+)*)$", args[-1]):
                args.pop()
            if len(args) < 2:
                continue
            target = args[-1]
            if target.startswith(("Guarded(", "::Guarded(")) or target.startswith("SLOT(") or target.startswith("SIGNAL("):
                continue
            q = re.match(r"^&(\w+)::(\w+)$", target)
            if q and ((q.group(1).startswith("Q") and q.group(1) not in ours) or (q.group(1), q.group(2)) in signals):
                continue
            if "invokeMethod" in m.group(0) and re.search(r"\bQ_(RETURN_)?ARG\s*\(", target):
                continue  # a method called by its name, directly from our code
            found.append(f"{path}:{line_of(text, m.start())}: a callable handed to Qt is not Guarded: "
                         f"{' '.join(target.split())[:60]}")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--qt-include", help="Qt's folder of headers (the one holding QtCore/)")
    args = parser.parse_args()
    include = find_qt_include(args.qt_include)
    virtuals = qt_virtuals(include) if include else set()
    if not virtuals:
        print(f"qt_edges.py: no virtuals found in Qt's headers ({args.qt_include or ', '.join(QT_INCLUDE_DIRS)})",
              file=sys.stderr)
        return 2
    found = scan(args.root, virtuals)
    for f in found:
        print(f)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
