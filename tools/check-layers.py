#!/usr/bin/env python3
"""Checks the include rules of the source tree (client/README.md states them):

- a header under client/ includes no SDL, curl, SQLite or nlohmann/json header;
- nothing under engine/ includes from client/ or server/;
- a client folder includes only from folders of a lower layer, or from folders of its own layer
  as long as no two folders include each other (directly or round a loop).

Prints one line per broken rule and exits 1, or prints a summary and exits 0.
"""
import argparse
import os
import re
import sys

# The client's layers, bottom first. A folder of screens/ is its own folder ("screens/login").
LAYERS = [
    ("base", ["localization", "foundation", "analytics"]),
    ("framework", ["ui"]),
    ("services", ["player", "economy", "game", "profile"]),
    ("screens", ["screens/*"]),
    ("entry", ["main", "app"]),
]

THIRD_PARTY_IN_HEADERS = re.compile(r'^\s*#\s*include\s*[<"](SDL[^>"]*|curl/[^>"]*|sqlite3\.h|nlohmann/[^>"]*)[>"]')
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE = (".h", ".hpp", ".cpp", ".cc")


def client_folder(path):
    """'client/screens/login/X.h' -> 'screens/login'; 'client/ui/anim/Y.h' -> 'ui'."""
    parts = path.split("/")
    if len(parts) < 3 or parts[0] != "client":
        return None
    if parts[1] == "screens":
        return "screens/" + parts[2] if len(parts) > 3 else None
    return parts[1]


def layer_of(folder):
    for rank, (name, folders) in enumerate(LAYERS):
        for f in folders:
            if f == folder or (f.endswith("/*") and folder.startswith(f[:-1])):
                return rank, name
    return None, None


def find_cycle(graph):
    """One loop of folders that include each other, or None."""
    state = {}
    stack = []

    def visit(n):
        state[n] = 1
        stack.append(n)
        for m in sorted(graph.get(n, ())):
            if state.get(m) == 1:
                return stack[stack.index(m):] + [m]
            if m not in state:
                found = visit(m)
                if found:
                    return found
        stack.pop()
        state[n] = 2
        return None

    for n in sorted(graph):
        if n not in state:
            found = visit(n)
            if found:
                return found
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", help="the source tree")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    problems = []
    graph = {}
    edges = {}
    files = 0
    for top in ("client", "engine"):
        for dirpath, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if not name.endswith(SOURCE):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                files += 1
                with open(full, encoding="utf-8", errors="replace") as f:
                    lines = f.read().splitlines()
                here = client_folder(rel)
                if here is not None and layer_of(here)[0] is None:
                    problems.append(f"{rel}: client/{here} belongs to no layer (add it to tools/check-layers.py and client/README.md)")
                for number, line in enumerate(lines, 1):
                    where = f"{rel}:{number}"
                    if top == "client" and name.endswith((".h", ".hpp")) and THIRD_PARTY_IN_HEADERS.match(line):
                        problems.append(f"{where}: a client header includes a third-party header: {line.strip()}")
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    if top == "engine":
                        if target.startswith(("client/", "server/")):
                            problems.append(f"{where}: the engine includes from the game: {target}")
                        continue
                    there = client_folder(target)
                    if here is None or there is None or there == here:
                        continue
                    mine, my_layer = layer_of(here)
                    theirs, their_layer = layer_of(there)
                    if mine is None or theirs is None:
                        continue
                    if theirs > mine:
                        problems.append(f"{where}: client/{here} ({my_layer}) includes upwards from client/{there} ({their_layer}): {target}")
                    elif theirs == mine:
                        graph.setdefault(here, set()).add(there)
                        edges.setdefault((here, there), where)
    cycle = find_cycle(graph)
    if cycle:
        steps = [f"client/{a} -> client/{b} ({edges[(a, b)]})" for a, b in zip(cycle, cycle[1:])]
        problems.append("client folders include each other: " + "; ".join(steps))
    for p in problems:
        print(p)
    if problems:
        print(f"check-layers: {len(problems)} broken include rule(s)")
        return 1
    print(f"check-layers: {files} files follow the include rules")
    return 0


if __name__ == "__main__":
    sys.exit(main())
