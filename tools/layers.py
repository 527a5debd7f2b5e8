#!/usr/bin/env python3
"""Draws the folder graph of src/ from the includes and the CMake link graph.

Every folder under src/ that holds sources is a node. An arrow A -> B means files in A include
headers of B (the count of includes) and/or libraries defined in A link libraries defined in B
("link"). The script lists:
  - circles: folders that reach each other (over includes or links);
  - climbs: includes of a header whose library the including file's library does not stand on
    (does not link, directly or through others); a header belongs to the library of its .cpp,
    a header without one to the libraries of its folder;
  - declaration climbs: forward declarations ("class X;", "struct X;", "enum class X;") of a type
    whose defining header belongs to such a library, so that a low layer cannot name a high
    layer's type without including it either. A type is looked up by its name among the class,
    struct and enum definitions of the headers; a name defined in several places climbs only when
    none of them lies below the declaring file.
With --dot it prints the graph in Graphviz form instead of the text drawing.
Exit status 1 when there is a climb or a circle, so it can guard a build.

Usage: tools/layers.py [--root DIR] [--dot]
"""
import argparse
import os
import re
import sys
from collections import defaultdict

INCLUDE_RE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# A forward declaration at namespace level, alone on its line (clang-format indents no namespace,
# so a declaration inside a class, of its own nested type, is indented and not taken).
DECLARATION_RE = re.compile(r'^(?:class|struct|enum(?:[ \t]+(?:class|struct))?)[ \t]+(\w+)[ \t]*(?::[ \t]*[\w:]+[ \t]*)?;',
                            re.M)
# A definition: the name, then an optional "final" and base list, then the opening brace.
DEFINITION_RE = re.compile(r'^[ \t]*(?:class|struct|enum(?:[ \t]+(?:class|struct))?)[ \t]+(\w+)(?:[ \t]+final)?[ \t]*(?::[^;{()]*)?\{',
                           re.M)
COMMAND_RE = re.compile(r'\b(add_library|add_executable|target_link_libraries)\s*\(([^)]*)\)', re.S)


def strip_comments(text):
    return "\n".join(line.split("#", 1)[0] for line in text.splitlines())


def read_cmake(src):
    """Returns (library -> folder, library -> set of linked libraries, source path -> library)."""
    lib_folder, links, source_lib = {}, defaultdict(set), {}
    for dirpath, _, files in os.walk(src):
        if "CMakeLists.txt" not in files:
            continue
        folder = os.path.relpath(dirpath, src)
        with open(os.path.join(dirpath, "CMakeLists.txt"), encoding="utf-8") as f:
            text = strip_comments(f.read())
        for command, body in COMMAND_RE.findall(text):
            words = body.split()
            if not words:
                continue
            name = words[0]
            if command in ("add_library", "add_executable"):
                lib_folder[name] = folder
                for w in words[1:]:
                    if w.endswith((".cpp", ".h")):
                        path = w.replace("${PROJECT_SOURCE_DIR}/src/", "").replace("${CMAKE_SOURCE_DIR}/src/", "")
                        if "/" not in path or not w.startswith("$"):
                            path = os.path.normpath(os.path.join(folder, w)) if not w.startswith("$") else path
                        source_lib[path] = name
            else:
                for w in words[1:]:
                    if w.startswith("qv_") or w.startswith("quorvel"):
                        links[name].add(w)
    return lib_folder, links, source_lib


def closure(graph, start):
    seen, todo = set(), [start]
    while todo:
        n = todo.pop()
        for m in graph.get(n, ()):
            if m not in seen:
                seen.add(m)
                todo.append(m)
    return seen


