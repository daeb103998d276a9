"""merge_texts.py FILE: merges the texts given on standard input (a JSON
object of key to line, UTF-8) into the text list FILE (a plist dictionary),
ours winning on a key, and writes it back sorted by key. A missing FILE is
started empty."""
import json
import os
import plistlib
import sys

path = sys.argv[1]
lines = json.loads(sys.stdin.buffer.read())
texts = {}
if os.path.exists(path):
    with open(path, "rb") as f:
        texts = plistlib.load(f)
texts.update(lines)
with open(path + ".new", "wb") as f:
    plistlib.dump(texts, f, sort_keys=True)
os.replace(path + ".new", path)
