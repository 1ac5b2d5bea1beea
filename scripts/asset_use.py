#!/usr/bin/env python3
"""Lists the game's assets that no run reached.

  asset_use.py USE_FILE [REASONS_FILE]

USE_FILE holds what runs with ZENTRIK_ASSET_USE=USE_FILE appended at their end
("kind index name 0|1" lines, "# run PID" between runs). An asset counts as
reached when any run used it. Printed: per kind, the count reached, then one
line per asset never reached. A REASONS_FILE line "kind index-or-range reason"
(e.g. "sprite 120-130 characters no journey picks") gives the reason printed
beside those assets. Exit status 1 when the file holds no run, or when an
asset no run reached has no reason given.
"""
import collections
import sys


def read_reasons(path):
    reasons = []
    if not path:
        return reasons
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        kind, span, text = line.split(None, 2)
        first, _, last = span.partition("-")
        reasons.append((kind, int(first), int(last or first), text))
    return reasons


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    runs = 0
    assets = {}  # (kind, index) -> name
    reached = set()
    for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
        if line.startswith("# run"):
            runs += 1
            continue
        parts = line.split()
        if len(parts) != 4:
            continue
        kind, index, name, used = parts[0], int(parts[1]), parts[2], parts[3] == "1"
        assets[(kind, index)] = name
        if used:
            reached.add((kind, index))
    if runs == 0:
        print("no run wrote its asset use to", sys.argv[1])
        return 1
    reasons = read_reasons(sys.argv[2] if len(sys.argv) > 2 else "")
    by_kind = collections.defaultdict(list)
    for key in sorted(assets):
        by_kind[key[0]].append(key)
    print("%d runs" % runs)
    unexplained = 0
    for kind in sorted(by_kind):
        keys = by_kind[kind]
        missed = [k for k in keys if k not in reached]
        print("%s: %d of %d reached" % (kind, len(keys) - len(missed), len(keys)))
        for k in missed:
            why = next((r[3] for r in reasons if r[0] == kind and r[1] <= k[1] <= r[2]), "")
            unexplained += not why
            print("  %s %d %s%s" % (kind, k[1], assets[k], "  -- " + why if why else ""))
    if unexplained:
        print("%d assets no run reached have no reason given" % unexplained)
    return 1 if unexplained else 0


if __name__ == "__main__":
    sys.exit(main())
