#!/usr/bin/env python3
"""The game restarted many times in one process: under -debug the console's
"tickets 1" saves and calls game_restart, typed RESTARTS times from the
menu. A run of 2 restarts and a run of RESTARTS restarts, each to its last
frame; the long one logs no "GPU state stack has run out of space" line and
its peak memory (the child's maximum resident set) lies at most BOUND_MB
above the short one's: a restart gives back what the game before it made.
Usage: restart_run.py ZENTRIK ZENTRIK_INPUT GAME_DIR"""
import os
import subprocess
import sys
import tempfile

RESTARTS = 34
BOUND_MB = 64
# Frames: the console opens on the backquote, takes the command a key a
# frame, and the restarted game's menu takes the next backquote 15 frames on.
FIRST = 60
TURN = 5 + len("tickets 1") + 15


def script():
    lines, frame = [], FIRST
    for _ in range(RESTARTS):
        lines.append("%d press backquote" % frame)
        frame += 5
        for ch in "tickets 1":
            lines.append("%d %s" % (frame, "press space" if ch == " " else "type " + ch))
            frame += 1
        lines.append("%d press enter" % frame)
        frame += 15
    lines.append("%d end" % frame)
    return "\n".join(lines) + "\n", frame


def run(zentrik, game_dir, playback, frames, folder, name):
    env = dict(os.environ, ZENTRIK_FIXED_CLOCK="1", ZENTRIK_UNPACED="1", ZENTRIK_START_STATE="MenuState",
               ZENTRIK_SAVE_DIR=os.path.join(folder, name + "-save"), ZENTRIK_MAX_FRAMES=str(frames))
    log = os.path.join(folder, name + ".log")
    with open(log, "w") as out:
        proc = subprocess.Popen([zentrik, "-headless", "-noaudio", "-debug", "-playback", playback, "-game", "game.ios"],
                                cwd=game_dir, stdout=out, stderr=subprocess.STDOUT, env=env)
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(status)
    with open(log, errors="replace") as f:
        text = f.read()
    # Every game start saves the render defaults: the first start and each restart.
    restarts = text.count("Done RenderStateManager") - 1
    return proc.returncode, restarts, usage.ru_maxrss // 1024, text


def fail(why, text=""):
    print("restart run:", why)
    if text:
        print(text[-3000:])
    sys.exit(1)


def main():
    zentrik, input_tool, game_dir = (os.path.abspath(a) for a in sys.argv[1:4])
    with tempfile.TemporaryDirectory(prefix="zentrik-restarts-") as folder:
        check(zentrik, input_tool, game_dir, folder)


def check(zentrik, input_tool, game_dir, folder):
    source, frames = script()
    with open(os.path.join(folder, "restarts.txt"), "w") as f:
        f.write(source)
    playback = os.path.join(folder, "restarts.rec")
    if subprocess.call([input_tool, "-o", playback, os.path.join(folder, "restarts.txt")],
                       stdout=subprocess.DEVNULL) != 0:
        fail("the input tool failed")
    short = run(zentrik, game_dir, playback, FIRST + 2 * TURN + 20, folder, "short")
    many = run(zentrik, game_dir, playback, frames + 20, folder, "long")
    problems = []
    for name, (code, restarts, peak, text), wanted in (("short", short, 2), ("long", many, RESTARTS)):
        if code != 0:
            fail("the %s run ended with %d" % (name, code), text)
        if restarts < wanted:
            fail("the %s run restarted %d times, not %d" % (name, restarts, wanted), text)
        if "GPU state stack has run out of space" in text:
            problems.append("the %s run ran out of GPU state stack" % name)
    growth = many[2] - short[2]
    print("restart run: %d restarts peak %d MB, %d restarts peak %d MB" % (short[1], short[2], many[1], many[2]))
    if growth > BOUND_MB:
        problems.append("%d more restarts took the peak %d MB higher (bound %d MB)" %
                        (many[1] - short[1], growth, BOUND_MB))
    if problems:
        fail("; ".join(problems))

if __name__ == "__main__":
    main()
