#!/usr/bin/python3
"""Writes a player store for demos and tests of the in-level tools and the
level-start boosters: the three tools unlocked ("grade_tool_0".."grade_tool_2"
true) with three of each ("tool_0".."tool_2"), two of each booster
("out_tool_1".."out_tool_3"), and the lessons of the guided levels seen
("grade_1".."grade_471" true), so a level plays without its lesson. Pass it
to the host with --store FILE.

The file is the PlayerStore format (docs/store.md): one SQLite table
store(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value TEXT NOT NULL),
values as text, on the rollback journal at rest. An existing file is replaced,
so the same command always writes the same content.

    tools/make_demo_store.py FILE
"""
import os
import sqlite3
import sys

ENTRIES = [
    ("grade_tool_0", "bool", "true"),
    ("grade_tool_1", "bool", "true"),
    ("grade_tool_2", "bool", "true"),
    ("tool_0", "int", "3"),
    ("tool_1", "int", "3"),
    ("tool_2", "int", "3"),
    ("out_tool_1", "int", "2"),
    ("out_tool_2", "int", "2"),
    ("out_tool_3", "int", "2"),
]
# The levels with a lesson.
GUIDED = [1, 2, 3, 4, 6, 9, 12, 13, 14, 17, 21, 23, 25, 29, 31, 36, 51, 151, 152, 153, 191, 251, 311, 351, 431, 471]
ENTRIES += [("grade_%d" % n, "bool", "true") for n in GUIDED]


def main(argv):
    if len(argv) != 2 or argv[1].startswith("-"):
        print("usage: make_demo_store.py FILE", file=sys.stderr)
        return 2
    path = argv[1]
    for suffix in ("", "-journal", "-wal", "-shm"):
        if os.path.exists(path + suffix):
            os.remove(path + suffix)
    db = sqlite3.connect(path)
    db.execute("PRAGMA journal_mode=DELETE")
    db.execute("CREATE TABLE store(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value TEXT NOT NULL)")
    db.executemany("INSERT INTO store(key, type, value) VALUES (?, ?, ?)", ENTRIES)
    db.commit()
    db.close()
    print("demo store written to %s" % path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
