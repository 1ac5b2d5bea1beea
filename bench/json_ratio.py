#!/usr/bin/env python3
"""Runs bench_json once (json_parse, json_stringify and json-c's tokener on a
10 MB document, and python3's json.loads and json.dumps of the same text in
the same run) and prints each figure with its ratio to python3's.

    bench/json_ratio.py [build-bench/bench/bench_json] [runs]

A ratio below 1 means the runtime took less time than python3."""
import json
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def main(argv):
    if len(argv) > 1 and argv[1] in ("-h", "--help"):
        print(__doc__)
        return 0
    binary = argv[1] if len(argv) > 1 else os.path.join(HERE, "..", "build-bench", "bench", "bench_json")
    runs = int(argv[2]) if len(argv) > 2 else 1
    rows = {}
    for _ in range(runs):
        out = subprocess.run([binary, "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
        for b in json.loads(out)["benchmarks"]:
            name = b["name"].split("/")[0]
            if name == "BM_Python":
                rows.setdefault("python3 json.loads", []).append(b["loads_s"])
                rows.setdefault("python3 json.dumps", []).append(b["dumps_s"])
            else:
                # CPU seconds per iteration, as python3's figures are.
                scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
                rows.setdefault(name, []).append(b["cpu_time"] * scale)
    s = {k: statistics.median(v) for k, v in rows.items()}
    loads, dumps = s["python3 json.loads"], s["python3 json.dumps"]
    print(f"{'CPU seconds, median of ' + str(runs):28} {'seconds':>8}  {'/ python3':>9}")
    for name, ref in (("BM_JsonParse", loads), ("BM_TokenerOnly", loads), ("python3 json.loads", loads),
                      ("BM_JsonStringify", dumps), ("python3 json.dumps", dumps)):
        print(f"{name:28} {s[name]:8.3f}  {s[name] / ref:9.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
