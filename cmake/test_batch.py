#!/usr/bin/env python3
"""Writes one translation unit that compiles several test sources together.

Usage: test_batch.py OUT SOURCE...

Parsing the runtime's headers is most of a test file's compile time, so the
test build compiles its sources in batches. Each source's own includes come
first, at file scope; then the source itself is included inside a namespace
of its own, so the file-local helpers of two sources (same names, other
meanings) stay apart. The includes inside it are then already seen and add
nothing. OUT is rewritten only when its text changes.
"""
import os
import re
import sys

INCLUDE = re.compile(r'\s*#\s*include\s*([<"])([^>"]+)[>"]')


def batch_text(out, sources):
    # Paths relative to OUT's folder: a checkout elsewhere writes the same
    # text, so the compiler cache serves its batches too.
    here = os.path.dirname(os.path.abspath(out))
    lines = ["// Written by cmake/test_batch.py: test sources compiled as one unit."]
    for i, source in enumerate(sources):
        folder = os.path.dirname(source)
        with open(source, encoding="utf-8") as f:
            for line in f:
                m = INCLUDE.match(line)
                if not m:
                    continue
                local = os.path.join(folder, m.group(2))
                if m.group(1) == '"' and os.path.exists(local):
                    lines.append('#include "%s"' % os.path.relpath(local, here))
                else:
                    lines.append(line.strip())
        lines.append('namespace zentrik_batch_%d {\n#include "%s"\n}  // namespace zentrik_batch_%d'
                     % (i, os.path.relpath(source, here), i))
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) < 3 or argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(argv) > 1 and argv[1] in ("-h", "--help") else 2
    out, sources = argv[1], argv[2:]
    text = batch_text(out, sources)
    try:
        with open(out, encoding="utf-8") as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
