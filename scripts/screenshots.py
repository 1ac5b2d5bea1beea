#!/usr/bin/env python3
"""The game's screens captured as a player sees them, and kept as contact
sheets: the menus, customisation, settings and the services' screens, each
walked by an input playback from the main menu in two forms: the desktop
form in a 1706 x 960 window under a virtual X server (xvfb-run), and the
phone form headless. Frames are the game's own captures (ZENTRIK_CAPTURE_DIR)
under the fixed clock, so every run shows the same frames.

Usage: screenshots.py ZENTRIK ZENTRIK_INPUT OUT [WALK...]

Writes OUT/<form>/<walk>/ (the captures, the playback script and the log)
and OUT/<form>-<walk>.png, the contact sheet; prints one line per sheet.
"""
import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import contact_sheet  # noqa: E402

RECORD = '{"version":4,"playedTutorial":true,"unlockedModes":7,"tickets":120}'
# A saved game of the local game service cut short: the cloud error mark.
CUT_CLOUD_COPY = ("gamecenter/saves/7361766567616d65.json",
                  '{"name":"savegame","data":"{\\"version\\":4,\\"tick"}')
# A best score the local game service keeps from an earlier round.
KEPT_SCORE = ("gamecenter/leaderboards.json",
              '{"grp.vudirivud_all_time_highscore":[{"score":42,"context":0,"date":1773478800}]}')

# Each walk: its frames, its input (BACK is Escape on the desktop, Backspace
# on the phone; MARK X Y the cloud error mark's place), its captures with
# their captions, and the files put in the save area first. The main menu
# lists PLAY, CUSTOMIZE, the service entry, STATS, SETTINGS, CREDITS (and
# QUIT on the desktop); the game service's view it opens stays until BACK
# (or Space or Enter) closes it.
WALKS = {
    "menus": (700, """
20 press space
55 press right
80 press right
105 press BACK
150 press down
155 press down
160 press down
165 press space
210 press BACK
250 press down
255 press down
260 press space
400 press BACK
440 press up
445 press up
450 press up
455 press up
460 press up
470 press space
500 press space
600 press BACK
640 press space
""", [(15, "main menu"), (50, "mode classic"), (75, "mode phantom"), (100, "mode barrage"),
      (200, "stats"), (300, "credits"), (390, "credits later"), (590, "round"), (630, "pause"),
      (690, "resumed")], []),
    "customisation": (560, """
20 press down
30 press space
80 press right
110 press right
140 press right
170 press right
200 press right
230 press right
260 press left
262 press left
264 press left
266 press left
268 press left
300 press space
350 press right
420 press left
450 press space
""", [(75, "new character"), (105, "character"), (135, "new saw blade"), (165, "saw blade"),
      (195, "new background"), (225, "background"), (255, "last page"), (340, "character list"),
      (375, "list turned"), (445, "list back"), (500, "chosen"), (550, "chosen later")], []),
    # The settings list differs: the desktop's is AUDIO, GAMEPLAY,
    # BACKGROUND, LANGUAGE, BACK; the phone's has CONTROLS, MODE, CLOUD SAVE
    # and FEEDBACK among them.
    "settings": {
        "desktop": (660, """
20 press down
23 press down
26 press down
29 press down
32 press space
80 press space
130 press down
140 press down
160 press BACK
200 press down
210 press space
260 press space
310 press BACK
350 press down
360 press space
410 press BACK
450 press BACK
490 press down
500 press space
530 press down
540 press space
590 press BACK
""", [(75, "settings"), (125, "audio"), (150, "audio back"), (250, "gameplay"), (300, "camera"),
      (400, "score display"), (480, "settings again"), (520, "background changed"), (580, "language changed"),
      (640, "menu translated")], []),
        "phone": (760, """
20 press down
23 press down
26 press down
29 press down
32 press space
80 press space
130 press down
140 press down
160 press BACK
200 press down
210 press space
260 press space
310 press BACK
350 press down
360 press space
410 press BACK
450 press BACK
490 press down
500 press space
550 press BACK
590 press down
600 press down
610 press space
620 press down
630 press down
640 press space
690 press BACK
""", [(75, "settings"), (125, "audio"), (150, "audio back"), (250, "gameplay"), (300, "camera"),
      (400, "score display"), (480, "settings again"), (540, "controls"), (620, "background changed"),
      (680, "language changed"), (740, "menu translated")], []),
    },
    "services": (860, """
40 tap MARK
100 tap CENTRE
104 tap CENTRE
150 press down
155 press down
160 press space
205 press BACK
220 press up
225 press up
260 press space
290 press space
700 press down
710 press space
760 press space
800 press BACK
""", [(38, "cloud error mark"), (90, "cloud error panel"), (140, "panel closed"), (200, "service entry"),
      (640, "round over"), (690, "game over"), (720, "leaderboards"), (780, "leaderboard"),
      (850, "after the board")], [CUT_CLOUD_COPY, KEPT_SCORE]),
}

