#!/usr/bin/env python3
"""Soak: every level of a range played by the headless host with mixed input.

Each level runs in its own host process (--level N) under the sanitizer
build, with a script drawn from a seeded random generator, so a finding is
replayed exactly by the same level and seed (the failing script is kept).
The input mixes drags on the board, taps anywhere, the back key, the pause
button, trips to the background and back with the clock moved on, answers
of the reward video, idle waits long enough for the hint, and uses of the
in-level tools (each level plays with its own store written by
tools/make_demo_store.py: the tools unlocked and owned). Some levels start
with level-start boosters (--boosters). The host checks the board's rules
(--check-invariants) and logs every one it finds broken.

Every duel of the pack (the levels whose catalogue record has mode 2, read
from the pack's target.xml) is played without restarts until one side
reaches its goal; a duel still running when its events run out is a
finding, with its counts. The longest duel is reported.

With --short every level runs once for a short play instead (its opening
and about five moves, or its end), with the same checks.

Reported: crashes (a signal or an exit code other than 0), sanitizer
reports, hangs (no end within the timeout), broken invariants, duels that
did not end, and error lines of the log that the allow-list below does not
explain. Exits 1 on any finding, 2 on bad arguments.

    tools/soak.py 1-600 -j 6
    tools/soak.py 1,13,335 --seed 7 --host build/desktop/pralinor
    tools/soak.py 1-40,50-600/10
    tools/soak.py 1-600 --short          (every level once, briefly)
"""
import argparse
import concurrent.futures
import os
import plistlib
import random
import re
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

CLOCK = "2026-01-01 10:00:00"

# Design points (720 x 1280): the board's cells are 78 points apart, their
# centres on this lattice of half cells (a board with an even number of
# columns or rows sits half a cell over); the pause button after the opening
# step.
CELL = 78
CELL_X0, CELL_Y0 = 48, 84
HALF_COLS, HALF_ROWS = 17, 27
PAUSE = (665, 132)
# Half the pause button's size and a swap's drag: a drag starting closer may
# press it.
PAUSE_REACH = 2 * CELL
# The tool buttons under the board (hammer, cross, colour ball).
TOOL_BUTTONS = [(90, 178), (270, 178), (450, 178)]
# The idle hint shows after this long without a move.
HINT_WAIT = 6.0
# A duel gets this many times the events of another level to reach its goal.
DUEL_EVENTS = 8
# The level-start boosts a run may start with, and how often one does.
BOOSTERS = ["0", "1", "2", "free", "video"]
BOOSTER_SHARE = 0.3
# Drags of a short play (--short): enough for about five moves.
SHORT_DRAGS = 80

# Lines of the log that say something went wrong.
ERROR_LINE = re.compile(
    r"error|cannot|could not|couldn't|failed|unusable|missing|invalid|corrupt|unknown|"
    r"out of range|overflow|not found|no such|bad ", re.IGNORECASE)

# Error lines that are expected, each with why. A line matching one of these
# is not a finding.
ALLOWED: list[tuple[re.Pattern[str], str]] = [
    # (pattern, why the line is expected)
]

INVARIANT = re.compile(r"invariant broken: .*")
DUEL_COUNTS = re.compile(r"-+ (\d+) : (\d+) -+")

SANITIZER = re.compile(
    r"ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|UndefinedBehaviorSanitizer|"
    r"AddressSanitizer:DEADLYSIGNAL")


def parse_levels(text):
    levels = []
    for part in text.split(","):
        part = part.strip()
        m = re.fullmatch(r"(\d+)(?:-(\d+)(?:/(\d+))?)?", part)
        if not m:
            raise ValueError("bad level range '%s'" % part)
        lo = int(m.group(1))
        hi = int(m.group(2) or lo)
        step = int(m.group(3) or 1)
        if not (1 <= lo <= hi <= 600) or step < 1:
            raise ValueError("levels are 1 to 600, got '%s'" % part)
        levels.extend(range(lo, hi + 1, step))
    return sorted(set(levels))


def cell_point(rng, clear_of_pause=False):
    """A cell centre or cell edge of the widest board. With clear_of_pause, a
    point whose drag can not start on the pause button (a duel's script must
    not open the menu and quit through it)."""
    while True:
        x = CELL_X0 + CELL // 2 * rng.randrange(HALF_COLS)
        y = CELL_Y0 + CELL // 2 * rng.randrange(HALF_ROWS)
        if not clear_of_pause or abs(x - PAUSE[0]) > PAUSE_REACH or abs(y - PAUSE[1]) > PAUSE_REACH:
            return x, y


