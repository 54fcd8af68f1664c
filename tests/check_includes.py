#!/usr/bin/env python3
"""The layers of src/ and which may include which: a layer includes only layers below it, so the
include graph has no arrow upward and no circle. Fails, naming file and line, on an include
outside the list, and on a folder of src/ that has no row here.

Usage: check_includes.py SRC_DIR
"""
import pathlib
import re
import sys

# Each layer and the layers it may use, from the bottom up.
LAYERS = {
    "common": [],
    "catalogue": [],
    "translation": ["common"],
    "settings": ["common", "translation"],
    "transfer": ["common", "translation"],
    "web": ["catalogue", "common", "translation"],
    "workflow": ["catalogue", "common", "settings", "transfer", "translation"],
    "widgets": ["translation"],
    "dialogs": ["catalogue", "common", "settings", "transfer", "translation", "web", "widgets",
                "workflow"],
    "mainwindow": ["catalogue", "common", "dialogs", "settings", "transfer", "translation", "web",
                   "widgets", "workflow"],
    "cli": ["catalogue", "common", "settings", "transfer", "translation", "web", "workflow"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/')


def acyclic(layers):
    """True when the allowed uses themselves form no circle."""
    state = {}

    def visit(layer):
        if state.get(layer) == "open":
            return False
        if state.get(layer) == "done":
            return True
        state[layer] = "open"
        ok = all(visit(used) for used in layers[layer])
        state[layer] = "done"
        return ok

    return all(visit(layer) for layer in layers)


def main():
    src = pathlib.Path(sys.argv[1])
    problems = []
    if not acyclic(LAYERS):
        problems.append("the list of layers itself has a circle")
    for folder in sorted(p for p in src.iterdir() if p.is_dir()):
        if folder.name not in LAYERS:
            problems.append(f"{folder}: a folder of src/ without a row in {__file__}")
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        layer = path.relative_to(src).parts[0]
        if layer not in LAYERS:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            used = match.group(1)
            if used == layer or used not in LAYERS:
                continue
            if used not in LAYERS[layer]:
                problems.append(f"{path}:{number}: {layer} includes {used} ({line.strip()})")
    for problem in problems:
        print(problem)
    print(f"{len(problems)} include(s) outside the layers" if problems else "layers kept")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
