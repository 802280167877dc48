#!/usr/bin/env python3
"""Prints what each named test said when it failed, from a ctest LastTest.log:
its assertions' failures (or, with none, the end of its output)."""
import re
import sys

MAX_LINES = 30


def sections(text):
    out = {}
    for m in re.finditer(r"^\d+/\d+ Test: (\S+)\n.*?^Output:\n-+\n(.*?)^<end of output>\n(.*?)(?=^\d+/\d+ Testing: |\Z)",
                         text, re.S | re.M):
        name, body, tail = m.group(1), m.group(2), m.group(3)
        verdict = re.search(r"^Test (Failed|Passed)\.?$|^\*\*\*(.*)$", tail, re.M)
        out[name] = (body.splitlines(), verdict.group(0) if verdict else "")
    return out


def failure_lines(lines):
    picked = []
    for i, line in enumerate(lines):
        if line.endswith(": Failure"):
            picked.extend(lines[i:i + 6])
    if not picked:
        picked = lines[-15:]
    return picked[:MAX_LINES]


def main():
    log, names = sys.argv[1], sys.argv[2:]
    try:
        text = open(log, encoding="utf-8", errors="replace").read()
    except OSError as e:
        print(f"  (no log to read: {e})")
        return
    found = sections(text)
    for name in names:
        print(f"- {name}")
        if name not in found:
            print("    (its output is not in the log)")
            continue
        lines, verdict = found[name]
        for line in failure_lines(lines):
            print(f"    {line}")
        if verdict:
            print(f"    [{verdict}]")


if __name__ == "__main__":
    main()
