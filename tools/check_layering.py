#!/usr/bin/env python3
"""Checks the direction of every #include "..." under src/.

Layers, lowest first: core (src/<folder>/*), devices (src/<folder>/device/),
ui (src/<folder>/ui/) and app (src/app/ui/, src/main.cpp). An include may
go sideways or down, never up: core includes no devices, ui or app file
(src/app/*.h outside ui/ counts as app too), devices include no ui or app
file. Between the folders below the widgets (src/midi, src/midi/device, ...:
every folder but src/app and the ui/ folders) the includes form no circle.
Prints each fault and exits 1 when there is one.

usage: check_layering.py [src-folder]
"""
import os
import re
import sys

INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def layer(rel):
    parts = rel.split("/")
    folders = parts[:-1]
    if not folders or folders[0] == "app":  # main.cpp, and the application
        return "app"
    if "ui" in folders[1:]:
        return "ui"
    if "device" in folders[1:]:
        return "devices"
    return "core"


UP = {"core": {"devices", "ui", "app"}, "devices": {"ui", "app"}, "ui": set(), "app": set()}


def main():
    src = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "src")
    faults = []
    edges = {}
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src)
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or not os.path.exists(os.path.join(src, m.group(1))):
                        continue  # a system or generated header
                    target = m.group(1)
                    if layer(target) in UP[layer(rel)]:
                        faults.append(f"{rel}:{number}: {layer(rel)} includes {layer(target)} "
                                      f"file {target}")
                    a, b = os.path.dirname(rel), os.path.dirname(target)
                    if a != b:
                        edges.setdefault(a or "src", {}).setdefault(b or "src", f"{rel}:{number}")
    # A circle: a folder that reaches itself again through the includes.
    seen_circles = set()
    for start in sorted(edges):
        stack = [(start, [start])]
        while stack:
            node, path = stack.pop()
            for nxt in sorted(edges.get(node, {})):
                if nxt == start:
                    circle = path + [start]
                    key = frozenset(circle)
                    if key not in seen_circles:
                        seen_circles.add(key)
                        steps = [f"{x} -> {y} ({edges[x][y]})" for x, y in zip(circle, circle[1:])]
                        faults.append("circle: " + "; ".join(steps))
                elif nxt not in path and nxt > start:
                    stack.append((nxt, path + [nxt]))
    for fault in faults:
        print(fault)
    if not faults:
        print(f"{sum(len(v) for v in edges.values())} folder-to-folder include edges, "
              "all downward or sideways, no circle")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
