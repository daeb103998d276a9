#!/usr/bin/python3
"""Writes the carnival's 24 mission maps, assets/jiannianhua/map/map<M>_<V>.tmx
for missions 1-8 and variants 1-3, in the same TMX form as the level maps
(tools/make_levels.py: a one-cell border, the object group "obj") with the
mission's values in the map's property list, in the tile-map editor's typed
form: "move", "sugar", "egg" and "grow" as int, "condition", "star" and
"show" as string.

Deterministic: each variant is drawn by a generator seeded by its mission and
variant. The boards are built and checked with the level generator's board
model (objects on the board, one per slot, no initial match, every cell fed
by the refill, a first fill that always succeeds, targets the map can pay); a
variant that fails its checks is drawn again, and a mission that never passes
stops the script.

Missions harden from 1 to 8: bigger boards, more blockers, fewer spare moves.
Across the 24, "sugar" is above 0 in missions 3, 6 and 8, "egg" in missions 4,
5 and 8; mission 5 arms its growing obstacles ("grow" 1) and so does a variant
of mission 8; a variant of mission 7 carries growing obstacles with "grow" 2,
which leaves them still.

    tools/make_carnival_maps.py [ASSET_DIR]      (default: assets next to tools/)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_levels as ml  # noqa: E402

MISSIONS, VARIANTS = 8, 3

# mission -> (board columns, rows), blocker kinds, spare-move factor, sugar, egg, grow per variant
PLAN = {
    1: dict(size=((7, 7), (7, 8)), kinds=[], spare=1.0, sugar=0, egg=0, grow=(0, 0, 0)),
    2: dict(size=((7, 8), (8, 8)), kinds=["obstacle", "stripe", "haystack"], spare=1.0, sugar=0, egg=0,
            grow=(0, 0, 0)),
    3: dict(size=((7, 8), (8, 9)), kinds=["floor", "sugar", "obstacle"], spare=0.9, sugar=6, egg=0, grow=(0, 0, 0)),
    4: dict(size=((8, 8), (8, 9)), kinds=["cage", "haystack", "jelly"], spare=0.9, sugar=0, egg=3, grow=(0, 0, 0)),
    5: dict(size=((8, 9), (9, 9)), kinds=["growing", "cage"], spare=0.85, sugar=0, egg=4, grow=(1, 1, 1)),
    6: dict(size=((8, 9), (9, 10)), kinds=["jelly", "bubble", "sugar", "floor"], spare=0.8, sugar=8, egg=0,
            grow=(0, 0, 0)),
    7: dict(size=((9, 9), (9, 10)), kinds=["gift", "kala", "obstacle"], spare=0.75, sugar=0, egg=0, grow=(0, 2, 0)),
    8: dict(size=((9, 10), (9, 11)), kinds=["milk", "floor", "obstacle", "growing", "cage"], spare=0.7, sugar=5,
            egg=3, grow=(0, 0, 1)),
}


def growing(b, r):
    """Growing obstacles (obstacle type 5): they spread while "grow" is 1."""
    got = 0
    for x, y in ml.random_cells(b, r, r.between(2, 4), lowest=1):
        got += ml.place(b, [(x, y)], "obstacle_51")
    return [(45, got)] if got else []


def variant(m, v, attempt):
    plan = PLAN[m]
    r = ml.Rng(m * 10000 + v * 100 + attempt)
    (c0, r0), (c1, r1) = plan["size"]
    b = ml.Board(r.between(c0, c1), r.between(r0, r1))
    if m >= 3:
        ml.shape(b, r)
    colours = 5 if m < 6 else 6
    show = ":".join(["10"] * colours + ["0"] * (10 - colours))
    grow = plan["grow"][v - 1]
    kinds = list(plan["kinds"])
    if m == 7 and grow == 2:
        kinds.append("growing")
    r.shuffle(kinds)
    kinds = kinds[:1 + (m >= 4) + (m >= 7)] if kinds else []
    if m == 5 or (m == 8 and grow == 1):
        kinds = ["growing"] + [k for k in kinds if k != "growing"][:1]
    targets = []
    for kind in kinds:
        targets += growing(b, r) if kind == "growing" else ml.feature(b, r, kind, colours)
    sugar = plan["sugar"] if v != 2 or m == 8 else 0
    egg = plan["egg"] if v != 3 or m in (5, 8) else 0
    if sugar and r.chance(60) and not any(code == 70 for code, _ in targets):
        targets.append((70, 4 + m // 2))
    move = 18 + 2 * m + 3 * len(targets)
    final = []
    for code, amount in targets:
        if code == 82:
            amount = max(3, move // 8)
        final.append((code, amount))
    if len(final) < 4 and (not final or m == 5 or r.chance(60)):
        final.append((11 + r.below(colours), ml.round5(move * plan["spare"] * r.between(50, 70) / 100)))
    final = final[:4]
    star = (1500 + 400 * m, 3000 + 800 * m, 4500 + 1200 * m)
    rec = dict(mode=1, move=move, number=len(final), targets=final, show=show, star=star,
               sugar=sugar, egg=egg, grow=grow, hard=0, features=False)
    return b, rec


def mission_map(m, v):
    last = None
    for attempt in range(80):
        b, rec = variant(m, v, attempt)
        if m == 5 and not any(code == 45 for code, _ in rec["targets"]):
            last = ml.LevelError("mission 5 variant %d: no growing obstacle" % v)
            continue
        try:
            ml.check(0, b, rec)
            return b, rec
        except ml.LevelError as e:
            last = ml.LevelError("mission %d variant %d: %s" % (m, v, e))
    raise last


def tmx(b, rec):
    props = [' <properties>',
             '  <property name="move" type="int" value="%d"/>' % rec["move"],
             '  <property name="condition" value="%s"/>' % ",".join("%d:%d" % t for t in rec["targets"]),
             '  <property name="sugar" type="int" value="%d"/>' % rec["sugar"],
             '  <property name="egg" type="int" value="%d"/>' % rec["egg"],
             '  <property name="star" value="%d:%d:%d"/>' % rec["star"],
             '  <property name="grow" type="int" value="%d"/>' % rec["grow"],
             '  <property name="show" value="%s"/>' % rec["show"],
             ' </properties>']
    lines = ml.tmx(b).split("\n")
    return "\n".join(lines[:2] + props + lines[2:])


def check_pack(maps):
    """The pack as a whole: every kind of mission the carnival shows."""
    recs = [rec for _, rec in maps.values()]
    need = [("sugar > 0", sum(1 for r in recs if r["sugar"] > 0), 3),
            ("egg > 0", sum(1 for r in recs if r["egg"] > 0), 3),
            ("grow 1 with growing obstacles",
             sum(1 for b, r in maps.values() if r["grow"] == 1 and b.count(lambda n: n == "obstacle_51")), 2),
            ("grow 2", sum(1 for r in recs if r["grow"] == 2), 1)]
    for what, got, least in need:
        if got < least:
            raise ml.LevelError("the pack has %d maps with %s, at least %d wanted" % (got, what, least))
    for (m, v), (_, r) in maps.items():
        if not 1 <= len(r["targets"]) <= 4:
            raise ml.LevelError("mission %d variant %d has %d targets" % (m, v, len(r["targets"])))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets")
    try:
        maps = {(m, v): mission_map(m, v) for m in range(1, MISSIONS + 1) for v in range(1, VARIANTS + 1)}
        check_pack(maps)
    except ml.LevelError as e:
        sys.exit("make_carnival_maps: %s" % e)
    out = os.path.join(root, "jiannianhua", "map")
    os.makedirs(out, exist_ok=True)
    for (m, v), (b, rec) in sorted(maps.items()):
        with open(os.path.join(out, "map%d_%d.tmx" % (m, v)), "w", encoding="utf-8", newline="\n") as f:
            f.write(tmx(b, rec))
    print("%d mission maps written under %s" % (len(maps), out))


if __name__ == "__main__":
    main()
