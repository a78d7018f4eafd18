#!/usr/bin/env python3
"""Checks the include lines of the engine's folders against the layering.

Layers, top to bottom: driver -> search -> eval -> position -> platform; the tablebase reader
(egtb/) and the book probe (book/) sit below the search and use only position/ and platform/.
Beyond each folder's allowed list this checks that the folder graph has no cycle and that no two
headers include each other. main.cpp, tests/ and bench/ may include anything.
Only the driver ends the program: below driver/ no code calls exit, _exit, _Exit, quick_exit,
abort or longjmp (a reader that meets the end of its input, or a set-up that fails, returns).
Exit status 0 when every rule holds; otherwise each broken rule is printed and the status is 1.
"""
import os
import re
import sys

# What each engine folder may include besides itself.
ALLOWED = {
    "platform": set(),
    "position": {"platform"},
    "eval": {"position", "platform"},
    "egtb": {"position", "platform"},
    "book": {"position", "platform"},
    "search": {"eval", "egtb", "book", "position", "platform"},
    "driver": {"search", "eval", "egtb", "book", "position", "platform"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
PROCESS_END = re.compile(r'\b(exit|_exit|_Exit|quick_exit|abort|longjmp|siglongjmp)\s*\(')
COMMENT = re.compile(r'//.*?$|/\*.*?\*/|"(?:\\.|[^"\\])*"', re.MULTILINE | re.DOTALL)


def source_files(root):
    for folder in sorted(ALLOWED):
        directory = os.path.join(root, folder)
        if not os.path.isdir(directory):
            continue
        for name in sorted(os.listdir(directory)):
            if name.endswith((".h", ".cpp")):
                yield folder + "/" + name


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    problems = []
    includes = {}  # file -> included files
    folder_graph = {folder: set() for folder in ALLOWED}
    for path in source_files(root):
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = f.read()
        targets = INCLUDE.findall(text)
        includes[path] = targets
        folder = path.split("/")[0]
        if folder != "driver":
            code = COMMENT.sub(lambda m: "" if m.group(0).startswith("/") else '""', text)
            for call in sorted(set(PROCESS_END.findall(code))):
                problems.append(f"{path}: calls {call}: only the driver ends the program")
        for target in targets:
            target_folder = target.split("/")[0] if "/" in target else folder
            if target_folder == folder:
                continue
            if target_folder not in ALLOWED:
                problems.append(f"{path}: includes {target}, outside the engine's folders")
                continue
            folder_graph[folder].add(target_folder)
            if target_folder not in ALLOWED[folder]:
                problems.append(f"{path}: includes {target} ({folder}/ may include only "
                                f"{', '.join(sorted(ALLOWED[folder])) or 'nothing of ours'})")

    # A cycle in the folder graph, found by depth-first search.
    state = {}

    def visit(node, trail):
        state[node] = 1
        for nxt in sorted(folder_graph[node]):
            if state.get(nxt) == 1:
                cycle = trail[trail.index(nxt):] + [nxt]
                problems.append("folder cycle: " + " -> ".join(cycle))
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = 2

    for folder in sorted(folder_graph):
        if folder not in state:
            visit(folder, [folder])

    headers = {p: t for p, t in includes.items() if p.endswith(".h")}
    for header, targets in sorted(headers.items()):
        for target in targets:
            if target > header and header in headers.get(target, []):
                problems.append(f"{header} and {target} include each other")

    for problem in problems:
        print(problem)
    if problems:
        print(f"layer check: {len(problems)} problem(s)")
        return 1
    print(f"layer check: {len(includes)} files, every include goes down, only the driver ends the program")
    return 0


if __name__ == "__main__":
    sys.exit(main())
