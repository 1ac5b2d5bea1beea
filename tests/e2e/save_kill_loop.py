#!/usr/bin/env python3
"""Saves of the real program killed at random moments.

Usage: save_kill_loop.py ZENTRIK GAME_DATA KILLS [JOBS] [SEED]

Each child is the shipped `zentrik`, headless, with ZENTRIK_SAVE_LOOP set:
from its first frame it writes the save record again and again, its tickets
one higher each time, and logs "saved T" once each write has finished.
JOBS chains of children (default 2) run side by side, each chain on a save
area of its own, one child after another; each child is killed with SIGKILL a seeded random number of finished writes after its
first one, after a seeded random pause of up to two milliseconds, which
lands the kill at any point of a write. After every kill:
  - save.dat is one JSON object whose tickets are the last the child
    reported or one more (a write finished but not yet reported);
  - the next child, started on it, loads it with the game's own loader
    (its first write holds the loaded tickets plus one) without a line
    about a damaged, moved or refused save;
  - the save area holds save.dat and at most the one temporary file of the
    write just killed: each start removes those of the kills before.
At the end a plain start, with a killed write's temporary file and files of
look-alike names planted beside, leaves save.dat and the look-alikes only.
Prints the number of kills, the writes reported and the time taken.
"""
import json
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time

WRITES_PER_FRAME = 20
PROBLEMS = ("moved aside", "save record:", "Unable to write file", "could not be opened")
LOCK = threading.Lock()
TEMPORARY = re.compile(r"^save\.dat\.[A-Za-z0-9]{6}\.ztmp$")
# The player's own files whose names come close to a temporary file's.
LOOKALIKES = ("save.dat.Ab-dE9.ztmp", "notes.ztmp", "save.dat.AbcdEf", "save.dat.Abc12.ztmp")


def spin(seconds):
    """A pause shorter than the scheduler's sleeps are exact."""
    end = time.perf_counter() + seconds
    while time.perf_counter() < end:
        pass


class Failure(Exception):
    pass


def saved(line):
    m = re.match(r"^saved (\d+)$", line)
    return int(m.group(1)) if m else None


def one_child(zentrik, game, folder, rand, expected_first):
    """Starts a child on the save area and kills it; returns the tickets of
    its first and last reported writes."""
    env = dict(os.environ, ZENTRIK_SAVE_DIR=folder, ZENTRIK_FIXED_CLOCK="1", ZENTRIK_START_STATE="MenuState",
               ZENTRIK_SAVE_LOOP=str(WRITES_PER_FRAME), ZENTRIK_MAX_FRAMES="600")
    child = subprocess.Popen([zentrik, "-headless", "-noaudio", "-game", game], env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT)
    first = last = None
    wanted = rand.randint(0, 3 * WRITES_PER_FRAME)
    pause = rand.uniform(0, 0.002)
    log = []
    killed = False
    # Lines are read as the child writes them (stderr, unbuffered); after
    # the kill, what it wrote before it died.
    for raw in iter(child.stdout.readline, b""):
        line = raw.decode("utf-8", "replace").rstrip("\n")
        log.append(line)
        n = saved(line)
        if n is None:
            continue
        last = n
        if first is None:
            first = n
        if not killed and last - first >= wanted:
            spin(pause)
            child.send_signal(signal.SIGKILL)
            killed = True
    status = child.wait()
    if status != -signal.SIGKILL:
        raise Failure("a child ended (status %d) before its kill:\n%s" % (status, "\n".join(log[-40:])))
    if first != expected_first:
        raise Failure("the child started on a save of %d tickets and first wrote %s" % (expected_first - 1, first))
    problems = [line for line in log if any(p in line for p in PROBLEMS)]
    if problems:
        raise Failure("the child logged save problems:\n" + "\n".join(problems))
    return first, last


