#!/usr/bin/env python3
"""Checks the includes of the program's own files: no include runs up a
layer (core/ below cli/ and platform/, platform/ and web/ below ui/; web/ on
Qt alone), and no files include each other, round a circle, in the whole
tree or inside a layer. A header and its .cpp count as one unit.
Prints each fault; exits 1 when there is any.

Usage: scripts/check-includes.py [ROOT]"""

import os
import re
import sys

# What each layer may include besides itself.
ALLOWED = {
    "core": set(),
    "cli": {"core"},
    "platform": {"core"},
    "web": set(),
    "ui": {"web", "platform", "core"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def unit(path):
    return os.path.splitext(path)[0]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    graph = {}
    faults = []
    for layer in ALLOWED:
        for folder, _, names in os.walk(os.path.join(root, layer)):
            for name in names:
                if not name.endswith((".h", ".cpp", ".inc")):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                text = open(os.path.join(root, path), encoding="utf-8").read()
                for included in INCLUDE.findall(text):
                    # Includes are written from the root or beside the file.
                    target = included if "/" in included else os.path.join(os.path.dirname(path), included)
                    if not os.path.exists(os.path.join(root, target)):
                        continue  # made while building (cp932 tables, moc)
                    top = target.split(os.sep)[0]
                    if top != layer and top not in ALLOWED[layer]:
                        faults.append(f"{path} includes {target}: up or across a layer")
                    if unit(target) != unit(path):
                        graph.setdefault(unit(path), set()).add(unit(target))
    # Circles: the strongly connected units of more than one (Tarjan).
    index, low, stack, on, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on.add(node)
        for after in graph.get(node, ()):
            if after not in index:
                visit(after)
                low[node] = min(low[node], low[after])
            elif after in on:
                low[node] = min(low[node], index[after])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for node in list(graph):
        if node not in index:
            visit(node)
    for component in found:
        faults.append("include circle: " + " <-> ".join(component))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
