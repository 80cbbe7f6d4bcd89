#!/usr/bin/env python3
"""The source tree's shape, read from its includes: every folder of src/core and src/app
includes only the folders below it, and no two files include each other in a circle. A header
and the sources that define what it declares (foo.cpp, foo_reading.cpp) count as one file."""
import re
import sys
from pathlib import Path

# What each folder may include besides itself; arrows point down only.
ALLOWED = {
    "core/reading": {"core/keep", "core/search", "core/files", "core/store", "core/net"},
    "core/keep": {"core/files", "core/store"},
    "core/search": {"core/store"},
    "core/files": {"core/store"},
    "core/store": set(),
    "core/net": set(),
    "app/window": {"app/views", "app/dialogs", "app/chapter", "app/look"},
    "app/views": {"app/dialogs", "app/chapter", "app/look"},
    "app/chapter": {"app/look"},
    "app/dialogs": {"app/look"},
    "app/look": set(),
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
DECLARED = re.compile(r"^(?:class|struct)\s+(\w+)\b[^;]*$", re.M)
DEFINED = re.compile(r"^[\w:<>,&*\s]*?\b(\w+)::~?\w+\s*\(", re.M)


def units(src: Path) -> dict[Path, str]:
    """core/store/repo for repo.h, repo.cpp and repo_import.cpp (which defines members of
    BibleRepo); any other source without a header of its own is a file of its own."""
    paths = sorted(src.glob("*/*/*.[ch]*"))
    owner: dict[str, str] = {}
    for path in paths:
        if path.suffix == ".h":
            for name in DECLARED.findall(path.read_text(encoding="utf-8")):
                owner.setdefault(name, str(path.relative_to(src).with_suffix("")))
    result = {}
    for path in paths:
        own = str(path.relative_to(src).with_suffix(""))
        if path.suffix == ".h" or path.with_suffix(".h").exists():
            result[path] = own
            continue
        classes = [c for c in DEFINED.findall(path.read_text(encoding="utf-8")) if c in owner]
        result[path] = owner[classes[0]] if classes else own
    return result


def main() -> int:
    src = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "src"
    faults = []
    edges: dict[str, set[str]] = {}
    unit_of = units(src)
    for path in unit_of:
        side = path.relative_to(src).parts[0]
        folder = "/".join(path.relative_to(src).parts[:2])
        if folder not in ALLOWED:
            faults.append(f"{path.relative_to(src)}: folder {folder} has no place in the layers")
            continue
        me = unit_of[path]
        for name in INCLUDE.findall(path.read_text(encoding="utf-8")):
            target = src / side / name
            if not target.exists():
                continue  # a generated file or another side's header, judged by the libraries
            other_folder = f"{side}/{Path(name).parts[0]}"
            if other_folder != folder and other_folder not in ALLOWED[folder]:
                faults.append(f"{path.relative_to(src)} includes {name}: "
                              f"{folder} may not use {other_folder}")
            other = unit_of[target]
            if other != me:
                edges.setdefault(me, set()).add(other)
    # Circles between files: a depth-first walk that meets a file still on its path.
    state: dict[str, int] = {}
    path_stack: list[str] = []

    def walk(node: str) -> None:
        state[node] = 1
        path_stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == 1:
                circle = path_stack[path_stack.index(nxt):] + [nxt]
                faults.append("circle: " + " -> ".join(circle))
            elif nxt not in state:
                walk(nxt)
        path_stack.pop()
        state[node] = 2

    for node in sorted(edges):
        if node not in state:
            walk(node)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