def strongly_connected(nodes, graph):
    index, low, stack, on, out, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            out.append(sorted(group))

    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--dot", action="store_true")
    args = parser.parse_args()
    src = os.path.join(os.path.abspath(args.root), "src")
    sys.setrecursionlimit(10000)

    lib_folder, lib_links, source_lib = read_cmake(src)
    files = {}
    for dirpath, _, names in os.walk(src):
        for n in names:
            if n.endswith((".cpp", ".h")):
                rel = os.path.relpath(os.path.join(dirpath, n), src)
                files[rel] = os.path.dirname(rel) or "."

    # Folder link graph from the library links.
    folder_links = defaultdict(set)
    for lib, linked in lib_links.items():
        a = lib_folder.get(lib)
        for other in linked:
            b = lib_folder.get(other)
            if a and b and a != b:
                folder_links[a].add(b)

    # Folder include graph, each include remembered by where it is.
    includes = defaultdict(list)
    file_includes = defaultdict(list)
    # Forward declarations (file -> [(name, line)]) and the headers that define each name.
    declarations = defaultdict(list)
    definers = defaultdict(set)
    for rel, folder in sorted(files.items()):
        with open(os.path.join(src, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        code = re.sub(r'//[^\n]*', '', text)
        for m in DECLARATION_RE.finditer(code):
            declarations[rel].append((m.group(1), code.count("\n", 0, m.start()) + 1))
        if rel.endswith(".h"):
            for m in DEFINITION_RE.finditer(code):
                definers[m.group(1)].add(rel)
        for m in INCLUDE_RE.finditer(text):
            target = m.group(1)
            candidates = [target, os.path.normpath(os.path.join(folder, target))]
            hit = next((c for c in candidates if c in files), None)
            if hit is None:
                continue
            to = files[hit]
            line = text.count("\n", 0, m.start()) + 1
            where = f"src/{rel}:{line} -> {hit}"
            file_includes[rel].append(where)
            if to != folder:
                includes[(folder, to)].append(where)

    folders = sorted(set(files.values()) | set(lib_folder.values()))
    graph = defaultdict(set)
    for (a, b) in includes:
        graph[a].add(b)
    for a, bs in folder_links.items():
        graph[a] |= bs
    circles = [g for g in strongly_connected(folders, graph) if len(g) > 1]

    # A climb: a file includes a header of a library its own library does not stand on (does not
    # link, directly or through others). A header belongs to the library of its .cpp; a header
    # without one belongs to the libraries of its folder.
    libs_in = defaultdict(list)
    for lib, folder in lib_folder.items():
        libs_in[folder].append(lib)
    lib_below = {lib: closure(lib_links, lib) | {lib} for lib in lib_folder}

    def owners(rel):
        stem = os.path.splitext(rel)[0]
        lib = source_lib.get(stem + ".cpp") or source_lib.get(rel)
        return [lib] if lib else libs_in.get(files[rel], [])

    climbs = []
    climb_pairs = set()
    for rel in sorted(files):
        mine = owners(rel)
        if not mine:
            continue
        for where in file_includes.get(rel, ()):
            hit = where.split(" -> ")[1]
            theirs = owners(hit)
            if theirs and not any(t in lib_below[m] for m in mine for t in theirs):
                climbs.append(where)
                climb_pairs.add((files[rel], files[hit]))

    # A declaration climb: the same rule for a forward declaration and the header defining the type.
    declaration_climbs = []
    for rel in sorted(declarations):
        mine = owners(rel)
        if not mine:
            continue
        for name, line in declarations[rel]:
            homes = [h for h in sorted(definers.get(name, ())) if h != rel]
            if not homes:
                continue  # a type of Qt or of the standard library, or one defined here
            below = False
            for h in homes:
                theirs = owners(h)
                if not theirs or any(t in lib_below[m] for m in mine for t in theirs):
                    below = True
            if not below:
                declaration_climbs.append(f"src/{rel}:{line} declares {name} -> {', '.join(homes)}")
                for h in homes:
                    climb_pairs.add((files[rel], files[h]))

    # Height of a folder: the longest chain of arrows below it (circles count as one node).
    group_of = {}
    for g in strongly_connected(folders, graph):
        for f in g:
            group_of[f] = tuple(g)
    height = {}

    def height_of(group):
        if group in height:
            return height[group]
        height[group] = 0
        below_groups = {group_of[b] for f in group for b in graph.get(f, ())} - {group}
        height[group] = 1 + max((height_of(g) for g in below_groups), default=-1)
        return height[group]

    if args.dot:
        print("digraph folders {\n  rankdir=BT;\n  node [shape=box];")
        for f in folders:
            print(f'  "{f}" [label="{f}\\n{" ".join(sorted(libs_in[f]))}"];')
        for a in folders:
            for b in sorted(graph.get(a, ())):
                style = ' [color=red,penwidth=2]' if (a, b) in climb_pairs else ''
                print(f'  "{a}" -> "{b}"{style};')
        print("}")
    else:
        print("Folders, highest first (height: folder [libraries] -> folders below it)")
        for f in sorted(folders, key=lambda f: (-height_of(group_of[f]), f)):
            arrows = []
            for b in sorted(graph.get(f, ())):
                n = len(includes.get((f, b), ()))
                kind = []
                if n:
                    kind.append(f"{n} incl")
                if b in folder_links.get(f, ()):
                    kind.append("link")
                arrows.append(f"{b} ({', '.join(kind)})")
            libs = " ".join(sorted(libs_in[f])) or "-"
            print(f"  {height_of(group_of[f]):2}: {f} [{libs}]")
            if arrows:
                print(f"        -> {'; '.join(arrows)}")
        print(f"\nCircles: {len(circles)}")
        for g in circles:
            print("  " + " <-> ".join(g))
        print(f"\nClimbs (includes of a library the file's own library does not link): {len(climbs)}")
        for c in climbs:
            print("  " + c)
        print(f"\nDeclaration climbs (forward declarations of a type of a library the file's own library does "
              f"not link): {len(declaration_climbs)}")
        for c in declaration_climbs:
            print("  " + c)
    return 1 if climbs or circles or declaration_climbs else 0


if __name__ == "__main__":
    sys.exit(main())
