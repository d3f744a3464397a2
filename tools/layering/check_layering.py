#!/usr/bin/env python3
"""Holds every #include of src/ and apps/ to the layers written in layers.txt.

A folder (a unit) may include itself, units on lower lines of [layers] and nothing else; a unit on the
same line as another may not include it. A single file named in [layers] is a unit of its own, apart
from its folder. [libraries] says which units, and the units inside them,
may include a system header (SDL only in the engine, jni.h only in the bridge). [known] lists the single file -> header arrows that
still run the wrong way; each must still exist, so that a mended one is struck from the list.

Usage: check_layering.py ROOT [LAYERS_FILE]. Exit status 0 when every arrow is allowed, 1 otherwise (one
line per wrong arrow on standard error), 2 when the layers file or the tree cannot be read.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
SCANNED = ("src", "apps")


def fail_setup(message):
    print(f"layering: {message}", file=sys.stderr)
    sys.exit(2)


def read_layers(path):
    """Returns (rank of each unit, same-line groups, header patterns per unit, known arrows)."""
    rank, libraries, known = {}, [], set()
    section = None
    try:
        lines = open(path, encoding="utf-8").read().splitlines()
    except OSError as error:
        fail_setup(f"cannot read {path}: {error.strerror}")
    for number, raw in enumerate(lines, 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1]
            continue
        if section == "layers":
            level = len(set(rank.values()))
            for unit in line.split():
                if unit in rank:
                    fail_setup(f"{path}:{number}: unit '{unit}' named twice")
                rank[unit] = level
        elif section == "libraries":
            pattern, _, units = line.partition(":")
            if not units.strip():
                fail_setup(f"{path}:{number}: '{line}' needs 'HEADER-PREFIX: UNIT ...'")
            libraries.append((pattern.strip(), set(units.split())))
        elif section == "known":
            source, arrow, header = line.partition("->")
            if not arrow or not source.strip() or not header.strip():
                fail_setup(f"{path}:{number}: '{line}' needs 'FILE -> HEADER'")
            known.add((source.strip(), header.strip()))
        else:
            fail_setup(f"{path}:{number}: '{line}' stands outside [layers], [libraries] or [known]")
    if not rank:
        fail_setup(f"{path}: no [layers]")
    return rank, libraries, known


def unit_of(relative, rank):
    """The unit a path under the root belongs to: the file itself when [layers] names it, else the
    longest unit name that is a leading folder."""
    own = relative[4:] if relative.startswith("src/") else relative
    if own in rank:
        return own
    parts = relative.split("/")
    for length in range(len(parts) - 1, 0, -1):
        candidate = "/".join(parts[:length])
        name = candidate[4:] if candidate.startswith("src/") else candidate
        if name in rank:
            return name
    return None


def sources(root):
    for top in SCANNED:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    path = os.path.join(folder, name)
                    yield os.path.relpath(path, root).replace(os.sep, "/")


def resolve(root, relative, header):
    """The header's path under the root: beside the including file first, then under each folder that
    holds it up to its top folder (a program under apps/ includes its rooms from its own root, as
    "net/PeerLink.h"), then under src/."""
    folder = os.path.dirname(relative)
    while folder and folder not in SCANNED:
        candidate = os.path.normpath(os.path.join(folder, header)).replace(os.sep, "/")
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
        folder = os.path.dirname(folder)
    under_src = "src/" + header
    if os.path.isfile(os.path.join(root, under_src)):
        return under_src
    return None


def check(root, layers_path):
    rank, libraries, known = read_layers(layers_path)
    wrong, seen_known = [], set()
    for relative in sources(root):
        unit = unit_of(relative, rank)
        if unit is None:
            wrong.append(f"{relative}: lies in no unit of [layers]")
            continue
        text = open(os.path.join(root, relative), encoding="utf-8", errors="replace").read()
        for match in INCLUDE.finditer(text):
            kind, header = match.groups()
            if kind == "<":
                for prefix, allowed in libraries:
                    if header.startswith(prefix) and not any(unit == a or unit.startswith(a + "/") for a in allowed):
                        wrong.append(f"{relative}: <{header}> belongs to {', '.join(sorted(allowed))} only")
                continue
            target = resolve(root, relative, header)
            if target is None:
                # An include the tree does not hold (a generated or third-party header) has no arrow.
                continue
            target_unit = unit_of(target, rank)
            if target_unit is None or target_unit == unit:
                continue
            if rank[target_unit] < rank[unit]:
                continue
            if (relative, header) in known:
                seen_known.add((relative, header))
                continue
            direction = "sideways" if rank[target_unit] == rank[unit] else "upwards"
            wrong.append(f"{relative}: \"{header}\" runs {direction} from {unit} to {target_unit}")
    for source, header in sorted(known - seen_known):
        wrong.append(f"{layers_path}: known arrow {source} -> {header} no longer exists; strike it")
    return wrong


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    root = argv[1]
    layers = argv[2] if len(argv) == 3 else os.path.join(os.path.dirname(__file__), "layers.txt")
    if not os.path.isdir(os.path.join(root, "src")):
        fail_setup(f"{root} has no src/ folder")
    wrong = check(root, layers)
    for line in wrong:
        print(line, file=sys.stderr)
    if wrong:
        print(f"layering: {len(wrong)} include(s) against {layers}", file=sys.stderr)
        return 1
    print("layering: every include follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
