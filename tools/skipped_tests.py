#!/usr/bin/env python3
"""Finds the GoogleTest tests that skipped in a ctest run and fails on any not allowed.

A test that skips itself wherever the suite runs (as the super-user, without a display) passes
without testing anything, so a skip fails the run unless the test script allows that test with
that reason.

    skipped_tests.py LOG [ALLOWED...]

LOG is ctest's log of the run (Testing/Temporary/LastTest.log of the build tree). Each ALLOWED
entry is "<test>|<reason>": <test> names the skipped test as GoogleTest does (Suite.Name, shell
wildcards allowed), <reason> is the skip's message as the test gives it. Prints every skip, marks
those not allowed, and exits with 1 when there is one (2 when the log cannot be read).
"""
import fnmatch
import re
import sys

RUN = re.compile(r"^\[ RUN      \] (\S+)")
SKIPPED = re.compile(r"^\[  SKIPPED \] (\S+) \(")
SKIP_HEAD = re.compile(r": Skipped$")
CTEST_TEST = re.compile(r'^\d+/\d+ Test: (\S+)')


def skips(lines):
    """(ctest test, GoogleTest test, reason) for each skip in the log, in its order."""
    ctest = ""
    running = None
    reason = None
    for line in lines:
        line = line.rstrip("\n")
        m = CTEST_TEST.match(line)
        if m:
            ctest, running, reason = m.group(1), None, None
            continue
        m = RUN.match(line)
        if m:
            running, reason = m.group(1), None
            continue
        if running and reason is None and SKIP_HEAD.search(line):
            reason = []
            continue
        m = SKIPPED.match(line)
        if m and m.group(1) == running:
            text = " ".join(part.strip() for part in (reason or []) if part.strip())
            yield ctest, running, text
            running, reason = None, None
            continue
        if running and reason is not None:
            reason.append(line)


def allowed(test, reason, entries):
    for entry in entries:
        pattern, _, allowed_reason = entry.partition("|")
        if fnmatch.fnmatchcase(test, pattern) and reason == allowed_reason.strip():
            return True
    return False


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        with open(argv[1], encoding="utf-8", errors="replace") as log:
            found = list(skips(log))
    except OSError as e:
        print(f"cannot read the test log: {e}", file=sys.stderr)
        return 2
    refused = 0
    for ctest, test, reason in found:
        ok = allowed(test, reason, argv[2:])
        refused += not ok
        mark = "allowed" if ok else "NOT ALLOWED"
        print(f"skipped ({mark}): {test} in {ctest}: {reason or '(no reason given)'}")
    if refused:
        print(f"{refused} test(s) skipped without being allowed in the test script", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
