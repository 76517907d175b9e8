#!/usr/bin/env python3
"""The ctest entries of a GoogleTest executable: one per test suite, a large suite split into
parts of at most PART_SIZE tests (scripts/gtest-suites.cmake reads the list when ctest starts).

    gtest-suites.py <output.txt> <test program> [<tests per pack> <word>]

With a pack size, consecutive small suites share an entry as long as it holds at most that many
tests ("SuiteA+SuiteB", running "SuiteA.*:SuiteB.*"), and every test of a suite whose name
contains the word is an entry of its own ("Suite.Test"). The program tests under the virtual X
server are packed so: each process pays about 0.6 s of CPU to start its X server, the
application and the OpenGL driver, and most of these tests take one to three seconds, while the
workflow tests (a minute or more each) keep an entry each, so that none of them makes a long
entry longer.

Runs `<test program> --gtest_list_tests` and writes one line per entry, in the order the program
lists its tests: the entry's name and its GoogleTest filter, separated by a space. A suite
("Suite", "Prefix/Suite" of a parameterised one, "Suite/0" of a typed one) is named as it is and
runs as "Suite.*"; the parts of a large one are named "Suite/part<i>of<n>" and name their tests.
Tests with GoogleTest's DISABLED_ prefix stay out, as GoogleTest leaves them out. The output is
rewritten only when its text changes, and a program that fails to list its tests fails the build
with its own output.
"""
import os
import subprocess
import sys

# A part of a large suite runs in about 20 s (the largest suite, 354 parameterised row tests, in
# nine parts): in one entry it was the last one running long after the others had finished.
PART_SIZE = 40


def suites(listing):
    """The suites with their tests, in the listed order."""
    found = {}
    suite = None
    for line in listing.splitlines():
        if not line.strip():
            continue
        if not line[0].isspace():
            # A suite line ends its name with a dot; gtest_main's greeting is no suite.
            name = line.split()[0]
            suite = name[:-1] if name.endswith(".") else None
            if suite is not None:
                found.setdefault(suite, [])
        elif suite is not None:
            test = line.split()[0]
            if not test.startswith("DISABLED_") and not suite.startswith("DISABLED_"):
                found[suite].append(test)
    return found


def entries(found):
    lines = []
    for suite, tests in found.items():
        if not tests:
            continue
        if len(tests) <= PART_SIZE:
            lines.append("%s %s.*" % (suite, suite))
            continue
        parts = (len(tests) + PART_SIZE - 1) // PART_SIZE
        size = (len(tests) + parts - 1) // parts
        for i in range(parts):
            names = ":".join("%s.%s" % (suite, t) for t in tests[i * size:(i + 1) * size])
            lines.append("%s/part%dof%d %s" % (suite, i + 1, parts, names))
    return lines


def packed(found, size, alone):
    """Small suites packed into entries of at most `size` tests in the listed order; a suite
    named with `alone` gives an entry per test, a suite of more than `size` tests its own."""
    lines = []
    names, filters, count = [], [], 0

    def close():
        if names:
            lines.append("%s %s" % ("+".join(names), ":".join(filters)))
        names.clear()
        filters.clear()

    for suite, tests in found.items():
        if not tests:
            continue
        if alone in suite:
            for test in tests:
                lines.append("%s.%s %s.%s" % (suite, test, suite, test))
            continue
        if len(tests) > size:
            lines.extend(entries({suite: tests}))
            continue
        if count + len(tests) > size:
            close()
            count = 0
        names.append(suite)
        filters.append(suite + ".*")
        count += len(tests)
    close()
    return lines


def main(argv):
    if len(argv) not in (3, 5):
        sys.stderr.write(__doc__)
        return 2
    output, program = argv[1], argv[2]
    run = subprocess.run([program, "--gtest_list_tests"], capture_output=True, text=True,
                         timeout=120)
    if run.returncode != 0:
        sys.stderr.write(run.stdout + run.stderr)
        sys.stderr.write("%s failed to list its tests (exit code %d)\n" % (program, run.returncode))
        return 1
    found = suites(run.stdout)
    lines = packed(found, int(argv[3]), argv[4]) if len(argv) == 5 else entries(found)
    text = "".join(line + "\n" for line in lines)
    old = None
    if os.path.exists(output):
        with open(output, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(output + ".tmp", "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(output + ".tmp", output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
