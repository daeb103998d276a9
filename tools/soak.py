#!/usr/bin/env python3
"""Soak: every level of a range played by the headless host with mixed input.

Each level runs in its own host process (--level N) under the sanitizer
build, with a script drawn from a seeded random generator, so a finding is
replayed exactly by the same level and seed (the failing script is kept).
The input mixes drags on the board, taps anywhere, the back key, the pause
button, trips to the background and back with the clock moved on, and
answers of the reward video.

Reported: crashes (a signal or an exit code other than 0), sanitizer
reports, hangs (no end within the timeout) and error lines of the log that
the allow-list below does not explain. Exits 1 on any finding, 2 on bad
arguments.

    tools/soak.py 1-600 -j 6
    tools/soak.py 1,13,335 --seed 7 --host build/desktop/pralinor
    tools/soak.py 1-40,50-600/10
"""
import argparse
import concurrent.futures
import os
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

# Lines of the log that say something went wrong.
ERROR_LINE = re.compile(
    r"error|cannot|could not|couldn't|failed|unusable|missing|invalid|corrupt|unknown|"
    r"out of range|overflow|not found|no such|bad ", re.IGNORECASE)

# Error lines that are expected, each with why. A line matching one of these
# is not a finding.
ALLOWED: list[tuple[re.Pattern[str], str]] = [
    # (pattern, why the line is expected)
]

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


def cell_point(rng):
    return (CELL_X0 + CELL // 2 * rng.randrange(HALF_COLS), CELL_Y0 + CELL // 2 * rng.randrange(HALF_ROWS))


def script_for(level, seed, events, restart=250):
    """The level's script: the same for the same level, seed and length.
    After about `restart` events (half to one and a half times as many) the
    level starts again (`level N`), whether it is still running, was left by
    the quit button, or has ended."""
    rng = random.Random("%d:%d" % (seed, level))
    lines = ["# soak level %d seed %d" % (level, seed), "at %.2f" % rng.uniform(8.6, 9.6)]
    kinds = ["drag"] * 60 + ["tap"] * 12 + ["pause"] * 6 + ["back"] * 4 + \
            ["away"] * 4 + ["video"] * 4 + ["wait"] * 10
    next_start = rng.randint(restart // 2, restart * 3 // 2) if restart else None
    for n in range(events):
        if next_start is not None and n == next_start:
            next_start += rng.randint(max(1, restart // 2), restart * 3 // 2)
            lines.append("level %d" % level)
            lines.append("wait %.2f" % rng.uniform(3.6, 4.6))  # the cover, then the opening step
        kind = rng.choice(kinds)
        if kind == "drag":
            x, y = cell_point(rng)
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
        else:
            lines.append("wait %.2f" % rng.uniform(0, 2))
        if rng.random() < 0.5:
            lines.append("wait %.2f" % rng.uniform(0, 0.6))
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
        if not ERROR_LINE.search(line):
            continue
        if any(pattern.search(line) for pattern, _ in ALLOWED):
            continue
        found.append(("error line", line.strip()))
    return found


def run_level(level, args):
    script = script_for(level, args.seed, args.events, args.restart)
    work = os.path.join(args.out, "level%03d" % level)
    os.makedirs(work, exist_ok=True)
    script_path = os.path.join(work, "script.txt")
    with open(script_path, "w") as f:
        f.write(script)
    cmd = [args.host, "--headless", "--level", str(level), "--store", ":memory:", "--clock", CLOCK,
           "--assets", args.assets, "--script", script_path]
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
    if found:
        with open(os.path.join(work, "output.txt"), "w") as f:
            f.write(output)
    else:
        os.remove(script_path)
        try:
            os.rmdir(work)
        except OSError:
            pass
    plays = (output.count("Start Level:normal-%d\n" % level), len(re.findall(r"level \d+ (?:won|lost)", output)))
    return level, found, seconds, cmd, plays


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("levels", help="levels to play: '1-600', '1,13,335', '100-120,5', '50-600/10' (every 10th)")
    ap.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1, help="levels played at once")
    ap.add_argument("--seed", type=int, default=1, help="seed of the input (default 1)")
    ap.add_argument("--events", type=int, default=600, help="input events per level (default 600)")
    ap.add_argument("--restart", type=int, default=250,
                    help="about how many events between restarts of the level, 0 for none (default 250)")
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

    start = time.monotonic()
    bad = 0
    slowest = (0.0, 0)
    starts = ends = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for level, found, seconds, cmd, plays in pool.map(lambda l: run_level(l, args), levels):
            slowest = max(slowest, (seconds, level))
            starts += plays[0]
            ends += plays[1]
            if not found:
                continue
            bad += 1
            print("level %d (seed %d): %d finding(s)" % (level, args.seed, len(found)))
            for kind, text in found[:10]:
                print("  %s: %s" % (kind, text))
            print("  replay: %s" % " ".join("'%s'" % c if " " in c else c for c in cmd))
            sys.stdout.flush()
    total = time.monotonic() - start
    print("soak: %d level(s) %s, seed %d, %d event(s) each, -j %d: %d with findings, %.0f s "
          "(slowest level %d, %.1f s); %d level starts, %d won or lost" %
          (len(levels), args.levels, args.seed, args.events, args.jobs, bad, total, slowest[1], slowest[0],
           starts, ends))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