def duel_levels(assets):
    """The levels of the pack whose catalogue record is a duel (mode 2)."""
    try:
        with open(os.path.join(assets, "target.xml"), "rb") as f:
            records = plistlib.load(f)
    except (OSError, plistlib.InvalidFileException, ValueError) as e:
        print("soak: cannot read the catalogue of %s (%s): no duels known" % (assets, e))
        return set()
    duels = set()
    for key, record in records.items():
        if isinstance(record, dict) and str(record.get("mode", "")).strip() == "2" and key.isdigit():
            duels.add(int(key))
    return duels


def boosters_for(level, seed):
    """The level-start boosts of the level's run (empty for most runs)."""
    rng = random.Random("boosters:%d:%d" % (seed, level))
    if rng.random() >= BOOSTER_SHARE:
        return []
    return sorted(rng.sample(BOOSTERS, rng.randint(1, 3)))


def script_for(level, seed, events, restart=250, duel=False):
    """The level's script: the same for the same level, seed and length.
    After about `restart` events (half to one and a half times as many) the
    level starts again (`level N`), whether it is still running, was left by
    the quit button, or has ended. A duel's script stays on the board: no
    taps anywhere, no pause menu and no back key, which could leave it."""
    rng = random.Random("%d:%d" % (seed, level))
    lines = ["# soak level %d seed %d" % (level, seed), "at %.2f" % rng.uniform(8.6, 9.6)]
    kinds = ["drag"] * 60 + ["away"] * 4 + ["video"] * 4 + ["wait"] * 10 + ["idle"] * 2 + ["tool"] * 3
    if not duel:
        kinds += ["tap"] * 12 + ["pause"] * 6 + ["back"] * 4
    next_start = rng.randint(restart // 2, restart * 3 // 2) if restart else None
    for n in range(events):
        if next_start is not None and n == next_start:
            next_start += rng.randint(max(1, restart // 2), restart * 3 // 2)
            lines.append("level %d" % level)
            lines.append("wait %.2f" % rng.uniform(3.6, 4.6))  # the cover, then the opening step
        kind = rng.choice(kinds)
        if kind == "drag":
            x, y = cell_point(rng, duel)
            dx, dy = rng.choice([(CELL, 0), (-CELL, 0), (0, CELL), (0, -CELL)])
            if rng.random() < 0.1:  # a nudge at the edge of a swap
                scale = rng.choice([4, 5, 6]) / CELL
                dx, dy = dx * scale, dy * scale
            lines.append("drag %d %d %g %g %d" % (x, y, x + dx, y + dy, rng.randint(1, 6)))
        elif kind == "tap":
            lines.append("tap %d %d" % (rng.randrange(720), rng.randrange(1280)))
        elif kind == "pause":
            lines.append("tap %d %d" % PAUSE)
            lines.append("wait %.2f" % rng.choice([0.0, 0.1, 0.3, 0.5, 0.6, 0.8]))
            if rng.random() < 0.7:  # closed on the board, played at once
                x, y = cell_point(rng)
                lines.append("tap %d %d" % (x, y))
                x, y = cell_point(rng)
                lines.append("drag %d %d %d %d 1" % (x, y, x + CELL, y))
        elif kind == "back":
            lines.append("back")
        elif kind == "away":
            lines.append("background")
            lines.append("wait %.2f" % rng.uniform(0, 1))
            lines.append("clock +%d" % rng.choice([5, 60, 1800, 3 * 3600, 26 * 3600]))
            lines.append("foreground")
        elif kind == "video":
            lines.append("video %d" % rng.choice([0, 1, 2]))
        elif kind == "idle":  # long enough for the hint to wobble a move
            lines.append("wait %.2f" % rng.uniform(HINT_WAIT + 0.5, 2 * HINT_WAIT + 1))
        elif kind == "tool":  # a tool aimed from its button, then used on a cell
            lines.append("tap %d %d" % rng.choice(TOOL_BUTTONS))
            lines.append("wait %.2f" % rng.uniform(0.1, 0.4))
            x, y = cell_point(rng, duel)
            lines.append("tap %d %d" % (x, y))
        else:
            lines.append("wait %.2f" % rng.uniform(0, 2))
        if rng.random() < 0.5:
            lines.append("wait %.2f" % rng.uniform(0, 0.6))
    lines += ["wait 3", "quit", ""]
    return "\n".join(lines)


def board_cells(assets, level):
    """The design points of the level's cell centres, from its map's size
    (the board's layout: 78-point cells, the map centred on the 720 x 1280
    screen), or None when the map cannot be read."""
    try:
        with open(os.path.join(assets, "map", "map%d.tmx" % level)) as f:
            head = f.read(4096)
    except OSError:
        return None
    m = re.search(r'<map [^>]*\bwidth="(\d+)" height="(\d+)"', head)
    if not m:
        return None
    w, h = int(m.group(1)), int(m.group(2))
    return [(x * CELL + 117 - w * CELL // 2 + 360, y * CELL + 117 - (h * CELL // 2 + 10) + 640)
            for x in range(max(0, w - 2)) for y in range(max(0, h - 2))]


def short_script_for(level, seed, assets, drags=SHORT_DRAGS):
    """A short play: the opening, then drags from cell centres to a
    neighbour, a little time after each (a drag while the board is busy is
    not taken), so about five of them are moves on a usual board (or the
    level ends first)."""
    rng = random.Random("short:%d:%d" % (seed, level))
    cells = board_cells(assets, level)
    lines = ["# short play of level %d seed %d" % (level, seed), "at %.2f" % rng.uniform(8.6, 9.6)]
    for _ in range(drags):
        x, y = rng.choice(cells) if cells else cell_point(rng)
        dx, dy = rng.choice([(CELL, 0), (-CELL, 0), (0, CELL), (0, -CELL)])
        lines.append("drag %d %d %d %d %d" % (x, y, x + dx // 2, y + dy // 2, rng.randint(1, 6)))
        lines.append("wait %.2f" % rng.uniform(0.4, 0.8))
    lines += ["wait 3", "quit", ""]
    return "\n".join(lines)


def findings_in(output, rc, timed_out):
    found = []
    if timed_out:
        found.append(("hang", "no end within the timeout"))
    sanitizer = [l for l in output.splitlines() if SANITIZER.search(l)]
    if sanitizer:
        found.append(("sanitizer", sanitizer[0].strip()))
    if not timed_out and rc != 0:
        what = "signal %d" % -rc if rc < 0 else "exit code %d" % rc
        if not sanitizer:
            found.append(("crash", what))
    for line in output.splitlines():
        if SANITIZER.search(line):
            break  # the rest is the sanitizer's report
        m = INVARIANT.search(line)
        if m:
            found.append(("invariant", m.group(0).strip()))
            continue
        if not ERROR_LINE.search(line):
            continue
        if any(pattern.search(line) for pattern, _ in ALLOWED):
            continue
        found.append(("error line", line.strip()))
    return found


def duel_verdict(level, output):
    """A duel's end: (finding or None, ownership changes logged, last counts)."""
    counts = DUEL_COUNTS.findall(output)
    last = "%s : %s" % counts[-1] if counts else "0 : 0"
    if re.search(r"level %d (?:won|lost)" % level, output):
        return None, len(counts), last
    return ("duel", "the duel did not end within its events: %s" % last), len(counts), last


def run_level(level, args):
    duel = level in args.duels and not args.short
    events = args.events * DUEL_EVENTS if duel else args.events
    if args.short:
        script = short_script_for(level, args.seed, args.assets)
    else:
        # A duel plays on until one side has won: no restarts.
        script = script_for(level, args.seed, events, 0 if duel else args.restart, duel)
    work = os.path.join(args.out, "level%03d" % level)
    os.makedirs(work, exist_ok=True)
    script_path = os.path.join(work, "script.txt")
    with open(script_path, "w") as f:
        f.write(script)
    # Its own store with the tools unlocked, so tool uses spend from it.
    store = os.path.join(work, "store.db")
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_demo_store.py"), store],
                   stdout=subprocess.DEVNULL, check=True)
    cmd = [args.host, "--headless", "--level", str(level), "--store", store, "--clock", CLOCK,
           "--assets", args.assets, "--script", script_path, "--check-invariants"]
    boosters = [] if args.short else boosters_for(level, args.seed)
    if boosters:
        cmd += ["--boosters", ",".join(boosters)]
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
    start = time.monotonic()
    timed_out = False
    # A session of its own, so a hung host is stopped with whatever it started.
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, start_new_session=True)
    try:
        out, _ = p.communicate(timeout=args.timeout)
        rc = p.returncode
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        out, _ = p.communicate()
        rc, timed_out = None, True
    output = out.decode("utf-8", "replace")
    seconds = time.monotonic() - start
    found = findings_in(output, rc, timed_out)
    duel_info = None
    if duel and not timed_out:
        finding, changes, last = duel_verdict(level, output)
        if finding:
            found.append(finding)
        duel_info = (changes, last)
    if found:
        with open(os.path.join(work, "output.txt"), "w") as f:
            f.write(output)
    else:
        for path in (script_path, store, store + "-journal"):
            if os.path.exists(path):
                os.remove(path)
        try:
            os.rmdir(work)
        except OSError:
            pass
    plays = (output.count("Start Level:normal-%d\n" % level), len(re.findall(r"level \d+ (?:won|lost)", output)))
    return level, found, seconds, cmd, plays, duel_info


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("levels", help="levels to play: '1-600', '1,13,335', '100-120,5', '50-600/10' (every 10th)")
    ap.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1, help="levels played at once")
    ap.add_argument("--seed", type=int, default=1, help="seed of the input (default 1)")
    ap.add_argument("--events", type=int, default=600, help="input events per level (default 600)")
    ap.add_argument("--restart", type=int, default=250,
                    help="about how many events between restarts of the level, 0 for none (default 250)")
    ap.add_argument("--short", action="store_true",
                    help="a short play of each level instead: its opening and drags for about five moves, "
                         "no boosters, duels not played to their end")
    ap.add_argument("--timeout", type=float, default=300, help="seconds before a level counts as hung")
    ap.add_argument("--host", default=os.path.join(ROOT, "build-asan", "desktop", "pralinor"),
                    help="the host program (default: the sanitizer build's)")
    ap.add_argument("--assets", default=os.path.join(ROOT, "assets"), help="the asset pack")
    ap.add_argument("--out", default=None, help="where the scripts and output of findings go "
                    "(default: soak/ next to the host's build)")
    args = ap.parse_args()
    try:
        levels = parse_levels(args.levels)
    except ValueError as e:
        ap.error(str(e))
    if args.jobs < 1 or args.events < 0 or args.restart < 0 or args.timeout <= 0:
        ap.error("-j, --events, --restart and --timeout must be positive")
    if not os.access(args.host, os.X_OK):
        ap.error("no host program at %s (build it first)" % args.host)
    if args.out is None:
        args.out = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(args.host))), "soak")
    os.makedirs(args.out, exist_ok=True)
    args.duels = duel_levels(args.assets)

    start = time.monotonic()
    bad = 0
    slowest = (0.0, 0)
    starts = ends = 0
    duels = 0
    longest = None  # (ownership changes, level, last counts)
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for level, found, seconds, cmd, plays, duel_info in pool.map(lambda l: run_level(l, args), levels):
            slowest = max(slowest, (seconds, level))
            starts += plays[0]
            ends += plays[1]
            if duel_info:
                duels += 1
                if longest is None or duel_info[0] > longest[0]:
                    longest = (duel_info[0], level, duel_info[1])
            if not found:
                continue
            bad += 1
            print("level %d (seed %d): %d finding(s)" % (level, args.seed, len(found)))
            for kind, text in found[:10]:
                print("  %s: %s" % (kind, text))
            print("  replay: %s" % " ".join("'%s'" % c if " " in c else c for c in cmd))
            sys.stdout.flush()
    total = time.monotonic() - start
    what = "short plays" if args.short else "%d event(s) each" % args.events
    print("soak: %d level(s) %s, seed %d, %s, -j %d: %d with findings, %.0f s "
          "(slowest level %d, %.1f s); %d level starts, %d won or lost" %
          (len(levels), args.levels, args.seed, what, args.jobs, bad, total, slowest[1], slowest[0],
           starts, ends))
    if duels:
        print("duels: %d played; the longest, level %d, changed %d cell(s) of owner and ended at %s" %
              (duels, longest[1], longest[0], longest[2]))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
