#!/usr/bin/python3
"""Writes the demo pack's 600 levels: the maps assets/map/map1.tmx .. map600.tmx
and their catalogue records, assets/target.xml, from one table so a record's
targets always name what its map holds.

Deterministic: each level is built from a generator seeded by its number, so
the same script always writes the same files.

- Levels 1-24 are drawn by hand below (HAND): together they use every object
  name the loader knows, every target family, every board feature (belts,
  task pictures, portals, linked obstacles, big obstacles, sugar backgrounds,
  dye cells of every value) and every after-cascade action (popcorn machines,
  bottles, jam bottles, sugar bottles, bubble machines, hatching eggs, big
  obstacles collected, spreading); level 24 is their one duel. Levels 14-24
  show the features; their targets 5x, 81 and 83 are credited only by those
  features' own play.
- Levels 25-600 are generated: boards of 7-9 x 8-11 cells with holes, walls,
  spawn openings and portals, and only the plain blockers; target amounts are
  derived from what the map holds. Levels 49, 74, ..., 599 (one before every
  25th) are duels.

Every level is checked before anything is written (objects on the board, one
object per slot, portal pairs, spawn specs, no match among the placed pieces,
every cell reachable by the refill, a first fill that always succeeds,
targets that the map can pay, belts whose every step is listed once and
misses the big obstacles, big obstacles of exactly one 2 x 2 block, dye values
of 1-14, a duel goal within the playable cells); a broken level stops the
script.

    tools/make_levels.py [ASSET_DIR]      (default: assets next to tools/)
"""
import os
import re
import sys

LEVELS = 600
CELL = 78
MAX_COLS, MAX_ROWS = 9, 11

FIVE = "10:10:10:10:10:0:0:0:0:0"
SIX = "10:10:10:10:10:10:0:0:0:0"

# ---------------------------------------------------------------------------
# Object names, in the order the loader tests them (first fit wins).

KEYWORDS = ["floor_", "obstacle_", "cage_", "move_", "task_", "pk_", "grade_", "tp_up_", "tp_down_",
            "bigobj_", "luobo_", "sugar_bg", "paopao_", "ranse_", "sugar_box", "popcorn_",
            "sugar_bottle", "bottle_", "gift_box_", "pp_bg", "only_", "nut_", "milk_", "jelly_"]
FORM_COUNT = 2 + len(KEYWORDS)


def atoi(text):
    """Leading decimal integer, as the C library reads it (0 when none)."""
    m = re.match(r"\s*([+-]?\d+)", text)
    return int(m.group(1)) if m else 0


def number_at(name, pos):
    return atoi(name[pos:])


def form_of(name):
    """The form number (1..26) a name takes, 0 for a name the loader ignores."""
    if name == "0":
        return 1
    if atoi(name) != 0:
        return 2
    for i, key in enumerate(KEYWORDS):
        if key in name:
            return 3 + i
    return 0


OBSTACLE_FORMS = {4, 13, 18, 19, 20, 21, 25}
PIECE_FORMS = {17, 24, 26}


def slot_of(name):
    """(slot, detail) the object fills on its cell; slots are unique per cell."""
    f = form_of(name)
    if f == 1:
        return "piece", "empty"
    if f == 2:
        v = atoi(name)
        if v < 0:
            return "cell", v
        if 1 <= v <= 89 or 100 <= v <= 109:
            return "piece", v
        return None, v  # 90..99, 110 and above place nothing
    if f == 3:
        return "floor", None
    if f in OBSTACLE_FORMS:
        return "obstacle", None
    if f == 5:
        return "cage", None
    if f in PIECE_FORMS:
        return "piece", None
    slots = {6: "conveyor", 7: "task", 8: "duel", 10: "portal_exit", 11: "portal_entry", 12: "bigobj",
             14: "sugar_bg", 15: "bubble", 16: "dye", 22: "bubble_machine", 23: "spawn"}
    if f == 9:
        return "guide%s" % name[6:7], None
    return slots.get(f), None


