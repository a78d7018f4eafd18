#!/usr/bin/env python3
"""Start-up time of the engine as a GUI sees it: the process started as xboard starts it
("ENGINE xboard", in the folder that holds Torvik4.ini, the book and the tables), the time to
its first answer ("Chess"), then "new" and "go" sent and the time to the engine's first move.
With a book in the folder that move comes from the book; without one it is a search, so
--commands can add settings before "go" (for example "sd 1"). Prints every run, then medians.

Usage: bench/startup_bench.py ENGINE [--runs N] [--dir FOLDER] [--commands "sd 1;..."]
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time

MOVE = re.compile(r"^\d+\. \.\.\. (\S+)")


def read_until(process, pattern, deadline):
    """The first line matching pattern (a regular expression), or None at the end of output."""
    while time.monotonic() < deadline:
        line = process.stdout.readline()
        if not line:
            return None
        if re.search(pattern, line):
            return line.rstrip("\n")
    return None


def one_run(engine, folder, commands, timeout):
    start = time.monotonic()
    process = subprocess.Popen([engine, "xboard"], cwd=folder, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
    try:
        deadline = start + timeout
        if read_until(process, r"^Chess$", deadline) is None:
            return None
        chess = time.monotonic()
        for command in ["new"] + commands + ["go"]:
            process.stdin.write(command + "\n")
        process.stdin.flush()
        sent = time.monotonic()
        line = read_until(process, MOVE.pattern, deadline)
        if line is None:
            return None
        moved = time.monotonic()
        process.stdin.write("quit\n")
        process.stdin.flush()
        process.wait(timeout=10)
        return chess - start, moved - start, moved - sent, MOVE.match(line).group(1)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("engine")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--dir", default=".", help="working folder of the engine (Torvik4.ini, book, tables)")
    parser.add_argument("--commands", default="", help="commands between new and go, separated by ';'")
    parser.add_argument("--timeout", type=float, default=120.0)
    args = parser.parse_args()
    engine = os.path.abspath(args.engine)
    commands = [c.strip() for c in args.commands.split(";") if c.strip()]
    runs = []
    for i in range(args.runs):
        result = one_run(engine, args.dir, commands, args.timeout)
        if result is None:
            print(f"run {i + 1}: no answer")
            return 1
        chess, moved, after_go, move = result
        print(f"run {i + 1}: Chess after {chess * 1000:7.1f} ms, first move {move} after "
              f"{moved * 1000:7.1f} ms ({after_go * 1000:7.1f} ms after go)")
        runs.append(result)
    print(f"median over {len(runs)} runs: Chess {statistics.median(r[0] for r in runs) * 1000:.1f} ms, "
          f"first move {statistics.median(r[1] for r in runs) * 1000:.1f} ms from the start, "
          f"{statistics.median(r[2] for r in runs) * 1000:.1f} ms after go")
    return 0


if __name__ == "__main__":
    sys.exit(main())
