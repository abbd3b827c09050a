#!/usr/bin/env python3
"""Checks that each test file keeps what follows its includes in a namespace
named after the file (test_modes.cpp: namespace test_modes; PitchJackTest.cpp:
namespace pitch_jack_test). The sanitizer stages build the test programs as
unity builds, several files in one: two files' helpers of the same name would
meet there. The fuzzers, the shared test code and the standard library's
debug-mode program are single files and stay out.
Prints each file without its namespace and exits 1 when there is one.

usage: check_test_namespaces.py [tests-folder]
"""
import os
import re
import sys

SKIPPED = {"fuzz", "common", "sanitizers", "data", "doubles"}


def namespace_of(stem):
    name = re.sub(r"(?<=[a-z0-9])([A-Z])", r"_\1", stem)
    name = re.sub(r"(?<=[A-Z])([A-Z][a-z])", r"_\1", name)
    name = re.sub(r"[^A-Za-z0-9_]", "_", name).lower()
    return "t_" + name if name[0].isdigit() else name


def main():
    tests = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "tests")
    faults = []
    checked = 0
    for folder, _, files in os.walk(tests):
        if os.path.relpath(folder, tests).split(os.sep)[0] in SKIPPED:
            continue
        for name in sorted(files):
            if not name.endswith(".cpp"):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            checked += 1
            ns = namespace_of(name[:-4])
            if not re.search(r"^namespace %s \{" % re.escape(ns), text, re.M):
                faults.append(f"{os.path.relpath(path, tests)}: no 'namespace {ns} {{' after its includes")
    for fault in faults:
        print(fault)
    if not faults:
        print(f"{checked} test files, each in its own namespace")
    return 1 if faults or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
