#!/usr/bin/python3
"""Writes assets/target.xml, the level catalogue of the demo pack.

Deterministic: the same script always writes the same file. Levels 1-20 are
hand-made (every target family once, duel and hard levels among them); the
later levels cycle through a few templates with growing moves and stars.

    tools/make_catalogue.py [OUTPUT]      (default: assets/target.xml)
"""
import os
import sys

SIX = "10:10:10:10:10:10:0:0:0:0"
FIVE = "10:10:10:10:10:0:0:0:0:0"
FOUR = "12:12:12:12:0:0:0:0:0:0"

# (mode, move, conditionnumber, condition, show, star, sugar, egg, grow, hard)
FIRST = [
    (1, 20, 1, "12:15", FIVE, "800:1600:2400", 0, 0, 0, 0),          # 1 one colour
    (1, 22, 2, "11:20,13:20", FIVE, "1000:2000:3000", 0, 0, 0, 0),     # 2 two colours
    (1, 25, 2, "41:12,14:15", FIVE, "1200:2500:3800", 0, 0, 0, 0),     # 3 obstacles
    (1, 25, 1, "32:20", SIX, "1500:3000:4500", 0, 0, 0, 0),            # 4 floor tiles
    (1, 28, 1, "31:25", SIX, "1800:3600:5400", 0, 0, 0, 1),            # 5 jam (hard)
    (1, 25, 2, "21:10,15:18", FIVE, "1500:3000:4500", 0, 0, 0, 0),     # 6 haystacks
    (1, 30, 1, "51:2", SIX, "2000:4000:6000", 0, 0, 0, 0),             # 7 task pictures
    (2, 30, 1, "", FIVE, "2000:4000:6000", 0, 0, 0, 0),                # 8 duel, strength 1
    (1, 28, 1, "61:8", FIVE, "2000:4000:6000", 0, 0, 0, 0),            # 9 kala
    (1, 30, 1, "62:6", SIX, "2200:4400:6600", 0, 0, 0, 1),             # 10 milk (hard)
    (1, 25, 1, "70:12", FIVE, "2200:4400:6600", 10, 0, 0, 0),          # 11 sugar coats
    (1, 28, 1, "81:10", SIX, "2400:4800:7200", 0, 0, 0, 0),            # 12 popcorn
    (1, 30, 2, "82:8,16:20", SIX, "2400:4800:7200", 0, 0, 0, 0),       # 13 stripes
    (1, 32, 1, "83:2", FIVE, "2600:5200:7800", 0, 0, 0, 0),            # 14 big obstacles
    (1, 30, 1, "84:15", FIVE, "2600:5200:7800", 0, 0, 1, 0),           # 15 jellies, growing
    (1, 30, 1, "91:6", SIX, "2800:5600:8400", 0, 10, 0, 0),            # 16 gift boxes, eggs
    (1, 35, 4, "11:25,12:25,43:10,84:8", SIX, "3000:6000:9000", 0, 0, 0, 1),  # 17 four targets (hard)
    (2, 36, 2, "", SIX, "3000:6000:9000", 0, 0, 0, 0),                 # 18 duel, strength 2
    (1, 30, 3, "45:12,33:15,19:10", SIX, "3200:6400:9600", 5, 5, 0, 0),  # 19 mixed
    (1, 40, 3, "92:5,62:4,82:6", SIX, "3500:7000:10500", 0, 0, 1, 1),  # 20 mixed (hard)
]

# Later levels: (conditionnumber, condition, show, sugar, egg, grow)
TEMPLATES = [
    (2, "12:30,14:30", FIVE, 0, 0, 0),
    (1, "42:18", SIX, 0, 0, 0),
    (2, "32:30,84:10", SIX, 0, 0, 1),
    (1, "62:8", FIVE, 0, 5, 0),
    (3, "11:24,21:8,82:6", SIX, 5, 0, 0),
    (2, "70:15,81:10", FOUR, 10, 0, 0),
]


def later(n):
    """The record of level n > 20."""
    stars = 3000 + 40 * n
    star = "%d:%d:%d" % (stars, stars * 2, stars * 3)
    hard = 1 if n % 10 == 0 else 0
    if n % 25 == 0:
        return (2, 30 + n % 9, 1 + (n // 100) % 3, "", SIX, star, 0, 0, 0, hard)
    number, condition, show, sugar, egg, grow = TEMPLATES[n % len(TEMPLATES)]
    return (1, 24 + n % 13, number, condition, show, star, sugar, egg, grow, hard)


def record(n):
    return FIRST[n - 1] if n <= len(FIRST) else later(n)


def write(out):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
             '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', '<dict>']
    for n in range(1, 601):
        mode, move, number, condition, show, star, sugar, egg, grow, hard = record(n)
        lines.append("\t<key>%d</key>" % n)
        lines.append("\t<dict>")
        fields = [("mode", "integer", mode), ("move", "integer", move),
                  ("sugar", "string", sugar), ("egg", "string", egg),
                  ("conditionnumber", "string", number)]
        if mode == 1:
            fields.append(("condition", "string", condition))
        fields += [("show", "string", show), ("grow", "string", grow),
                   ("star", "string", star), ("hard", "string", hard)]
        for key, kind, value in fields:
            lines.append("\t\t<key>%s</key><%s>%s</%s>" % (key, kind, value, kind))
        lines.append("\t</dict>")
    lines += ["</dict>", "</plist>", ""]
    os.makedirs(os.path.dirname(out) or ".", exist_ok=True)
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "target.xml"))