FORMS = {
    # The desktop form in a window: a 1706 x 960 window needs a larger screen.
    "desktop": {"back": "escape", "mark": "45 45", "centre": "853 480", "size": (1706, 960), "window": True},
    "phone": {"back": "backspace", "mark": "30 30", "centre": "270 600", "size": (540, 960), "window": False},
}


def walk_of(walk, form):
    """(frames, keys, captures, files put) of the walk in the form."""
    w = WALKS[walk]
    return w[form] if isinstance(w, dict) else w


def script_for(walk, form):
    frames, keys, captures, _ = walk_of(walk, form)
    f = FORMS[form]
    text = keys.replace("BACK", f["back"]).replace("MARK", f["mark"]).replace("CENTRE", f["centre"])
    return text.strip() + "\n%d end\n" % frames


def run(zentrik, tool, out, walk, form):
    frames, _, captures, puts = walk_of(walk, form)
    f = FORMS[form]
    folder = os.path.join(out, form, walk)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with tempfile.TemporaryDirectory(prefix="zentrik_screens-") as save:
        with open(os.path.join(save, "save.dat"), "w") as s:
            s.write(RECORD)
        for name, text in puts:
            os.makedirs(os.path.dirname(os.path.join(save, name)), exist_ok=True)
            with open(os.path.join(save, name), "w") as s:
                s.write(text + "\n")
        script = os.path.join(folder, "input.txt")
        with open(script, "w") as s:
            s.write(script_for(walk, form))
        rec = os.path.join(folder, "input.rec")
        subprocess.run([tool, script, "-o", rec], check=True, stdout=subprocess.DEVNULL)
        env = dict(os.environ, ZENTRIK_SAVE_DIR=save, ZENTRIK_FIXED_CLOCK="1", ZENTRIK_START_STATE="MenuState",
                   ZENTRIK_BUS_LOG="1", ZENTRIK_DATE="2026-03-14T10:00:00", ZENTRIK_CAPTURE_DIR=folder,
                   ZENTRIK_CAPTURE_FRAMES=",".join(str(c[0]) for c in captures), ZENTRIK_MAX_FRAMES=str(frames),
                   ZENTRIK_TARGET=form, SDL_AUDIODRIVER="dummy")
        command = [zentrik, "-noaudio", "-playback", rec]
        if f["window"]:
            command = ["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24"] + command
        else:
            command.insert(1, "-headless")
        with open(os.path.join(folder, "log"), "w") as log:
            status = subprocess.run(["timeout", "-k", "5", "600"] + command, env=env, stdout=log,
                                    stderr=subprocess.STDOUT).returncode
    problems = []
    if status != 0:
        problems.append("the run ended with status %d" % status)
    with open(os.path.join(folder, "log"), errors="replace") as log:
        text = log.read()
    if f["window"] and "running headless" in text:
        problems.append("no window was opened")
    tiles = []
    for frame, caption in captures:
        path = os.path.join(folder, "frame_%06d.png" % frame)
        tiles.append((path, "%d %s" % (frame, caption)))
        try:
            w, h, _ = contact_sheet.read_rgb(path)
            if (w, h) != f["size"]:
                problems.append("frame %d is %dx%d" % (frame, w, h))
        except (OSError, ValueError):
            problems.append("frame %d was not captured" % frame)
    sheet = os.path.join(out, "%s-%s.png" % (form, walk))
    if f["window"]:
        contact_sheet.make_sheet(sheet, tiles, columns=3, tile_width=426)
    else:
        contact_sheet.make_sheet(sheet, tiles, columns=6, tile_width=216)
    return sheet, problems


def main(argv):
    if len(argv) < 4 or argv[1] in ("-h", "--help"):
        print(__doc__)
        return 0 if len(argv) > 1 else 2
    zentrik, tool, out = argv[1], argv[2], argv[3]
    walks = argv[4:] or list(WALKS)
    os.makedirs(out, exist_ok=True)
    jobs = [(walk, form) for form in FORMS for walk in walks]
    with ThreadPoolExecutor(max_workers=max(1, min(4, (os.cpu_count() or 2) // 2))) as pool:
        results = list(pool.map(lambda job: run(zentrik, tool, out, *job), jobs))
    failed = 0
    for (walk, form), (sheet, problems) in zip(jobs, results):
        print("%s%s" % (sheet, ": " + "; ".join(problems) if problems else ""))
        failed += bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