def piece_of(name):
    """(type, kind) of the piece a name places, None when it places none."""
    f = form_of(name)
    if f == 2:
        v = atoi(name)
        if 1 <= v <= 9:
            return (v, 0)
        if v == 10:
            return (-1, 0)  # colour bomb
        if 11 <= v <= 89:
            return (-1, 0) if v % 10 == 4 else (v // 10, 0)
        if 100 <= v <= 109:
            return (10, 0)  # haystack
    if f == 17:
        return (9, 1)
    if f == 24:
        return (10, 1)
    if f == 26:
        return (10, 2)
    return None


# ---------------------------------------------------------------------------
# A small deterministic generator (splitmix64), independent of Python's own.

class Rng:
    def __init__(self, seed):
        self.state = (seed * 0x9E3779B97F4A7C15 + 0x632BE59BD9B4E019) & 0xFFFFFFFFFFFFFFFF

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def between(self, lo, hi):
        return lo + self.below(hi - lo + 1)

    def chance(self, percent):
        return self.below(100) < percent

    def pick(self, items):
        return items[self.below(len(items))]

    def shuffle(self, items):
        for i in range(len(items) - 1, 0, -1):
            j = self.below(i + 1)
            items[i], items[j] = items[j], items[i]
        return items


# ---------------------------------------------------------------------------
# A board being laid out: objects per cell (x from the left, y from the bottom).

class LevelError(Exception):
    pass


class Board:
    def __init__(self, cols, rows):
        if not (3 <= cols <= MAX_COLS and 3 <= rows <= MAX_ROWS):
            raise LevelError("board %d x %d is outside 3x3..%dx%d" % (cols, rows, MAX_COLS, MAX_ROWS))
        self.cols, self.rows = cols, rows
        self.cells = {}  # (x, y) -> [names]

    def inside(self, x, y):
        return 0 <= x < self.cols and 0 <= y < self.rows

    def names(self, x, y):
        return self.cells.get((x, y), [])

    def slots(self, x, y):
        return {slot_of(n)[0] for n in self.names(x, y)}

    def cell_type(self, x, y):
        for n in self.names(x, y):
            s, v = slot_of(n)
            if s == "cell":
                return v
        return 0

    def playable(self, x, y):
        return self.inside(x, y) and self.cell_type(x, y) == 0

    def piece(self, x, y):
        for n in self.names(x, y):
            p = piece_of(n)
            if p:
                return p
        return None

    def has(self, x, y, slot):
        return slot in self.slots(x, y)

    def blocked(self, x, y):
        """An obstacle or a big obstacle fills the cell: no piece ever enters."""
        return bool(self.slots(x, y) & {"obstacle", "bigobj"})

    def spawn_cell(self, x, y):
        """Where new pieces enter: the top row, or below a spawn opening."""
        return self.playable(x, y) and (y == self.rows - 1 or (self.inside(x, y + 1) and self.cell_type(x, y + 1) == -2))

    def can_add(self, x, y, name):
        if not self.inside(x, y):
            return False
        slot = slot_of(name)[0]
        here = self.slots(x, y)
        if slot is None or slot in here:
            return False
        if ("cell" in here and slot != "conveyor") or (slot == "cell" and here - {"conveyor"}):
            return False  # holes, walls and openings carry nothing else but a belt step
        if slot == "obstacle" and here & {"piece", "cage", "bubble", "floor", "bigobj", "spawn"}:
            return False
        if slot in ("piece", "cage", "bubble", "floor", "bigobj") and "obstacle" in here:
            return False
        if slot in ("piece", "cage", "bubble", "floor") and "bigobj" in here:
            return False  # a big obstacle fills its cells
        if slot in ("cage", "bubble") and "empty" in [slot_of(n)[1] for n in self.names(x, y)]:
            return False
        if slot_of(name)[1] == "empty" and here & {"cage", "bubble"}:
            return False
        return True

    def add(self, x, y, name):
        if not self.can_add(x, y, name):
            raise LevelError("cell (%d, %d) can not take \"%s\" over %s" % (x, y, name, self.names(x, y)))
        self.cells.setdefault((x, y), []).append(name)

    def remove(self, x, y, name):
        self.cells[(x, y)].remove(name)
        if not self.cells[(x, y)]:
            del self.cells[(x, y)]

    def count(self, test):
        return sum(1 for names in self.cells.values() for n in names if test(n))

    def playable_cells(self):
        return [(x, y) for y in range(self.rows) for x in range(self.cols) if self.playable(x, y)]

    def objects(self):
        """(x, y, name) in the order the map file lists them: rows from the top."""
        for y in range(self.rows - 1, -1, -1):
            for x in range(self.cols):
                for n in self.names(x, y):
                    yield x, y, n


def board_from_grid(grid, legend):
    """A board from rows of characters (top row first) and a legend of names."""
    common = {".": "", "#": "-1", "S": "-2", "W": "-3", "E": "0"}
    rows = len(grid)
    cols = len(grid[0])
    b = Board(cols, rows)
    for i, line in enumerate(grid):
        if len(line) != cols:
            raise LevelError("row %d has %d cells, not %d" % (i, len(line), cols))
        y = rows - 1 - i
        for x, ch in enumerate(line):
            text = legend.get(ch, common.get(ch, ch if ch.isdigit() else None))
            if text is None:
                raise LevelError("no legend for '%s'" % ch)
            for n in filter(None, text.split("+")):
                b.add(x, y, n)
    return b


# ---------------------------------------------------------------------------
# Checks every level passes.

def run_length(b, x, y, dx, dy, piece):
    n = 0
    x, y = x + dx, y + dy
    while b.inside(x, y) and same(b, x, y, piece):
        n += 1
        x, y = x + dx, y + dy
    return n


def same(b, x, y, piece):
    return piece is not None and piece[0] <= 9 and b.piece(x, y) == piece and not b.has(x, y, "bubble")


def matches_at(b, x, y):
    """Whether the piece of (x, y) is part of a run of three or a 2x2 block."""
    p = b.piece(x, y)
    if p is None or p[0] > 9 or b.has(x, y, "bubble"):
        return False
    if 1 + run_length(b, x, y, -1, 0, p) + run_length(b, x, y, 1, 0, p) >= 3:
        return True
    if 1 + run_length(b, x, y, 0, -1, p) + run_length(b, x, y, 0, 1, p) >= 3:
        return True
    for dx in (-1, 1):
        for dy in (-1, 1):
            if same(b, x + dx, y, p) and same(b, x, y + dy, p) and same(b, x + dx, y + dy, p):
                return True
    return False


def fed_cells(b):
    """Cells the refill can reach: spawn cells, then whatever they feed."""
    def open_cell(x, y):
        return b.playable(x, y) and not b.blocked(x, y)

    fed = set()
    entries = {}
    for x, y, n in b.objects():
        if form_of(n) == 11:
            entries[number_at(n, 8)] = (x, y)
    changed = True
    while changed:
        changed = False
        for y in range(b.rows - 1, -1, -1):
            for x in range(b.cols):
                if (x, y) in fed or not open_cell(x, y):
                    continue
                ok = b.spawn_cell(x, y)
                yy = y + 1  # straight down, through holes
                while not ok and b.inside(x, yy):
                    if open_cell(x, yy):
                        ok = (x, yy) in fed
                        break
                    if b.cell_type(x, yy) in (0, -3) or b.slots(x, yy) & {"obstacle", "bigobj", "cage", "bubble"}:
                        break
                    yy += 1
                for n in b.names(x, y):
                    if form_of(n) == 10 and entries.get(number_at(n, 6)) in fed:
                        ok = True
                for dx in (-1, 1):
                    if (x + dx, y + 1) in fed:
                        ok = True
                if ok:
                    fed.add((x, y))
                    changed = True
    return fed


def weights_of(show):
    w = [atoi(v) for v in show.split(":")]
    w = [0 if v >= 1000 or v < 0 else v for v in w]
    w[9] = w[9] % 100
    return w


def first_fill_ok(b, show, seeds=12):
    """Fills the free cells as the board does (bottom row first, re-rolling a
    piece that would match) with several seeds; False when a cell runs out."""
    weights = weights_of(show)
    total = sum(weights)
    for seed in range(seeds):
        r = Rng(10007 + seed)
        trial = Board(b.cols, b.rows)
        trial.cells = {k: list(v) for k, v in b.cells.items()}
        for y in range(b.rows):
            for x in range(b.cols):
                if not trial.playable(x, y) or trial.slots(x, y) & {"piece", "obstacle", "bigobj"}:
                    continue
                for _ in range(300):
                    pick, acc = r.below(total), 0
                    for i, w in enumerate(weights):
                        acc += w
                        if pick < acc:
                            break
                    name = "101" if i == 9 else str(i + 1)
                    trial.cells.setdefault((x, y), []).append(name)
                    if not matches_at(trial, x, y):
                        break
                    trial.cells[(x, y)].remove(name)
                else:
                    return False
    return True


def check(n, b, rec):
    """Raises LevelError when level n's map or record is unsound."""
    where = "level %d: " % n
    try:
        exits, entries = {}, {}
        for x, y, name in b.objects():
            f = form_of(name)
            if f == 0:
                raise LevelError("unknown object \"%s\"" % name)
            v = atoi(name)
            if f == 2 and 11 <= v <= 89 and v % 10 > 4:
                raise LevelError("special kind of \"%s\"" % name)
            if f == 6:
                a = atoi(name[5:name.rindex("_")])
                s = atoi(name[name.rindex("_") + 1:])
                if not (1 <= a <= 20 and 1 <= s <= 81):
                    raise LevelError("conveyor \"%s\"" % name)
            if f == 7 and not 1 <= number_at(name, 8) <= 20:
                raise LevelError("task number of \"%s\"" % name)
            if f == 9 and not "0" <= name[6:7] <= "8":
                raise LevelError("guide step of \"%s\"" % name)
            if f in (10, 11):
                num = number_at(name, 6 if f == 10 else 8)
                if not 1 <= num <= 19:
                    raise LevelError("portal number of \"%s\"" % name)
                table = exits if f == 10 else entries
                if num in table:
                    raise LevelError("portal %d used twice" % num)
                table[num] = (x, y)
                if b.has(x, y, "obstacle"):
                    raise LevelError("portal under an obstacle at (%d, %d)" % (x, y))
            if f == 23:
                s = number_at(name, 5)
                if 11 <= s <= 100 or s == 0:
                    raise LevelError("spawn spec %d" % s)
                if not b.spawn_cell(x, y):
                    raise LevelError("spawn spec at (%d, %d), which spawns nothing" % (x, y))
                if 1 <= s <= 9:
                    raise LevelError("a one-colour spawn column would cascade for ever")
        check_features(b)
        if set(exits) != set(entries):
            raise LevelError("portal exits %s and entries %s differ" % (sorted(exits), sorted(entries)))
        for y in range(b.rows):
            for x in range(b.cols):
                if matches_at(b, x, y):
                    raise LevelError("placed pieces match at (%d, %d)" % (x, y))
        fed = fed_cells(b)
        starved = [c for c in b.playable_cells() if not b.blocked(c[0], c[1]) and c not in fed]
        if starved:
            raise LevelError("the refill never reaches %s" % starved)
        if not first_fill_ok(b, rec["show"]):
            raise LevelError("the first fill can run out of pieces")
        check_record(b, rec)
        check_guide(n, b)
    except LevelError as e:
        raise LevelError(where + str(e))


def conveyor_paths(b):
    """Path number -> {step: cell} of the belt objects."""
    paths = {}
    for x, y, name in b.objects():
        if form_of(name) == 6:
            a = atoi(name[5:name.rindex("_")])
            s = atoi(name[name.rindex("_") + 1:])
            if s in paths.setdefault(a, {}):
                raise LevelError("belt %d lists step %d twice" % (a, s))
            paths[a][s] = (x, y)
    return paths


def big_obstacles(b):
    """Big-obstacle number -> its cells."""
    blocks = {}
    for x, y, name in b.objects():
        if form_of(name) == 12:
            blocks.setdefault(atoi(name[7:9]), []).append((x, y))
    return blocks


def check_features(b):
    """The faults the loader drops or logs: belts with a missing step, a cell
    in two belts or a belt through a big obstacle; big obstacles that are not
    one 2 x 2 block; dye values outside 1-14."""
    blocks = big_obstacles(b)
    for nn, cells in blocks.items():
        if nn < 1:
            raise LevelError("big obstacle number %d" % nn)
        x0, y0 = min(cells)
        if sorted(cells) != sorted((x0 + dx, y0 + dy) for dx in (0, 1) for dy in (0, 1)):
            raise LevelError("big obstacle %d is not one 2 x 2 block: %s" % (nn, sorted(cells)))
    big_cells = {c for cells in blocks.values() for c in cells}
    seen = {}
    for a, steps in sorted(conveyor_paths(b).items()):
        missing = [s for s in range(1, max(steps) + 1) if s not in steps]
        if missing:
            raise LevelError("belt %d misses the steps %s" % (a, missing))
        for s, cell in steps.items():
            if cell in seen:
                raise LevelError("cell %s is on belts %d and %d" % (cell, seen[cell], a))
            seen[cell] = a
            if cell in big_cells:
                raise LevelError("belt %d runs through a big obstacle at %s" % (a, cell))
    for x, y, name in b.objects():
        if form_of(name) == 16 and not 1 <= number_at(name, 6) <= 14:
            raise LevelError("dye value of \"%s\"" % name)
    tasks = {number_at(n, 8) for names in b.cells.values() for n in names if form_of(n) == 7}
    if tasks and sorted(tasks) != list(range(1, max(tasks) + 1)):
        raise LevelError("task numbers %s leave a gap" % sorted(tasks))


# What a target can count on a map: the most it can ever be paid, or None
# when the map can not pay it at all.
def payable(b, rec, code):
    count = b.count
    if 11 <= code <= 19:
        if code == 19:
            return 10 ** 6 if weights_of(rec["show"])[8] or count(lambda n: n == "9" or form_of(n) == 17) else None
        return 10 ** 6 if weights_of(rec["show"])[code - 11] > 0 else None
    if code == 21:
        haystacks = count(lambda n: form_of(n) == 2 and 101 <= atoi(n) <= 109)
        spawned = count(lambda n: form_of(n) == 23 and number_at(n, 5) > 100) or weights_of(rec["show"])[9] \
            or count(lambda n: form_of(n) == 16 and number_at(n, 6) == 10)  # a haystack dye makes them
        return 10 ** 6 if spawned else haystacks
    if 30 <= code <= 39:
        floors = count(lambda n: form_of(n) == 3 and number_at(n, 6) // 10 == code - 30)
        jam = code == 31 and (count(lambda n: n == "9" or (form_of(n) == 16 and number_at(n, 6) == 9))
                              or weights_of(rec["show"])[8] or count(lambda n: form_of(n) == 20 and number_at(n, 7) % 10 == 9))
        return 10 ** 6 if jam else floors
    if 40 <= code <= 49:
        return count(lambda n: form_of(n) == 4 and number_at(n, 9) // 10 == code - 40 and number_at(n, 9) % 10 >= 1)
    if 50 <= code <= 59:
        return count(lambda n: form_of(n) == 7 and atoi(n[5:7]) // 10 == code - 50)
    if code == 61:
        return 10 ** 6 if count(lambda n: form_of(n) == 13 and number_at(n, 6) // 10 == 1) else 0
    if code == 62:
        milk = count(lambda n: form_of(n) == 25 or (form_of(n) == 13 and number_at(n, 6) // 10 == 2))
        return 10 ** 6 if milk else 0
    if code == 70:
        return 10 ** 6 if count(lambda n: form_of(n) == 17) or rec["sugar"] > 0 else 0
    if code == 81:
        return 10 ** 6 if count(lambda n: form_of(n) == 18) else 0
    if code == 82:
        return 10 ** 6
    if code == 83:
        return len({atoi(n[7:9]) for names in b.cells.values() for n in names if form_of(n) == 12})
    if code == 84:
        return count(lambda n: form_of(n) == 26)
    if 90 <= code <= 99:
        return count(lambda n: form_of(n) == 21 and atoi(n[9:10]) == code - 90)
    return None


FAMILIES = {10, 20, 30, 40, 50, 61, 62, 70, 81, 82, 83, 84, 90}
# Target families credited only by the board features' own play (task
# pictures, popcorn items, big obstacles): only the feature levels ask for them.
FEATURE_FAMILIES = lambda code: 50 <= code <= 59 or code in (81, 83)


def check_record(b, rec):
    if rec["mode"] == 2:
        if rec["targets"] or not 1 <= rec["number"] <= 3:
            raise LevelError("a duel has no targets and a strength of 1..3")
        if not 0 < rec["move"] <= len(b.playable_cells()):
            raise LevelError("duel goal %d for %d cells" % (rec["move"], len(b.playable_cells())))
        return
    if not 1 <= len(rec["targets"]) <= 4:
        raise LevelError("%d targets" % len(rec["targets"]))
    if rec["move"] <= 0:
        raise LevelError("no moves")
    for code, amount in rec["targets"]:
        most = payable(b, rec, code)
        if not most or not 0 < amount <= most:
            raise LevelError("target %d:%d, the map pays %s" % (code, amount, most))
        if code < 20 or code == 82:
            if amount > 2 * rec["move"]:
                raise LevelError("target %d:%d in %d moves" % (code, amount, rec["move"]))
        if FEATURE_FAMILIES(code) and not rec["features"]:
            raise LevelError("target %d is credited only on a feature level" % code)


# ---------------------------------------------------------------------------
# Levels 1-24, drawn by hand. Grid rows are the board's rows, top row first.
# Common cells: "." a random piece, "#" hole, "S" spawn opening (the cell below
# spawns), "W" wall, "E" starts empty, "1".."9" a piece of that type; each
# level's legend adds letters ("+" stacks several objects on one cell).
# (moves, targets, show, stars, sugar, egg, grow, hard)

HAND = {
    1: dict(grid=["#.....#",
                  ".......",
                  "...2...",
                  ".gghH..",
                  ".......",
                  ".2...2.",
                  ".......",
                  "#.....#"],
            legend={"g": "2+grade_2_1", "h": "grade_2_2", "H": "2+grade_2_2"}, move=20, targets=[(12, 15)], show=FIVE, star=(800, 1600, 2400)),
    2: dict(grid=["EEEEEEEE",
                  "........",
                  "........",
                  "aabA....",
                  "........",
                  ".3......",
                  "....ccdC",
                  "........",
                  "kkmM...."],
            legend={"a": "1+grade_1_1", "b": "grade_1_2", "A": "1+grade_1_2", "c": "3+grade_3_1", "d": "grade_3_2",
                    "C": "3+grade_3_2", "k": "1+grade_4_1", "m": "grade_4_2", "M": "1+grade_4_2"}, move=22, targets=[(11, 20), (13, 20)], show=FIVE, star=(1000, 2000, 3000)),
    3: dict(grid=["........",
                  "ppqQ....",
                  ".a....a.",
                  ".ab..ba.",
                  "...bb...",
                  "....rrsR",
                  ".a....a.",
                  "t.a..a.w",
                  "uvv..xxy"],
            legend={"a": "obstacle_11", "b": "obstacle_12", "p": "4+grade_1_1", "q": "grade_1_2", "Q": "4+grade_1_2",
                    "r": "4+grade_2_1", "s": "grade_2_2", "R": "4+grade_2_2", "t": "4+grade_3_2", "u": "grade_3_2",
                    "v": "4+grade_3_1", "w": "4+grade_4_2", "x": "4+grade_4_1", "y": "grade_4_2"},
            move=25, targets=[(41, 12), (14, 15)], show=FIVE, star=(1200, 2500, 3800)),
    4: dict(grid=["k........",
                  "hjj......",
                  "..fffff..",
                  ".ffFFFff.",
                  ".ffFFFff.",
                  "...f.f...",
                  "........m",
                  "......nnl",
                  "#.......#"],
            legend={"f": "floor_31", "F": "floor_32", "k": "1+grade_1_2", "h": "grade_1_2", "j": "1+grade_1_1",
                    "m": "1+grade_2_2", "n": "1+grade_2_1", "l": "grade_2_2"},
            move=25, targets=[(33, 21)], show=SIX, star=(1500, 3000, 4500)),
    5: dict(grid=[".........",
                  ".........",
                  ".........",
                  "..9...9..",
                  ".........",
                  ".fffffff.",
                  ".fff9fff.",
                  "..f...f..",
                  "....9....",
                  "#.......#"],
            legend={"f": "floor_11"},
            move=28, targets=[(31, 16), (15, 15)], show="10:10:10:10:10:0:0:0:2:0",
            star=(1800, 3600, 5400), hard=1),
    6: dict(grid=["A.......",
                  ".ppqQ...",
                  ".h....h.",
                  "..c..c..",
                  ".hcHHch.",
                  "..c..c..",
                  ".h....h.",
                  "........",
                  "....rrsR"],
            legend={"A": "only_101", "h": "101", "H": "102", "c": "cage_11", "p": "5+grade_1_1", "q": "grade_1_2",
                    "Q": "5+grade_1_2", "r": "5+grade_2_1", "s": "grade_2_2", "R": "5+grade_2_2"},
            move=25, targets=[(21, 8), (15, 18)], show=FIVE, star=(1500, 3000, 4500)),
    7: dict(grid=[".........",
                  "..p...p..",
                  ".P.r.c.P.",
                  "..q...q..",
                  "....a....",
                  "..q...q..",
                  ".P.k.l.P.",
                  "..p...p..",
                  "........."],
            legend={"r": "21", "c": "32", "a": "43", "k": "14", "l": "10", "p": "paopao_1", "P": "paopao_22",
                    "q": "cage_12"},
            move=25, targets=[(82, 6), (16, 20)], show=SIX, star=(1500, 3000, 4500)),
    8: dict(grid=["........",
                  "........",
                  ".k....k.",
                  "........",
                  "..uvUV..",
                  "..WWWW..",
                  "..xyXY..",
                  "........",
                  ".k....k.",
                  "a.b..b.a"],
            legend={"k": "luobo_11", "u": "tp_down_1", "v": "tp_down_2", "U": "tp_down_3", "V": "tp_down_4",
                    "x": "tp_up_1", "y": "tp_up_2", "X": "tp_up_3", "Y": "tp_up_4", "a": "pk_1", "b": "pk_2"},
            move=28, targets=[(61, 6), (14, 20)], show=FIVE, star=(2000, 4000, 6000)),
    9: dict(grid=["S.......S",
                  ".........",
                  "..m...m..",
                  ".........",
                  "....M....",
                  "..#...#..",
                  "....g....",
                  ".L.....L.",
                  ".........",
                  "#.......#"],
            legend={"m": "milk_", "M": "milk_", "L": "luobo_21", "g": "grade_2_2"},
            move=28, targets=[(62, 10)], show=FIVE, star=(2000, 4000, 6000)),
    10: dict(grid=[".........",
                   ".........",
                   ".ss.s....",
                   ".........",
                   ".........",
                   "....s.ss.",
                   ".........",
                   ".........",
                   "..s...s..",
                   "........."],
             legend={"s": "sugar_box"},
             move=30, targets=[(70, 12), (15, 20)], show=FIVE, star=(2200, 4400, 6600), sugar=10, hard=1),
    11: dict(grid=["........",
                   "........",
                   "..j..j..",
                   ".J....J.",
                   "...jj...",
                   "........",
                   ".J....j.",
                   "........",
                   "........",
                   "#......#"],
             legend={"j": "jelly_1", "J": "jelly_2"},
             move=26, targets=[(84, 8), (12, 20)], show=FIVE, star=(2200, 4400, 6600)),
    12: dict(grid=[".........",
                   ".........",
                   "..a.a.a..",
                   ".........",
                   ".........",
                   "....bb...",
                   "....bb...",
                   ".........",
                   "....g....",
                   "........."],
             legend={"a": "gift_box_1_1", "b": "gift_box_2_2", "g": "grade_2_2"},
             move=28, targets=[(91, 3), (92, 4)], show=SIX, star=(2400, 4800, 7200)),
    13: dict(grid=[".........",
                   ".........",
                   ".c.....c.",
                   ".........",
                   "..t...t..",
                   "....g....",
                   "..t...t..",
                   ".........",
                   ".c.....c.",
                   ".........",
                   "...g....."],
             legend={"c": "obstacle_51", "t": "obstacle_31", "g": "obstacle_22+grade_1_1"},
             move=30, targets=[(45, 4), (43, 4), (42, 2)], show=FIVE, star=(2400, 4800, 7200), grow=1),
    14: dict(grid=[".........",
                   ".........",
                   "..o...o..",
                   ".n.....n.",
                   "...j.j...",
                   ".o.....o.",
                   "...j.j...",
                   ".N.....N.",
                   "..o...o..",
                   "........."],
             legend={"o": "obstacle_11", "n": "nut_2+grade_1_1", "N": "nut_1+grade_1_1", "j": "jelly_1"},
             move=35, targets=[(11, 15), (13, 15), (41, 6), (84, 4)], show=SIX, star=(2600, 5200, 7800),
             egg=3, hard=1),
    # The board features, each with the targets only they credit.
    15: dict(grid=[".........",
                   ".........",
                   ".........",
                   ".aa...bb.",
                   ".aa...bb.",
                   "...gh....",
                   "...GH....",
                   ".r.....R.",
                   ".........",
                   "........."],
             legend={"a": "task_11_1+floor_21", "b": "task_21_2+floor_21", "g": "grade_0_1", "h": "grade_0_2",
                     "G": "grade_1_1", "H": "grade_1_2", "r": "ranse_3", "R": "ranse_12"},
             move=32, targets=[(51, 1), (52, 1), (12, 15)], show=FIVE, star=(2600, 5200, 7800), features=True),
    16: dict(grid=[".........",
                   ".........",
                   "..p...p..",
                   ".........",
                   ".s.....s.",
                   ".........",
                   "...b.b...",
                   ".........",
                   ".........",
                   "#.......#"],
             legend={"p": "popcorn_3", "s": "sugar_bottle", "b": "bottle_3"},
             move=32, targets=[(81, 3), (13, 15)], show=FIVE, star=(2800, 5600, 8400), features=True),
    17: dict(grid=[".........",
                   ".........",
                   "....q....",
                   ".........",
                   ".aa...bb.",
                   ".aa...bb.",
                   ".........",
                   "..q...q..",
                   ".........",
                   "........."],
             legend={"a": "bigobj_13+grade_1_1", "b": "bigobj_14+grade_1_1", "q": "pp_bg"},
             move=40, targets=[(83, 2), (14, 15)], show=FIVE, star=(2800, 5600, 8400), features=True),
    18: dict(grid=[".........",
                   ".........",
                   ".........",
                   "...123...",
                   "...8.4...",
                   "...765...",
                   ".........",
                   ".g.....g.",
                   ".gg...gg.",
                   "........."],
             legend={"1": "move_1_1", "2": "move_1_2", "3": "move_1_3", "4": "move_1_4", "5": "move_1_5",
                     "6": "move_1_6", "7": "move_1_7", "8": "move_1_8", "g": "sugar_bg"},
             move=30, targets=[(82, 5), (14, 20)], show=FIVE, star=(3000, 6000, 9000), features=True),
    19: dict(grid=["S.......S",
                   ".........",
                   ".o.....o.",
                   ".........",
                   "..uv.VU..",
                   "..WW.WW..",
                   "..xy.YX..",
                   ".fFf.fFf.",
                   ".fff.fff.",
                   ".........",
                   "....9...."],
             legend={"o": "obstacle_41", "u": "tp_down_1", "v": "tp_down_2", "U": "tp_down_3", "V": "tp_down_4",
                     "x": "tp_up_1", "y": "tp_up_2", "X": "tp_up_3", "Y": "tp_up_4", "f": "floor_21", "F": "floor_22"},
             move=32, targets=[(32, 12), (44, 2), (16, 20)], show="10:10:10:10:10:10:0:0:1:0",
             star=(3200, 6400, 9600), features=True),
    20: dict(grid=[".........",
                   ".........",
                   ".gg...gg.",
                   ".........",
                   "....m....",
                   ".........",
                   "..c...c..",
                   "...E.E...",
                   "..c...c..",
                   ".........",
                   "#...m...#"],
             legend={"g": "gift_box_2_1", "m": "milk_", "c": "cage_12"},
             move=35, targets=[(92, 4), (62, 4), (82, 6)], show=SIX, star=(3500, 7000, 10500), hard=1,
             features=True),
    # A belt of seven steps along row 3 whose step 4 is a hole and whose last
    # step sends to the first across the board, a bubble machine riding it;
    # linked obstacles in a 2 x 2 block and a line; a jam bottle over jam floors.
    21: dict(grid=[".........",
                   "....J....",
                   ".LL...L..",
                   ".LL...L..",
                   "......L..",
                   ".........",
                   ".ABCDEFG.",
                   ".........",
                   "..ff.ff..",
                   "........."],
             legend={"A": "move_1_1+grade_1_1", "B": "move_1_2+grade_1_1", "C": "move_1_3+grade_1_1",
                     "D": "-1+move_1_4", "E": "move_1_5+grade_1_1", "F": "move_1_6+pp_bg+grade_1_1",
                     "G": "move_1_7+grade_1_1", "L": "obstacle_61", "J": "bottle_9", "f": "floor_11"},
             move=30, targets=[(46, 7), (31, 6)], show=FIVE, star=(3000, 6000, 9000), features=True),
    # Dye cells of every value: colours 1-8, the jam piece, the haystack and
    # the four specials.
    22: dict(grid=[".........",
                   ".........",
                   ".a.b.c.d.",
                   ".........",
                   ".e.f.g.h.",
                   ".........",
                   ".i.j.k.l.",
                   ".........",
                   "..m...n..",
                   "........."],
             legend={c: "ranse_%d" % (i + 1) for i, c in enumerate("abcdefghijklmn")},
             move=30, targets=[(21, 4), (82, 6)], show=FIVE, star=(3000, 6000, 9000), features=True),
    # The tools' level: jellies for the hammer, bubbles and cages for the
    # cross, haystacks, and one colour twice as frequent for the colour ball.
    23: dict(grid=[".........",
                   ".........",
                   ".j.....j.",
                   "..p...p..",
                   "...c.c...",
                   "..h...h..",
                   ".j.....j.",
                   "..p...p..",
                   "...c.c...",
                   "..h...h.."],
             legend={"j": "jelly_2", "p": "paopao_2+grade_1_1", "c": "cage_12", "h": "103"},
             move=40, targets=[(84, 4), (21, 4), (11, 80)], show="20:10:10:10:10:0:0:0:0:0",
             star=(3000, 6000, 9000)),
    # The duel: two tiles each (the opponent's at the top), one dye cell.
    24: dict(grid=[".........",
                   ".o.....o.",
                   ".........",
                   ".........",
                   "....r....",
                   ".........",
                   ".........",
                   ".y.....y.",
                   "........."],
             legend={"o": "pk_2", "y": "pk_1", "r": "ranse_5"},
             mode=2, move=25, strength=2, targets=[], show=SIX, star=(3000, 6000, 9000), features=True),
}


def hand_level(n):
    h = HAND[n]
    b = board_from_grid(h["grid"], h["legend"])
    mode = h.get("mode", 1)
    number = h["strength"] if mode == 2 else len(h["targets"])
    rec = dict(mode=mode, move=h["move"], number=number, targets=h["targets"], show=h["show"],
               star=h["star"], sugar=h.get("sugar", 0), egg=h.get("egg", 0), grow=h.get("grow", 0),
               hard=h.get("hard", 0), features=h.get("features", False))
    return b, rec


# ---------------------------------------------------------------------------
# Levels 25-600, generated.

def mirror_cells(b, x, y):
    return sorted({(x, y), (b.cols - 1 - x, y)})


def add_mirrored(b, x, y, name):
    cells = mirror_cells(b, x, y)
    if all(b.can_add(cx, cy, name) for cx, cy in cells):
        for cx, cy in cells:
            b.add(cx, cy, name)
        return len(cells)
    return 0


def shape(b, r):
    """Holes, walls with portals and spawn openings, mirrored left to right."""
    cols, rows = b.cols, b.rows
    if r.chance(60):
        for x in range(r.between(1, 2)):
            add_mirrored(b, x, rows - 1, "-2")
    if r.chance(40):
        for x in range(r.between(1, 2)):
            add_mirrored(b, x, 0, "-1")
    if r.chance(35):
        add_mirrored(b, r.between(1, cols // 2 - 1), r.between(2, rows - 4), "-1")
    portals = 0
    if r.chance(45):
        yw = r.between(3, rows - 4)
        half = r.between(1, (cols - 1) // 2 - 1)
        left = r.between(1, cols // 2 - half) if cols // 2 - half >= 1 else 1
        xs = sorted({c for x in range(left, left + half) for c in (x, cols - 1 - x)})
        for x in xs:
            if b.can_add(x, yw, "-3"):
                b.add(x, yw, "-3")
        for x in xs:
            if portals < 4 and r.chance(60) and b.playable(x, yw + 1) and b.playable(x, yw - 1) \
                    and not b.has(x, yw + 1, "portal_entry") and not b.has(x, yw - 1, "portal_exit"):
                portals += 1
                b.add(x, yw + 1, "tp_down_%d" % portals)
                b.add(x, yw - 1, "tp_up_%d" % portals)


def free_for_blocker(b, x, y):
    return (b.playable(x, y) and not b.cells.get((x, y)) and y < b.rows - 1 and not b.spawn_cell(x, y))


def random_cells(b, r, count, test=free_for_blocker, lowest=0):
    """Up to `count` cells in mirrored pairs (left half picked at random)."""
    half = [(x, y) for y in range(lowest, b.rows) for x in range((b.cols + 1) // 2) if test(b, x, y)]
    r.shuffle(half)
    out = []
    for x, y in half:
        if len(out) >= count:
            break
        pair = [c for c in mirror_cells(b, x, y) if test(b, *c) and c not in out]
        if len(pair) == len(mirror_cells(b, x, y)):
            out += pair
    return out


def place(b, cells, name):
    placed = 0
    for x, y in cells:
        if b.can_add(x, y, name):
            b.add(x, y, name)
            if matches_at(b, x, y):
                b.remove(x, y, name)
            else:
                placed += 1
    return placed


def feature(b, r, kind, colours):
    """Lays one kind of blocker; returns the targets it allows (code, amount)."""
    if kind == "obstacle":
        t = r.pick([1, 2, 3, 4, 5])
        got = 0
        for x, y in random_cells(b, r, r.between(4, 8)):
            got += place(b, [(x, y)], "obstacle_%d%d" % (t, r.between(1, 3 if t != 5 else 1)))
        return [(40 + t, got)] if got else []
    if kind == "floor":
        k = r.pick([2, 3, 4, 5])
        w, h = r.between(2, b.cols - 2), r.between(2, 4)
        x0, y0 = (b.cols - w) // 2, r.between(1, b.rows - h - 2)
        got = 0
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                got += place(b, [(x, y)], "floor_%d%d" % (k, r.between(1, 2)))
        return [(30 + k, got)] if got else []
    if kind == "cage":
        place(b, random_cells(b, r, r.between(4, 8)), "cage_1%d" % r.between(1, 2))
        return []
    if kind == "bubble":
        place(b, random_cells(b, r, r.between(4, 8)), r.pick(["paopao_1", "paopao_2", "paopao_21"]))
        return []
    if kind == "haystack":
        got = place(b, random_cells(b, r, r.between(4, 8)), "10%d" % r.between(1, 3))
        return [(21, got)] if got else []
    if kind == "jelly":
        got = place(b, random_cells(b, r, r.between(4, 8)), "jelly_%d" % r.between(1, 2))
        return [(84, got)] if got else []
    if kind == "kala":
        got = place(b, random_cells(b, r, r.between(2, 4), lowest=1), "luobo_1%d" % r.between(1, 2))
        return [(61, got + got // 2)] if got else []
    if kind == "milk":
        got = place(b, random_cells(b, r, r.between(2, 4), lowest=1), r.pick(["milk_", "luobo_21"]))
        return [(62, 2 * got)] if got else []
    if kind == "gift":
        targets = []
        for g in range(1, r.between(1, 2) + 1):
            size = r.between(2, 4)
            spots = [(x, y) for y in range(1, b.rows - 1) for x in range(b.cols - size + 1)
                     if all(free_for_blocker(b, x + i, y) for i in range(size))]
            if not spots:
                break
            x, y = r.pick(spots)
            level = r.between(1, 2)
            got = sum(place(b, [(x + i, y)], "gift_box_%d_%d" % (g, level)) for i in range(size))
            targets.append((90 + g, got))
        return [t for t in targets if t[1]]
    if kind == "sugar":
        # two sugar boxes side by side and a third one step away: one swap matches them
        spots = [(x, y) for y in range(1, b.rows - 1) for x in range(b.cols - 3)
                 if all(free_for_blocker(b, x + i, y) for i in range(4))]
        if not spots:
            return []
        x, y = r.pick(spots)
        got = place(b, [(x, y), (x + 1, y), (x + 3, y)], "sugar_box")
        return [(70, 2 * got)] if got == 3 else []
    if kind == "stripe":
        place(b, random_cells(b, r, 2), "%d%d" % (r.between(1, colours), r.between(1, 2)))
        return [(82, 0)]
    return []


FEATURES = ["obstacle", "floor", "cage", "bubble", "haystack", "jelly", "kala", "milk", "gift", "sugar", "stripe"]


def round5(v):
    return max(5, int(v) // 5 * 5)


def generated_level(n, attempt):
    r = Rng(n * 1000 + attempt)
    b = Board(r.between(7, 9), r.between(8, 11))
    shape(b, r)
    colours = 5 if n < 150 or r.chance(50) else 6
    show = ":".join(["10"] * colours + ["0"] * (10 - colours))
    stars = 3000 + 40 * n
    star = (stars, stars * 2, stars * 3)
    hard = 1 if n % 10 == 0 else 0
    if n % 25 == 24:
        place(b, random_cells(b, r, r.between(2, 4), lowest=0), r.pick(["cage_11", "obstacle_11"]))
        low = [(x, 0) for x in range(b.cols) if b.playable(x, 0) and not b.cells.get((x, 0))]
        high = [(x, b.rows - 2) for x in range(b.cols) if b.playable(x, b.rows - 2) and not b.cells.get((x, b.rows - 2))]
        for (x, y) in r.shuffle(low)[:2]:
            b.add(x, y, "pk_1")
        for (x, y) in r.shuffle(high)[:2]:
            b.add(x, y, "pk_2")
        goal = min(30 + n % 9, len(b.playable_cells()) * 3 // 5)
        rec = dict(mode=2, move=goal, number=1 + (n // 100) % 3, targets=[], show=SIX, star=star,
                   sugar=0, egg=0, grow=0, hard=hard, features=False)
        return b, rec
    kinds = r.shuffle(list(FEATURES))[:1 + (n > 40) + (n > 150 and r.chance(60))]
    targets, sugar = [], 0
    for kind in kinds:
        got = feature(b, r, kind, colours)
        targets += got
        if kind == "sugar" and got:
            sugar = r.between(5, 10)
    if r.chance(20):
        place(b, random_cells(b, r, 2), "0")
    move = 22 + n % 11 + 2 * len(targets)
    weights = show.split(":")
    if any(code == 21 for code, _ in targets) and r.chance(50):
        weights[9] = "%d" % (100 * r.between(1, 2) + 3)  # haystacks among the random pieces too
        show = ":".join(weights)
    final = []
    for code, amount in targets:
        if code == 82:
            amount = max(3, move // 6)
        final.append((code, amount))
    if len(final) < 4 and (not final or r.chance(50)):
        final.append((11 + r.below(colours), round5(move * r.between(60, 100) / 100)))
    r.shuffle(final)
    final = final[:4]
    rec = dict(mode=1, move=move, number=len(final), targets=final, show=show, star=star,
               sugar=sugar, egg=0, grow=0, hard=hard, features=False)
    return b, rec


# ---------------------------------------------------------------------------
# The guided lessons: the steps that read the level's guide values ("grade_S_V"
# objects: value 1 lights the cell at step index S, 2 also makes it a hand
# cell). A forced move ("left" or "down") needs two neighbouring hand cells
# whose swap matches with the pieces fixed on the map, so it matches whatever
# the random pieces are; a tool step ("tap") one hand cell with a piece; an
# information step lights the cells that carry a value at its index.
# level -> [(index, kind)], kind "left", "down", "tap", "info".

GUIDES = {
    1: [(2, "left")], 2: [(1, "left"), (3, "left"), (4, "left")],
    3: [(1, "left"), (2, "left"), (3, "down"), (4, "down")], 4: [(1, "down"), (2, "down")],
    6: [(1, "left"), (2, "left")], 9: [(2, "tap")], 12: [(2, "tap")], 13: [(1, "info")], 14: [(1, "info")],
    17: [(1, "info")], 21: [(1, "info")], 23: [(1, "info")], 25: [(2, "tap")], 29: [(1, "info"), (2, "info")],
    31: [(1, "info")], 36: [(1, "info")], 51: [(1, "info")], 151: [(1, "info")], 152: [(1, "info")],
    153: [(1, "info")], 191: [(1, "info")], 251: [(1, "down"), (2, "info"), (3, "down")], 311: [(1, "info")],
    351: [(1, "info")], 431: [(1, "info"), (2, "info")],
    471: [(1, "info"), (2, "down"), (3, "down"), (4, "info")],
}
# The colour of the pieces a forced move of a generated level is fixed with.
GUIDE_COLOUR = 1
# How many cells an information step of a generated level lights.
GUIDE_LIGHTS = 4


def guide_values(b, index):
    """(x, y) -> value of the cells carrying a guide object for step `index`."""
    out = {}
    for x, y, name in b.objects():
        if form_of(name) == 9 and atoi(name[6:7]) == index:
            out[(x, y)] = number_at(name, 8)
    return out


def forced_swap_matches(b, cells):
    """Some pair of neighbouring cells swapped matches with the fixed pieces."""
    for (x, y) in cells:
        for (dx, dy) in ((1, 0), (0, 1)):
            other = (x + dx, y + dy)
            if other not in cells:
                continue
            trial = Board(b.cols, b.rows)
            trial.cells = {k: [n for n in v if not piece_of(n)] for k, v in b.cells.items()}
            for k, v in b.cells.items():
                pieces = [n for n in v if piece_of(n)]
                target = other if k == (x, y) else (x, y) if k == other else k
                trial.cells.setdefault(target, []).extend(pieces)
            if any(trial.piece(*c) and trial.piece(*c)[0] <= 9 and matches_at(trial, *c) for c in ((x, y), other)):
                return True
    return False


def check_guide(n, b):
    for index, kind in GUIDES.get(n, []):
        values = guide_values(b, index)
        hands = [c for c, v in values.items() if v >= 2]
        where = "guide step %d: " % index
        if kind == "info":
            if not values:
                raise LevelError(where + "lights no cell")
        elif kind == "tap":
            if not hands or any(not b.playable(*c) or b.blocked(*c) for c in hands):
                raise LevelError(where + "no hand cell a tool can be used on")
        else:
            if not any(abs(a[0] - c[0]) + abs(a[1] - c[1]) == 1 for a in hands for c in hands):
                raise LevelError(where + "no two neighbouring hand cells")
            if any(b.slots(*c) & {"cage", "bubble"} for c in hands):
                raise LevelError(where + "a hand cell's piece can not move")
            if not forced_swap_matches(b, hands):
                raise LevelError(where + "the forced swap makes no match with the fixed pieces")
            last = sorted(hands, key=lambda c: (c[1], c[0]))[-1]
            if kind == "left" and (last[0] - 1, last[1]) not in hands:
                raise LevelError(where + "the hand swipes left from %s onto no hand cell" % (last,))
            if kind == "down" and (last[0], last[1] - 1) not in hands:
                raise LevelError(where + "the hand swipes down from %s onto no hand cell" % (last,))


def plain_cell(b, x, y):
    return b.playable(x, y) and not b.cells.get((x, y))


def add_forced_down(b, index, from_top):
    """A forced swipe down on a generated board: the hand cells (x, y + 1),
    holding the fixed piece, and (x, y); the lit pair beside (x, y) holds the
    same colour. The first such spot from the top left, or the bottom right."""
    rows = range(b.rows - 2, -1, -1) if from_top else range(0, b.rows - 1)
    cols = range(0, b.cols) if from_top else range(b.cols - 1, -1, -1)
    c = str(GUIDE_COLOUR)
    for y in rows:
        for x in cols:
            for side in (1, -1):
                lit = [(x + side, y), (x + 2 * side, y)]
                spot = [(x, y), (x, y + 1)] + lit
                if all(plain_cell(b, *cell) for cell in spot):
                    b.add(x, y + 1, c)
                    b.add(x, y + 1, "grade_%d_2" % index)
                    b.add(x, y, "grade_%d_2" % index)
                    for lx, ly in lit:
                        b.add(lx, ly, c)
                        b.add(lx, ly, "grade_%d_1" % index)
                    return
    raise LevelError("no room for the forced move of guide step %d" % index)


def add_guide(n, b):
    """The guide objects of a generated guided level."""
    steps = GUIDES.get(n, [])
    forced = [i for i, kind in steps if kind == "down"]
    for k, index in enumerate(forced):
        add_forced_down(b, index, from_top=k == 0)
    for index, kind in steps:
        if kind == "tap":
            cells = [c for c in b.playable_cells() if plain_cell(b, *c)]
            if not cells:
                raise LevelError("no cell for the tool step")
            x, y = min(cells, key=lambda c: abs(c[0] - b.cols // 2) + abs(c[1] - b.rows // 2))
            b.add(x, y, "grade_%d_2" % index)
        elif kind == "info":
            # The blockers first, then the middle of the board.
            cells = b.playable_cells()
            cells.sort(key=lambda c: (not b.cells.get(c), abs(c[0] - b.cols // 2) + abs(c[1] - b.rows // 2)))
            lit = 0
            for x, y in cells:
                if lit < GUIDE_LIGHTS and b.can_add(x, y, "grade_%d_1" % index):
                    b.add(x, y, "grade_%d_1" % index)
                    lit += 1


def level(n):
    if n in HAND:
        b, rec = hand_level(n)
        check(n, b, rec)
        return b, rec
    last = None
    for attempt in range(50):
        b, rec = generated_level(n, attempt)
        try:
            add_guide(n, b)
        except LevelError as e:
            last = LevelError("level %d: %s" % (n, e))
            continue
        if any(FEATURE_FAMILIES(code) for code, _ in rec["targets"]):
            raise LevelError("level %d: generated a target only a feature level credits" % n)
        try:
            check(n, b, rec)
            return b, rec
        except LevelError as e:
            last = e
    raise last


# ---------------------------------------------------------------------------
# Output.

def tmx(b):
    w, h = b.cols + 2, b.rows + 2
    objects = list(b.objects())
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<map version="1.10" tiledversion="1.10.2" orientation="orthogonal" renderorder="right-down" '
           'width="%d" height="%d" tilewidth="%d" tileheight="%d" infinite="0" nextlayerid="3" nextobjectid="%d">'
           % (w, h, CELL, CELL, len(objects) + 1),
           ' <tileset firstgid="1" name="board" tilewidth="%d" tileheight="%d" tilecount="2" columns="2">' % (CELL, CELL),
           '  <image source="board_tiles.png" width="%d" height="%d"/>' % (2 * CELL, CELL),
           ' </tileset>',
           ' <layer id="1" name="bg" width="%d" height="%d">' % (w, h),
           '  <data encoding="csv">']
    rows = []
    for ty in range(h):  # file rows from the top
        y = h - 2 - ty
        rows.append(",".join("1" if b.playable(tx - 1, y) else "2" for tx in range(w)))
    out.append(",\n".join(rows))
    out += ['</data>', ' </layer>', ' <objectgroup id="2" name="obj">']
    for i, (x, y, name) in enumerate(objects, start=1):
        out.append('  <object id="%d" name="%s" x="%d" y="%d" width="%d" height="%d"/>'
                   % (i, name, (x + 1) * CELL, (h - y - 2) * CELL, CELL, CELL))
    out += [' </objectgroup>', '</map>', '']
    return "\n".join(out)


def catalogue(records):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
             '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', '<dict>']
    for n, rec in enumerate(records, start=1):
        lines.append("\t<key>%d</key>" % n)
        lines.append("\t<dict>")
        fields = [("mode", "integer", rec["mode"]), ("move", "integer", rec["move"]),
                  ("sugar", "string", rec["sugar"]), ("egg", "string", rec["egg"]),
                  ("conditionnumber", "string", rec["number"])]
        if rec["mode"] == 1:
            fields.append(("condition", "string", ",".join("%d:%d" % t for t in rec["targets"])))
        fields += [("show", "string", rec["show"]), ("grow", "string", rec["grow"]),
                   ("star", "string", "%d:%d:%d" % rec["star"]), ("hard", "string", rec["hard"])]
        for key, kind, value in fields:
            lines.append("\t\t<key>%s</key><%s>%s</%s>" % (key, kind, value, kind))
        lines.append("\t</dict>")
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines)


HAND_LEVELS = 24
DUEL_LEVEL = 24

# Every board feature and after-cascade action the hand-made levels must show.
SHOWN = {"belt", "belt jump", "belt gap", "belt bubble machine", "task under floor", "portal", "link block",
         "link line", "big obstacle", "two big obstacles of one tens digit", "sugar background",
         "dye 1-14", "popcorn machine", "bottle", "jam bottle", "sugar bottle", "bubble machine", "egg",
         "spreading"}


def shown_by(b, rec):
    """The features and actions of SHOWN that one level shows."""
    out = set()
    names = lambda form: [(x, y, n) for x, y, n in b.objects() if form_of(n) == form]
    for steps in conveyor_paths(b).values():
        out.add("belt")
        first, last = steps[1], steps[max(steps)]
        if abs(first[0] - last[0]) > 1 or abs(first[1] - last[1]) > 1:
            out.add("belt jump")
        if any(not b.playable(*c) for c in steps.values()):
            out.add("belt gap")
        if any(b.has(x, y, "bubble_machine") for x, y in steps.values()):
            out.add("belt bubble machine")
    if names(7) and all(b.has(x, y, "floor") for x, y, _ in names(7)):
        out.add("task under floor")
    if names(10) and names(11):
        out.add("portal")
    linked = {(x, y) for x, y, n in names(4) if number_at(n, 9) // 10 == 6}
    for x, y in linked:
        if {(x + 1, y), (x, y + 1), (x + 1, y + 1)} <= linked:
            out.add("link block")
        if (x, y + 1) in linked and (x, y + 2) in linked and (x + 1, y) not in linked and (x - 1, y) not in linked:
            out.add("link line")
    blocks = big_obstacles(b)
    if blocks:
        out.add("big obstacle")
        tens = [nn // 10 for nn in blocks]
        if len(tens) != len(set(tens)):
            out.add("two big obstacles of one tens digit")
    if names(14):
        out.add("sugar background")
    if {number_at(n, 6) for _, _, n in names(16)} >= set(range(1, 15)):
        out.add("dye 1-14")
    if names(18):
        out.add("popcorn machine")
    bottles = {number_at(n, 7) % 10 for _, _, n in names(20)}
    if bottles & set(range(1, 9)):
        out.add("bottle")
    if 9 in bottles:
        out.add("jam bottle")
    if names(19):
        out.add("sugar bottle")
    if names(22):
        out.add("bubble machine")
    if any(number_at(n, 4) >= 1 for _, _, n in names(24)):
        out.add("egg")
    if rec["grow"] and any(number_at(n, 9) // 10 >= 5 for _, _, n in names(4)):
        out.add("spreading")
    return out


def check_hand_coverage(levels):
    hand = levels[:HAND_LEVELS]
    forms = {form_of(n) for b, _ in hand for names in b.cells.values() for n in names}
    missing = set(range(1, FORM_COUNT + 1)) - forms
    if missing:
        raise LevelError("levels 1-%d never use the forms %s" % (HAND_LEVELS, sorted(missing)))
    families = set()
    for _, rec in hand:
        for code, _ in rec["targets"]:
            families.add(code if code in (61, 62, 70, 81, 82, 83, 84) else code // 10 * 10)
    if families != FAMILIES:
        raise LevelError("levels 1-%d miss the target families %s" % (HAND_LEVELS, sorted(FAMILIES - families)))
    shown = set().union(*(shown_by(b, rec) for b, rec in hand))
    if shown != SHOWN:
        raise LevelError("levels 1-%d never show %s" % (HAND_LEVELS, sorted(SHOWN - shown)))
    duels = [i + 1 for i, (_, rec) in enumerate(hand) if rec["mode"] != 1]
    if duels != [DUEL_LEVEL]:
        raise LevelError("levels 1-%d hold the duels %s, not level %d alone" % (HAND_LEVELS, duels, DUEL_LEVEL))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets")
    try:
        levels = [level(n) for n in range(1, LEVELS + 1)]
        check_hand_coverage(levels)
    except LevelError as e:
        sys.exit("make_levels: %s" % e)
    os.makedirs(os.path.join(root, "map"), exist_ok=True)
    for n, (b, _) in enumerate(levels, start=1):
        with open(os.path.join(root, "map", "map%d.tmx" % n), "w", encoding="utf-8", newline="\n") as f:
            f.write(tmx(b))
    with open(os.path.join(root, "target.xml"), "w", encoding="utf-8", newline="\n") as f:
        f.write(catalogue([rec for _, rec in levels]))
    print("%d levels written under %s" % (LEVELS, root))


if __name__ == "__main__":
    main()
