#!/usr/bin/env python3
"""Every include of the project's own headers names its folder, and no
include runs up the layers: a folder includes only its own headers and those
of the libraries its library reaches in the graph of docs/ARCHITECTURE.md.
Usage: check_includes.py REPOSITORY"""
import os
import re
import sys

root = sys.argv[1]
with open(os.path.join(root, "docs", "ARCHITECTURE.md"), encoding="utf-8") as f:
    doc = f.read()

# "vireska_ui        -> vireska_readout, vireska_decoders, Qt6::Widgets"
reaches = {}
for left, right in re.findall(r"^(\S[^\n]*?)\s+->\s+([^\n]*)$", doc, re.M):
    targets = [t.strip() for t in re.sub(r"\(.*\)", "", right).split(",")]
    for name in left.split(","):
        reaches.setdefault(name.strip(), set()).update(
            t for t in targets if t.startswith("vireska_"))
layers = {name[len("vireska_"):] for name in reaches if name.startswith("vireska_")}
if not layers:
    sys.exit("FAIL: no library graph in docs/ARCHITECTURE.md")


def below(name, seen=None):
    seen = set() if seen is None else seen
    for t in reaches.get(name, ()):
        if t not in seen:
            seen.add(t)
            below(t, seen)
    return {t[len("vireska_"):] for t in seen}


# What each folder may include besides its own headers: its library's reach;
# tools/ and fuzz/ that of the programs they hold.
allowed = {layer: below("vireska_" + layer) for layer in layers}
allowed["tools"] = below("vireska-decode")
allowed["fuzz"] = below("fuzz_jpeg") | below("fuzz_bmp")

headers = set()
for folder in layers | {"tools", "fuzz", "tests", "bench"}:
    for dirpath, _, names in os.walk(os.path.join(root, folder)):
        for n in names:
            if n.endswith(".h"):
                headers.add(os.path.relpath(os.path.join(dirpath, n), root).replace(os.sep, "/"))
by_name = {}
for h in headers:
    by_name.setdefault(os.path.basename(h), []).append(h)

faults = []
checked = 0
for folder in sorted(layers | {"tools", "fuzz", "tests", "bench"}):
    for dirpath, _, names in os.walk(os.path.join(root, folder)):
        for n in sorted(names):
            if not n.endswith((".cpp", ".h", ".h.in")):
                continue
            path = os.path.relpath(os.path.join(dirpath, n), root).replace(os.sep, "/")
            with open(os.path.join(root, path), encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
                    if not m:
                        continue
                    checked += 1
                    included = m.group(1)
                    where = "%s:%d: %s" % (path, number, included)
                    if "/" not in included:
                        # A platform's test header is chosen by the build.
                        chosen = [h for h in by_name.get(included, [])
                                  if h.startswith(("tests/posix/", "tests/windows/"))]
                        if included in by_name and not chosen:
                            faults.append(where + " does not name its folder")
                        continue
                    if included not in headers:
                        faults.append(where + " is no header of the project")
                        continue
                    layer = included.split("/")[0]
                    if folder in allowed and layer != folder and layer not in allowed[folder]:
                        faults.append("%s runs up the layers: %s reaches %s" % (
                            where, folder, ", ".join(sorted(allowed[folder])) or "nothing"))

for fault in faults:
    print("FAIL: " + fault)
if faults:
    sys.exit(1)
print("%d includes checked against the layers of %d libraries" % (checked, len(layers)))
print("1 passed, 0 failed")
