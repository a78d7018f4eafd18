#!/usr/bin/env python3
"""Starts a chess engine for xboard so that what it writes on standard error is kept and the way
it ended is known, which xboard tells nobody.

usage: campaign_wrap.py PREFIX ENGINE [ARGUMENTS...]

Standard input and output stay the engine's own (xboard's pipes). Appends to PREFIX.stderr what
the engine writes on standard error (sanitizer reports among it), one line per start to PREFIX.pid
("PID") and PREFIX.exit ("PID STATUS MAXRSS_KB": STATUS is the exit code, or minus the signal that
ended it), and one line per signal passed on to PREFIX.signals ("TIME SIGNAL"). xboard signals the
process it started, this one: SIGINT before each move of a protocol-1 engine, SIGTERM when it is
done with it; both are passed on so that the engine sees what it would see without the wrapper.
"""
import os
import signal
import subprocess
import sys
import time


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    prefix, command = sys.argv[1], sys.argv[2:]
    with open(prefix + ".stderr", "ab") as err:
        engine = subprocess.Popen(command, stderr=err)

    def pass_on(signum, _frame):
        with open(prefix + ".signals", "a") as log:
            log.write("%.3f %d\n" % (time.time(), signum))
        try:
            engine.send_signal(signum)
        except ProcessLookupError:
            pass

    for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
        signal.signal(signum, pass_on)
    with open(prefix + ".pid", "a") as log:
        log.write("%d\n" % engine.pid)
    # The engine alone holds the pipes now: xboard sees the end of its output when it ends.
    null = os.open(os.devnull, os.O_RDWR)
    os.dup2(null, 0)
    os.dup2(null, 1)
    while True:
        try:
            _pid, status, usage = os.wait4(engine.pid, 0)
            break
        except InterruptedError:
            continue
    with open(prefix + ".exit", "a") as log:
        log.write("%d %d %d\n" % (engine.pid, os.waitstatus_to_exitcode(status), usage.ru_maxrss))


if __name__ == "__main__":
    main()
