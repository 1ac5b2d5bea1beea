#!/usr/bin/env python3
"""Checks the runtime's layering from its own #include lines.

Usage: layers.py [--check] [--list-up] [ROOT]

An area is a folder of runtime/Files (Code, Run, ...) or a folder of runtime/
itself (Platform, multiplayer, qbal). FLOORS below puts the areas in order,
lowest first; an area may include its own floor and those below it. The
script prints:
  - the include circle: how many files lie in the largest set of sources
    that include each other round a loop (a header and its source counted
    as one unit);
  - the area-to-area include arrows and how many of them run back up (from
    an area to one on a higher floor).
With --check it fails when either count is over its limit in LIMITS or when
an area is missing from FLOORS. --list-up lists the upward arrows, with one
include line for each.
"""
import collections
import os
import re
import sys

# Lowest floor first. The ground floor (Platform, Base, Support) includes
# nothing above it once the layering is done; until then LIMITS holds the
# upward arrows that remain.
FLOORS = [
    ["Platform", "Base", "Support"],
    ["qbal", "Language", "Option", "Buffer"],
    ["Background", "Script", "Path", "TimeLine", "Object", "Motion", "Camera", "Networking", "Layer", "Sound"],
    ["Physics", "Extension", "IO", "Graphics_API", "Files/Platform"],
    ["Sprite", "Graphics", "Shader", "Font", "Tags", "Animation"],
    ["Runner", "Room", "Debug", "Variable", "DebugOverlay", "Instance", "Code", "Sequence", "Particle"],
    ["Run", "Function", "multiplayer"],
]

# Today's counts: a change may lower them, never raise them.
LIMITS = {"circle": 66, "upward": 91}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SEARCH = ["runtime/Files", "runtime", "runtime/Platform", "runtime/Files/Platform"]


def area_of(path):
    parts = path.split("/")
    if parts[1] == "Files":
        if len(parts) == 3:
            return "Files"
        return "Files/Platform" if parts[2] == "Platform" else parts[2]
    return parts[1] if len(parts) > 2 else "runtime"


def read_graph(root):
    files = []
    for folder, _, names in os.walk(os.path.join(root, "runtime")):
        for name in names:
            if name.endswith((".cpp", ".h", ".hpp", ".inc")):
                files.append(os.path.relpath(os.path.join(folder, name), root))
    known = set(files)
    edges = collections.defaultdict(dict)
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for line_no, line in enumerate(text.splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            for base in [os.path.dirname(path)] + SEARCH:
                target = os.path.normpath(os.path.join(base, m.group(1)))
                if target in known:
                    edges[path].setdefault(target, line_no)
                    break
    return files, edges


def largest_circle(files, edges):
    unit = lambda p: os.path.splitext(p)[0]
    graph = collections.defaultdict(set)
    for src, targets in edges.items():
        for dst in targets:
            if unit(src) != unit(dst):
                graph[unit(src)].add(unit(dst))
    # Tarjan's strongly connected components, without recursion.
    index, low, on_stack, stack, best = {}, {}, set(), [], set()
    counter = 0
    for start in sorted(set(map(unit, files))):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph[child]))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = set()
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.add(member)
                    if member == node:
                        break
                if len(component) > len(best):
                    best = component
    return sum(1 for f in files if unit(f) in best) if len(best) > 1 else 0


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("-")]
    if "-h" in argv or "--help" in argv:
        print(__doc__.strip())
        return 0
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    files, edges = read_graph(root)
    floor = {a: i for i, names in enumerate(FLOORS) for a in names}
    areas = sorted(set(map(area_of, files)))
    missing = [a for a in areas if a not in floor]
    arrows = {}
    for src, targets in sorted(edges.items()):
        for dst, line_no in sorted(targets.items()):
            a, b = area_of(src), area_of(dst)
            if a != b:
                arrows.setdefault((a, b), "%s:%d includes %s" % (src, line_no, dst))
    upward = sorted(k for k in arrows if k[0] in floor and k[1] in floor and floor[k[1]] > floor[k[0]])
    circle = largest_circle(files, edges)
    print("runtime: %d files in %d areas; include circle %d files (limit %d); "
          "%d area arrows, %d running back up (limit %d)"
          % (len(files), len(areas), circle, LIMITS["circle"], len(arrows), len(upward), LIMITS["upward"]))
    if "--list-up" in argv:
        for key in upward:
            print("  up: %s -> %s  (%s)" % (key[0], key[1], arrows[key]))
    if "--check" not in argv:
        return 0
    failed = False
    if missing:
        print("areas missing from FLOORS: " + ", ".join(missing))
        failed = True
    if circle > LIMITS["circle"]:
        print("the include circle grew: %d files, limit %d" % (circle, LIMITS["circle"]))
        failed = True
    if len(upward) > LIMITS["upward"]:
        print("more arrows run back up: %d, limit %d (--list-up lists them)" % (len(upward), LIMITS["upward"]))
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
