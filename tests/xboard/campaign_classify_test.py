#!/usr/bin/env python3
"""The campaign's judge of a game (bench/campaign.py classify) must see every kind of fault of ours
that a game can leave in xboard's files, blame the opponent only for its own, and find nothing
in a clean game. Each case lays out the files one xboard game leaves and names the faults
expected. Skipped (77) without pgn-extract, which checks the result claims."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CAMPAIGN = os.path.join(HERE, "..", "..", "bench", "campaign.py")
sys.path.insert(0, os.path.dirname(CAMPAIGN))
import campaign  # noqa: E402

FOOLS_MATE = "1. f3 e5 2. g4 Qh4#"
# The start position three times, Black to move after ...Ng8.
REPEATED = "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8"
# The same placement three times with White to move, but the first with White's king-side
# castling still allowed: by the rules the position has occurred only twice.
RIGHTS_DIFFER = "1. Nf3 Nf6 2. Rg1 Ng8 3. Rh1 Nf6 4. Rg1 Ng8 5. Rh1 Nf6"


def game(moves, result, ending, white="Torvik", black="Opponent"):
    return ('[Event "Computer Chess Game"]\n[White "%s"]\n[Black "%s"]\n[Result "%s"]\n\n'
            "%s {%s} %s\n" % (white, black, result, moves, ending, result))


def debug(*our_lines, extra=""):
    lines = ["100 >first : xboard", "110 <first : xboard", "110 <first : Chess"]
    lines += ["%d <first : %s" % (200 + i, l) for i, l in enumerate(our_lines)]
    return "\n".join(lines) + "\n" + extra


META = {"session": 0, "game": 1, "batch": 1, "opponent": "fairymax", "control": "60",
        "ponder": "off", "build": "release", "opening": 1, "colour": "white", "started": 0,
        "ended": 60, "load_start": 0.5, "load_end": 0.7, "busy": 0, "xboard_status": 0,
        "engine_left": 0, "opponent_left": 0}
CLEAN_EXIT = {"engine.exit": "100 0 50000\n", "opponent.exit": "101 0 9000\n"}

CASES = [
    ("a clean win with our true mate claim",
     {"games.pgn": game(FOOLS_MATE, "0-1", "Black mates", white="Opponent", black="Torvik"),
      "debug.txt": debug("2. ... d8h4", "0-1 {Black mates}")}, {"colour": "black"}, set()),
    ("the engine ended by xboard's SIGTERM once done",
     {"games.pgn": game(REPEATED, "1/2-1/2", "Draw by repetition"), "debug.txt": debug(),
      "engine.exit": "100 -15 50000\n", "engine.signals": "1.0 2\n2.0 15\n"}, {}, set()),
    ("a loss on time", {"games.pgn": game(REPEATED, "0-1", "Black wins on time"),
                        "debug.txt": debug()}, {}, {"forfeit"}),
    ("the opponent's loss on time is not ours",
     {"games.pgn": game(REPEATED, "0-1", "Black wins on time"), "debug.txt": debug()},
     {"colour": "black"}, {"opp_time"}),
    ("an illegal move forfeited",
     {"games.pgn": game("1. e4 e5", "0-1", "Xboard: Forfeit due to illegal move: Ke3 (e1e3)"),
      "debug.txt": debug(extra='Illegal move "e1e3" from first machine\n')}, {}, {"illegal"}),
    ("the opponent's illegal move",
     {"games.pgn": game("1. e4 e5", "1-0", "Xboard: Forfeit due to illegal move: Ke6 (e8e6)"),
      "debug.txt": debug(extra='Illegal move "e8e6" from second machine\n')}, {}, {"opp_illegal"}),
    ("a claim xboard rejected", {"games.pgn": game("1. e4 e5", "0-1", "False draw claim: '1/2-1/2'"),
                                 "debug.txt": debug("1/2-1/2 {Drawn by 3-fold repetition}")},
     {}, {"false_claim"}),
    ("a repetition claim that holds",
     {"games.pgn": game(REPEATED, "1/2-1/2", "Drawn by 3-fold repetition"),
      "debug.txt": debug("1/2-1/2 {Drawn by 3-fold repetition}")}, {}, set()),
    ("a repetition claim counting the placement alone",
     {"games.pgn": game(RIGHTS_DIFFER, "1/2-1/2", "Drawn by 3-fold repetition"),
      "debug.txt": debug("1/2-1/2 {Drawn by 3-fold repetition}")}, {}, {"false_claim"}),
    ("a mate claim for the wrong side",
     {"games.pgn": game(FOOLS_MATE, "0-1", "Xboard adjudication: Checkmate"),
      "debug.txt": debug("1-0 {White mates}")}, {}, {"false_claim"}),
    ("a legal move refused", {"games.pgn": game("1. e4 e5", "1-0", "White mates"),
                              "debug.txt": debug("Illegal move: e7e5")}, {}, {"false_claim"}),
    ("a crash", {"games.pgn": game("1. e4 e5", "0-1", "White disconnects"),
                 "debug.txt": debug(), "engine.exit": "100 -11 50000\n",
                 "xboard.err": "xboard: Error: first chess program (torvik) exited unexpectedly\n"},
     {}, {"crash"}),
    ("our engine gone in play, the game ended on the broken pipe",
     {"games.pgn": game("1. e4 e5", "0-1", "Error writing to first chess program"),
      "debug.txt": debug()}, {}, {"crash"}),
    ("the opponent aborting in play, the game ended on the broken pipe",
     {"games.pgn": game("1. e4 e5", "1-0", "Error writing to second chess program"),
      "debug.txt": debug(), "opponent.exit": "101 -6 9000\n",
      "opponent.stderr": "gnuchess: engine.cc:558: Assertion `nread < BUF_SIZE-1' failed.\n"},
     {}, {"opp_crash"}),
    ("a non-zero exit status", {"games.pgn": game(REPEATED, "1/2-1/2", "Draw"),
                                "debug.txt": debug(), "engine.exit": "100 1 50000\n"}, {}, {"crash"}),
    ("a sanitizer report", {"games.pgn": game(REPEATED, "1/2-1/2", "Draw"), "debug.txt": debug(),
                            "engine.stderr": "==1==ERROR: AddressSanitizer: heap-buffer-overflow\n"},
     {}, {"sanitizer"}),
    ("a line xboard cannot use", {"games.pgn": game(REPEATED, "1/2-1/2", "Draw"),
                                  "debug.txt": debug("1. ... e2e4", "coup joue e2e4")},
     {}, {"unparsed"}),
    ("our engine silent on its move until the timeout",
     {"games.pgn": "", "debug.txt": debug(extra="300 >first : e7e5\n")},
     {"xboard_status": 124}, {"hang"}),
    ("the opponent silent on its move until the timeout",
     {"games.pgn": "", "debug.txt": debug("1. ... e2e4", extra="300 >second: e2e4\n")},
     {"xboard_status": 124}, {"opp_crash"}),
    ("our engine still running after xboard", {"games.pgn": game(REPEATED, "1/2-1/2", "Draw"),
                                                "debug.txt": debug(), "engine.exit": ""},
     {"engine_left": 1}, {"hang"}),
    ("the opponent's abnormal exit after the game",
     {"games.pgn": game(REPEATED, "1/2-1/2", "Draw"), "debug.txt": debug(),
      "opponent.exit": "101 -11 9000\n"}, {}, {"opp_exit"}),
]


def main():
    if not os.access(campaign.PGN_EXTRACT, os.X_OK):
        print("missing %s: skipped" % campaign.PGN_EXTRACT)
        return 77
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        for i, (name, files, meta, expected) in enumerate(CASES):
            gamedir = os.path.join(root, "g%d" % i)
            os.mkdir(gamedir)
            for fname, text in dict(CLEAN_EXIT, **files).items():
                with open(os.path.join(gamedir, fname), "w") as f:
                    f.write(text)
            with open(os.path.join(gamedir, "meta"), "w") as f:
                for k, v in dict(META, **meta).items():
                    f.write("%s=%s\n" % (k, v))
            subprocess.run([sys.executable, CAMPAIGN, "classify", gamedir], check=True,
                           stdout=subprocess.DEVNULL)
            rec = campaign.read_record(gamedir)
            found = {k for k in campaign.FAULTS + campaign.OPPONENT_FAULTS if rec[k] != "0"}
            ok = found == expected
            failures += not ok
            print("%s: %s (expected %s, found %s)" % ("ok" if ok else "FAIL", name,
                                                      sorted(expected), sorted(found)))
    print("%d passed, %d failed" % (len(CASES) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
