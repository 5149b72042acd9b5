#!/usr/bin/env python3
"""Checks the include graph of src/ against the layers of the libraries.

Every source folder is one library. A file may include its own folder and the folders of lower
layers; within one layer the folders may use each other as long as no cycle forms. Qt headers
appear only in the window libraries and the card's volume service. Prints the folder graph and
exits non-zero on a finding.
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")

# Lower numbers lie lower; a folder not listed here is a finding of its own.
LAYERS = {
    "platform": 0,
    "platform/card_volume": 1,
    "settings": 1,
    "texts": 1,
    "recordings": 2,
    "export": 2,
    "recorder_config": 2,
    "layout_codec": 2,
    "manager/jobs": 3,
    "manager/records": 3,
    "manager/layout": 3,
    "manager/ui": 4,
    "cfgtool/window": 4,
    "manager": 5,
}
QT_ALLOWED = {"manager/ui", "cfgtool/window", "manager", "platform/card_volume"}

LOCAL_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s+<(Q[A-Za-z]+|Qt[A-Za-z]*/[^>]+)>")


def folder_of(path):
    """The library folder of a path relative to src/: the longest LAYERS key that holds it."""
    parts = os.path.dirname(path).split("/")
    for n in range(len(parts), 0, -1):
        key = "/".join(parts[:n])
        if key in LAYERS:
            return key
    return os.path.dirname(path)


def main():
    findings = []
    edges = {}
    for dirpath, _, files in os.walk(ROOT):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            rel = os.path.relpath(os.path.join(dirpath, name), ROOT)
            here = folder_of(rel)
            if here not in LAYERS:
                findings.append(f"{rel}: folder {here} has no layer")
                continue
            with open(os.path.join(dirpath, name), encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    if SYSTEM_INCLUDE.match(line) and here not in QT_ALLOWED:
                        findings.append(f"{rel}:{number}: Qt header below the windows")
                    m = LOCAL_INCLUDE.match(line)
                    if not m or not os.path.exists(os.path.join(ROOT, m.group(1))):
                        continue
                    there = folder_of(m.group(1))
                    if there == here:
                        continue
                    edges.setdefault(here, set()).add(there)
                    if LAYERS.get(there, 99) > LAYERS[here]:
                        findings.append(f"{rel}:{number}: {here} includes {there} of a higher layer")

    # Depth-first search for a cycle among the folders.
    state = {}

    def visit(node, trail):
        state[node] = 1
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == 1:
                findings.append("cycle: " + " -> ".join(trail[trail.index(nxt):] + [nxt]))
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = 2

    for node in sorted(edges):
        if node not in state:
            visit(node, [node])

    for node in sorted(edges, key=lambda n: (-LAYERS.get(n, 99), n)):
        print(f"{node} -> {', '.join(sorted(edges[node]))}")
    for finding in findings:
        print(finding)
    print(f"layers: {len(findings)} findings")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
