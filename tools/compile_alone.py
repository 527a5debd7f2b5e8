#!/usr/bin/env python3
"""Compiles every source file of src/ on its own, for syntax only.

The libraries compile in batches (cmake/QvBuildSpeed.cmake): a file that uses a name whose header
only an earlier file of its batch includes still compiles there, and fails in a build file by file
(-DQV_UNITY=OFF) or once the batches are cut differently. This finds such a file without a second
tree: each source under src/ is compiled alone with -fsyntax-only and the flags its target compiles
it with, taken from the configured tree's compile_commands.json (a batch's flags for each file of
the batch). Run it after a build: the files the build generates (moc's) must be there.

    compile_alone.py [--build DIR] [--jobs N]

Prints each file that does not compile with the compiler's messages, and the count and time;
exits with 1 when a file does not compile, 2 when the tree gives no compile commands.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import time

BATCH_FILE = re.compile(r"/Unity/unity_[^/]*\.(cxx|cpp)$")
BATCH_INCLUDE = re.compile(r'^#include "([^"]+)"', re.MULTILINE)


def alone(args, compiled, source):
    """The compile of `compiled` turned into a syntax-only compile of `source`."""
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-c", "-MD", "-MMD"):
            continue
        out.append(source if a == compiled else a)
    return out + ["-fsyntax-only"]


def sources(build, src):
    """{source: (directory, arguments)} for every .cpp file under src."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    found = {}
    for e in entries:
        compiled = e["file"]
        args = e["arguments"] if "arguments" in e else shlex.split(e["command"])
        if BATCH_FILE.search(compiled):
            with open(compiled, encoding="utf-8") as batch:
                members = BATCH_INCLUDE.findall(batch.read())
        else:
            members = [compiled]
        for member in members:
            path = os.path.realpath(os.path.join(e["directory"], member))
            if path.startswith(src + os.sep) and path.endswith(".cpp") and path not in found:
                found[path] = (e["directory"], alone(args, compiled, path))
    return found


def main():
    root = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(root, "build"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    options = parser.parse_args()
    try:
        found = sources(os.path.realpath(options.build), os.path.join(root, "src"))
    except (OSError, ValueError, KeyError) as e:
        print(f"no compile commands in {options.build}: {e}", file=sys.stderr)
        return 2
    if not found:
        print(f"no source of src/ in {options.build}/compile_commands.json", file=sys.stderr)
        return 2

    def compile_one(item):
        path, (directory, args) = item
        r = subprocess.run(args, cwd=directory, capture_output=True, text=True)
        return path, r.returncode, r.stderr

    start = time.monotonic()
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        for path, code, messages in pool.map(compile_one, sorted(found.items())):
            if code != 0:
                failed.append(path)
                print(f"--- {os.path.relpath(path, root)} does not compile on its own:\n{messages}", file=sys.stderr)
    seconds = time.monotonic() - start
    print(f"{len(found)} source files compiled alone in {seconds:.0f} s, {len(failed)} failed")
    for path in failed:
        print(f"  {os.path.relpath(path, root)}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
