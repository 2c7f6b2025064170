#!/usr/bin/env python3
"""Checks that every source includes only downwards.

Reads the quoted includes of every source that ships (not tests, fuzz targets, benchmarks or
test support) and fails when one names a folder on the same floor or higher up, or includes
test support or the test framework. The floors below are the project's layer order: this table
is the one place it is written down.

Usage: layers_test.py [SOURCE_DIR]   check the tree (default: the checkout this file is in)
       layers_test.py --self-test    check that the rules catch what they must
"""
import os
import re
import sys
import tempfile

# Floor of each top folder: a folder may include its own files and those of lower floors.
FLOORS = {
    "platform": 1,  # the operating system: console, clock, lines, files
    "core": 2,  # the key table, the settings, the image layout, reader and writer
    "keytext": 3,  # the source language's vocabulary and the key content text conversion
    "kblink": 3,  # the link to the keyboard
    "compiler": 4,  # ktbc: compiler, decompiler, checker
    "tui": 4,  # the text UI library
    "emulator": 4,  # the emulated keyboard KBEMU
    "svg": 4,  # drawings of a table as SVG
    "tools": 5,  # the transfer and table tools
    "editor": 5,  # KTBEDIT
    "help": 5,  # the help file builder
}
# Folders that only tests, fuzz targets and benchmarks use; they may include anything.
TEST_FOLDERS = {"testing", "tests", "bench", "fuzz"}
# Test support: what no shipped source may include.
TEST_SUPPORT = re.compile(r"^(testing/|gtest/|gmock/)")
TEST_SOURCE = re.compile(r"_(test|fuzzer|bench)\.cc$")
SOURCE = re.compile(r"\.(cc|h|inc)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
SKIP_DIRS = {".git", "ansible", "examples", "packaging", "man", "completion", "scripts"}


def sources(root):
    for top in sorted(os.listdir(root)):
        path = os.path.join(root, top)
        if not os.path.isdir(path) or top in SKIP_DIRS or top.startswith(("build", ".")):
            continue
        for folder, dirs, files in os.walk(path):
            dirs[:] = sorted(d for d in dirs if not d.startswith("build"))
            for name in sorted(files):
                if SOURCE.search(name):
                    yield top, os.path.relpath(os.path.join(folder, name), root)


def problems(root):
    found = []
    for top, rel in sources(root):
        if top in TEST_FOLDERS or TEST_SOURCE.search(rel):
            continue
        if top not in FLOORS:
            found.append(f"{rel}: folder {top}/ has no floor in tests/layers_test.py")
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1)
                where = f"{rel}:{number}: includes {target}"
                if TEST_SUPPORT.match(target):
                    found.append(f"{where}: test support in a source that ships")
                    continue
                if target.startswith(("./", "../")):
                    # A path from the including file's folder names the folder it reaches.
                    target = os.path.normpath(os.path.join(os.path.dirname(rel), target))
                other = target.split("/", 1)[0]
                if "/" not in target or other == top:
                    continue
                if other in TEST_FOLDERS:
                    found.append(f"{where}: test support in a source that ships")
                elif other in FLOORS and FLOORS[other] >= FLOORS[top]:
                    found.append(f"{where}: {other}/ (floor {FLOORS[other]}) is not below "
                                 f"{top}/ (floor {FLOORS[top]})")
    return found


def self_test():
    tree = {
        "core/ok.cc": '#include "platform/clock.h"\n#include <vector>\n',
        "core/up.cc": '#include "tui/frame.h"\n',
        "core/rel.cc": '#include "../tui/frame.h"\n#include "./ok.h"\n',
        "editor/files/rel.cc": '#include "../keys/dialog.h"\n#include "../../core/ok.h"\n',
        "keytext/side.cc": '#include "kblink/link.h"\n',
        "kblink/fixture.h": '#include "testing/link_fixture.h"\n',
        "tui/gtest.cc": "#include <gtest/gtest.h>\n",
        "tui/frame_test.cc": '#include "editor/x.h"\n#include "testing/tui_fixture.h"\n',
        "tests/any.cc": '#include "editor/x.h"\n',
        "newfloor/x.cc": "",
    }
    expected = ["core/up.cc:1", "core/rel.cc:1", "keytext/side.cc:1", "kblink/fixture.h:1",
                "tui/gtest.cc:1", "newfloor/x.cc: folder"]
    with tempfile.TemporaryDirectory() as root:
        for rel, text in tree.items():
            os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                f.write(text)
        found = problems(root)
    missed = [e for e in expected if not any(p.startswith(e) for p in found)]
    extra = [p for p in found if not any(p.startswith(e) for e in expected)]
    for line in missed:
        print(f"self-test: not reported: {line}")
    for line in extra:
        print(f"self-test: reported wrongly: {line}")
    return 1 if missed or extra else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = problems(root)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) against the layer order")
        return 1
    print("layers: every shipped source includes only downwards")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
