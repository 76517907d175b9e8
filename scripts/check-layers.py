#!/usr/bin/env python3
"""Checks that includes point one way: a source folder includes only from its own layer and
the layers below it.

Layers, low to high, by top folder:
  1 platform/ (without its Qt back end), resources/
  2 core/
  3 objects/
  4 geometry/, fitting/, ct/
  5 meshops/, meshing/, analysis/, registration/, prepline/, coping/, scanmodules/
  6 app/
  7 commands/, tools/, casting/
  8 app/main.cpp and the Qt back end platform/qt/, which only the program links

A file's layer is the layer of the top folder of its path, so an algorithm folder (layers 1-5)
never includes app/, commands/, tools/ or casting/: the code that puts an algorithm's result
into the document lives under commands/<family>/. Tests and benchmarks stand above everything
and are not checked. Every upward include fails the check; there is no list of exceptions.

Usage: check-layers.py [ROOT]          checks the tree under ROOT (default: the repository)
       check-layers.py --planted [ROOT] copies the tree, plants an upward include in core/ and
                                        checks that the check fails on exactly that include
Exit code 0 when every include points down or sideways, 1 with one line per upward include.
"""
import os
import re
import shutil
import sys
import tempfile

FOLDER_LAYER = {
    "platform": 1, "resources": 1,
    "core": 2,
    "objects": 3,
    "geometry": 4, "fitting": 4, "ct": 4,
    "meshops": 5, "meshing": 5, "analysis": 5, "registration": 5, "prepline": 5,
    "coping": 5, "scanmodules": 5,
    "app": 6,
    "commands": 7, "tools": 7, "casting": 7,
}
TOP_LAYER = 8
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    """Layer of a repository-relative path, or None when the path is outside the layers."""
    parts = path.split("/")
    if path == "app/main.cpp" or parts[:2] == ["platform", "qt"]:
        return TOP_LAYER
    return FOLDER_LAYER.get(parts[0])


def upward_includes(root):
    """Yields (file, line number, included path, file layer, included layer) for each include
    that names a header from a layer above the including file's own."""
    for folder in sorted(FOLDER_LAYER):
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith((".h", ".cpp")):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                own = layer_of(rel)
                with open(full, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = layer_of(match.group(1))
                        if own is not None and target is not None and target > own:
                            yield rel, number, match.group(1), own, target


def check(root, quiet=False):
    """Prints the upward includes under root and returns them."""
    failures = []
    for rel, number, target, own, other in upward_includes(root):
        failures.append((rel, target))
        if not quiet:
            print(f"{rel}:{number}: includes \"{target}\" (layer {other}) from layer {own}")
    if failures and not quiet:
        print(f"{len(failures)} include(s) point up the layers")
    return failures


def planted(root):
    """Copies the layered folders, plants core/PlantedUpward.h including
    the document from app/, and answers whether the check fails on it and on nothing else."""
    with tempfile.TemporaryDirectory() as scratch:
        for folder in sorted(FOLDER_LAYER):
            source = os.path.join(root, folder)
            if os.path.isdir(source):
                shutil.copytree(source, os.path.join(scratch, folder),
                                ignore=shutil.ignore_patterns("*.png", "*.bmp", "*.wav"))
        if check(scratch, quiet=True):
            print("the copied tree fails before anything is planted")
            return False
        with open(os.path.join(scratch, "core", "PlantedUpward.h"), "w") as plant:
            plant.write('#pragma once\n#include "core/model/CQNLObject.h"\n#include "app/document/CQNLDoc.h"\n')
        failures = check(scratch, quiet=True)
        return failures == [("core/PlantedUpward.h", "app/document/CQNLDoc.h")]


def main():
    args = sys.argv[1:]
    plant = bool(args) and args[0] == "--planted"
    if plant:
        args = args[1:]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    if plant:
        ok = planted(root)
        print("planted upward include caught" if ok else "planted upward include NOT caught")
        return 0 if ok else 1
    return 1 if check(root) else 0


if __name__ == "__main__":
    sys.exit(main())
