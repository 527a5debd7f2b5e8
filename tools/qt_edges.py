#!/usr/bin/env python3
"""Finds functions of ours that Qt calls and that do not end their exceptions at their edge.

Qt's Gui, Widgets and Sql libraries carry no exception tables, so nothing may unwind through their
frames (src/app/qt_edge.h). Reported, one per line as file:line: what:
- an override of a Qt virtual (an event handler, an event filter, a model's, an item's or a
  delegate's virtual, a painting) whose definition is not a function-try-block ending in
  ReportAtEdge (or declared noexcept: shown unable to throw);
- a callable handed to connect, QTimer::singleShot or QMetaObject::invokeMethod that is neither
  Guarded(...) nor a function of Qt's own (&QWidget::close) nor a signal of ours.
Exits 1 when anything is reported.
"""
import argparse
import os
import re
import sys

# Qt's virtuals that Qt itself calls.
QT_VIRTUALS = {
    "event", "eventFilter", "nativeEventFilter", "notify", "data", "setData", "rowCount",
    "columnCount", "flags", "headerData", "index", "parent", "hasChildren", "canFetchMore",
    "fetchMore", "sort", "paint", "sizeHint", "minimumSizeHint", "setVisible", "readData",
    "writeData", "isSequential", "retrieveData", "insertFromMimeData", "canInsertFromMimeData",
    "createMimeDataFromSelection", "setSelectionModel", "doItemsLayout", "accept", "reject", "done",
    "createEditor", "setEditorData", "setModelData", "updateEditorGeometry", "editorEvent", "helpEvent",
    "keyboardSearch", "run", "scrollContentsBy", "currentChanged", "selectionChanged", "rowsInserted",
    "rowsAboutToBeRemoved", "dataChanged", "reset", "setModel", "updateGeometries",
}
QT_EVENT = re.compile(r"^[a-z]\w*Event$")

DECL = re.compile(r"\b(~?\w+)\s*\(([^;{}]*)\)\s*(const\s*)?(noexcept\s*)?override\b")
CLASS = re.compile(r"^(\s*)(?:class|struct)\s+(?:\w+\s+)?(\w+)\b[^;]*$")
CALLS = re.compile(r"(?<![\w:])(?:QObject::)?connect\s*\(|QTimer::singleShot\s*\(|QMetaObject::invokeMethod\s*\(")
SIGNALS = re.compile(r"^\s*(?:signals|Q_SIGNALS)\s*:")
ACCESS = re.compile(r"^\s*(?:public|protected|private)(?:\s+slots)?\s*:")


def is_qt_virtual(name):
    return name in QT_VIRTUALS or bool(QT_EVENT.match(name))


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
    """after_params: the index just past a definition's parameter list. True when the body is a
    function-try-block that ends in ReportAtEdge, or the function is declared noexcept."""
    brace = text.find("{", after_params)
    head = text[after_params:brace]
    if re.search(r"\bnoexcept\b", head):
        return True
    if not re.search(r"\btry\s*$", head):
        return False
    end = matching(text, brace, "{", "}")
    m = re.match(r"\s*catch\s*\(\s*\.\.\.\s*\)\s*\{", text[end + 1:])
    if not m:
        return False
    handler = text[end + 1 + m.end() - 1:]
    handler = handler[: matching(handler, 0, "{", "}")]
    return "ReportAtEdge()" in handler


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


def scan(root):
    files = {}
    for base, _, names in os.walk(os.path.join(root, "src")):
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                path = os.path.join(base, name)
                with open(path, encoding="utf-8") as f:
                    files[os.path.relpath(path, root)] = strip_comments(f.read())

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
            if not is_qt_virtual(name):
                continue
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
                if not re.match(r"\s*(const\s*)?(noexcept\s*)?(override\s*)?(\{|try\b)", after):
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
            if q and (q.group(1).startswith("Q") or (q.group(1), q.group(2)) in signals):
                continue
            if "invokeMethod" in m.group(0) and re.search(r"\bQ_(RETURN_)?ARG\s*\(", target):
                continue  # a method called by its name, directly from our code
            found.append(f"{path}:{line_of(text, m.start())}: a callable handed to Qt is not Guarded: "
                         f"{' '.join(target.split())[:60]}")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    found = scan(parser.parse_args().root)
    for f in found:
        print(f)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