def chain(zentrik, game, folder, rand, kills, totals):
    """`kills` children one after another on one save area."""
    with open(os.path.join(folder, "save.dat"), "w") as f:
        f.write('{"version":4,"playedTutorial":true,"tickets":0}')
    expected_first = 1
    for kill in range(kills):
        first, last = one_child(zentrik, game, folder, rand, expected_first)
        with LOCK:
            totals["reported"] += last - first + 1
        try:
            with open(os.path.join(folder, "save.dat")) as f:
                record = json.load(f)
        except (OSError, ValueError) as e:
            raise Failure("kill %d: save.dat is no JSON record (%s)" % (kill, e))
        if not isinstance(record, dict) or not isinstance(record.get("tickets"), (int, float)):
            raise Failure("kill %d: save.dat holds no tickets: %r" % (kill, record))
        tickets = record["tickets"]
        if tickets not in (last, last + 1):
            raise Failure("kill %d: save.dat holds %g tickets; the child last reported %d" % (kill, tickets, last))
        with LOCK:
            totals["beyond"] += tickets == last + 1
            totals["kills"] += 1
        expected_first = int(tickets) + 1
        left = sorted(os.listdir(folder))
        strays = [name for name in left if name != "save.dat" and not TEMPORARY.match(name)]
        if strays or "save.dat" not in left or len(left) > 2:
            raise Failure("kill %d: the save area holds %s" % (kill, left))
    with LOCK:
        totals["temporary"] += len(left) - 1
    for name in LOOKALIKES:
        with open(os.path.join(folder, name), "w") as f:
            f.write("the player's")
    # And one more killed write's file, so the start has one to remove.
    with open(os.path.join(folder, "save.dat.Zz9999.ztmp"), "w") as f:
        f.write('{"version":4,"tic')
    plain_start(zentrik, game, folder)
    left = sorted(os.listdir(folder))
    if left != sorted(("save.dat",) + LOOKALIKES):
        raise Failure("after a plain start the save area holds %s" % left)


def plain_start(zentrik, game, folder):
    """The program started on the save area and run to its fifth frame."""
    env = dict(os.environ, ZENTRIK_SAVE_DIR=folder, ZENTRIK_FIXED_CLOCK="1", ZENTRIK_START_STATE="MenuState",
               ZENTRIK_MAX_FRAMES="5")
    env.pop("ZENTRIK_SAVE_LOOP", None)
    run = subprocess.run([zentrik, "-headless", "-noaudio", "-game", game], env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, timeout=120)
    if run.returncode != 0:
        output = run.stdout.decode("utf-8", "replace")[-4000:]
        raise Failure("a plain start ended with status %d:\n%s" % (run.returncode, output))


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    zentrik, game, kills = sys.argv[1], sys.argv[2], int(sys.argv[3])
    jobs = int(sys.argv[4]) if len(sys.argv) > 4 else 2
    seed = int(sys.argv[5]) if len(sys.argv) > 5 else 122
    started = time.monotonic()
    totals = {"kills": 0, "reported": 0, "beyond": 0, "temporary": 0}
    failures = []

    def run(j, folder):
        try:
            chain(zentrik, game, folder, random.Random(seed * 100 + j), kills // jobs + (j < kills % jobs), totals)
        except Failure as e:
            failures.append("job %d: %s" % (j, e))

    with tempfile.TemporaryDirectory(prefix="zentrik_save_kills-") as top:
        threads = []
        for j in range(jobs):
            folder = os.path.join(top, str(j))
            os.mkdir(folder)
            threads.append(threading.Thread(target=run, args=(j, folder)))
            threads[-1].start()
        for t in threads:
            t.join()
    if failures:
        print("save kill loop: " + "\n".join(failures))
        return 1
    print("save kill loop: %d kills, %d writes reported, %d killed after the rename before the report, "
          "%d temporary files left before the last start, %.1f s"
          % (totals["kills"], totals["reported"], totals["beyond"], totals["temporary"], time.monotonic() - started))
    return 0 if totals["kills"] == kills else 1


if __name__ == "__main__":
    sys.exit(main())
