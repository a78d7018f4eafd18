#!/usr/bin/env python3
"""Bookkeeping of the campaign of real games (bench/soak_campaign.sh).

  campaign.py classify GAMEDIR
      Reads what one game left in GAMEDIR (meta, games.pgn, debug.txt, xboard.err, the engine
      wrappers' files) and writes GAMEDIR/record.tsv: the result from our engine's side and the
      faults found, by kind. Prints one line about the game.
  campaign.py add DOCDIR GAMEDIR...
      Adds classified games to the cumulative tables in DOCDIR (campaign.tsv by opponent,
      control, pondering and build; campaign-batches.tsv by batch) and renders campaign.md.
      The tables are the record that adds up over runs and machines: commit them.
  campaign.py batch DOCDIR COMMIT BUILDS
      Opens a batch row (engine commit, builds) and prints its number and the next session.
  campaign.py memory DOCDIR SERIES COMMIT OPPONENT CONTROL TABLES_KB
      Adds a long-run memory row (from SERIES, "game VmRSS VmHWM pid" per line) and renders.
  campaign.py render DOCDIR
      Writes campaign.md from the tables.
"""
import fcntl
import math
import os
import re
import subprocess
import sys
import time

# Our faults, by kind; a game counts once per kind.
FAULTS = ["illegal", "forfeit", "false_claim", "crash", "hang", "unparsed", "sanitizer"]
# Their names in the rendered tables.
FAULT_LABELS = ["illegal", "time", "false claim", "crash", "hang", "unparsed", "sanitizer"]
# The opponent's, counted apart: they do not count against us. An abnormal exit once the game
# is over (GNU Chess 6.2.7 ends every UCI session with a segmentation fault) and a loss on time
# are not faults in the game but are shown beside them.
OPPONENT_FAULTS = ["opp_illegal", "opp_false_claim", "opp_crash", "opp_exit", "opp_time"]
KEY = ["opponent", "control", "ponder", "build"]
COUNTS = ["games", "wins", "losses", "draws"] + FAULTS + OPPONENT_FAULTS + ["busy", "seconds"]
BATCH_COLUMNS = ["batch", "started", "ended", "commit", "builds", "first_session", "last_session",
                 "games", "busy", "seconds", "load_max"]
MEMORY_COLUMNS = ["date", "commit", "opponent", "control", "games", "engine_processes",
                  "rss1_kb", "hwm1_kb", "rss10_kb", "rss50_kb", "rssN_kb", "hwmN_kb", "tables_kb"]

# Lines of ours that xboard reads (moves, thinking, results, resign, a refused move) or passes
# over on purpose
# (the banner, our start-up reports, the answer to commands we do not know, the pondering line).
# A refused move is judged on its own below.
UNDERSTOOD = re.compile(
    r"^$|^/\*|^xboard$|^Chess$|^(ERREUR : )?Biblioth.+que d.ouverture \(.*\)$"
    r"|^Base de donn.+e des finales [345] pi.+ces \(.*\)$|^Error \(unknown command\) : "
    r"|^[0-9]+\. (\.\.\. )?[a-h][1-8][a-h][1-8][QRBNqrbn]?$|^ ?[0-9]+ -?[0-9]+ [0-9]+ +[0-9]+( .*)?$"
    r"|^Je suppose le coup : |^(1-0|0-1|1/2-1/2) \{.*\}$|^resign$|^Illegal move")
CLAIM = re.compile(r"^(1-0|0-1|1/2-1/2) \{(.*)\}$")
SANITIZER = re.compile(r"AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|runtime error:")
MOVE = re.compile(r"^[a-h][1-8][a-h][1-8][qrbnQRBN]?$")
PGN_EXTRACT = "/usr/games/pgn-extract"


def read_text(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")
    except OSError:
        return ""


def read_meta(gamedir):
    meta = {}
    for line in read_text(os.path.join(gamedir, "meta")).splitlines():
        if "=" in line:
            k, v = line.split("=", 1)
            meta[k.strip()] = v.strip()
    return meta


def pgn_game(text):
    """Result tag, the comment that ends the game and the move text of the first game."""
    result = re.search(r'^\[Result "([^"]*)"\]', text, re.M)
    body = text.split("\n\n", 1)[1] if "\n\n" in text else ""
    ending = re.findall(r"\{([^{}]*)\}\s*(?:1-0|0-1|1/2-1/2|\*)\s*$", body.strip())
    return (result.group(1) if result else None), (ending[-1] if ending else ""), body


def final_positions(pgn_path):
    """FEN of every position of the game from the start, from pgn-extract (an en-passant square
    only where the capture is possible, so that equal FENs are the same position by the rules)."""
    try:
        out = subprocess.run([PGN_EXTRACT, "-s", "--fencomments", "--nofauxep", "-Wlalg", "-w1000",
                              pgn_path], capture_output=True, text=True, timeout=60).stdout
    except (OSError, subprocess.TimeoutExpired):
        return []
    out = " ".join(out.split())
    fens = re.findall(r"\{ ([pnbrqkPNBRQK1-8/]+ [wb] [KQkq-]+ [a-h1-8-]+ \d+ \d+) \}", out)
    return ["rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"] + fens if fens else []


def game_matches(pgn_path, option):
    try:
        out = subprocess.run([PGN_EXTRACT, "-s", option, pgn_path], capture_output=True, text=True,
                             timeout=60).stdout
    except (OSError, subprocess.TimeoutExpired):
        return False
    return "[Result " in out


def claim_holds(claim, pgn_path):
    """Whether our engine's result claim is true of the game's last position (a claim ends the
    game, so it speaks of that position). None when it cannot be checked."""
    result, reason = claim
    fens = final_positions(pgn_path)
    if not fens:
        return None
    last = fens[-1].split()
    placement, side, halfmoves = last[0], last[1], int(last[4]) if len(last) > 4 else 0
    if reason in ("White mates", "Black mates"):
        loser = "b" if reason == "White mates" else "w"
        return (result == ("1-0" if loser == "b" else "0-1") and side == loser
                and game_matches(pgn_path, "--checkmate"))
    if result != "1/2-1/2":
        return False
    if reason == "stalemate":
        return game_matches(pgn_path, "--stalemate")
    if reason == "Insufficient material":
        pieces = [c for c in placement if c.isalpha() and c not in "kK"]
        return len(pieces) <= 1 and all(c in "nbNB" for c in pieces)
    if reason == "Drawn by 50-move rule":
        return halfmoves >= 100
    if reason == "Drawn by 3-fold repetition":
        key = " ".join(last[:4])
        return sum(1 for f in fens if " ".join(f.split()[:4]) == key) >= 3
    return False


def engine_ending(gamedir, who):
    """(exit status, peak resident KiB) of the wrapped engine, or (None, 0) when it left no
    record (still running, or killed with its wrapper); whether xboard asked it to end."""
    lines = read_text(os.path.join(gamedir, who + ".exit")).split("\n")
    fields = [l.split() for l in lines if l.strip()]
    status = int(fields[-1][1]) if fields else None
    maxrss = int(fields[-1][2]) if fields else 0
    asked = " 15" in read_text(os.path.join(gamedir, who + ".signals"))
    return status, maxrss, asked


def debug_events(debug):
    """Moves in xboard's log: ('to'|'from', engine, move) in order."""
    events = []
    for line in debug.splitlines():
        m = re.match(r"^\d+ ([<>])(first|second)\s*: (.*)$", line)
        if not m:
            continue
        arrow, who, text = m.groups()
        text = text.strip()
        if arrow == ">" and MOVE.match(text):
            events.append(("to", who, text))
        elif arrow == "<":
            mv = re.match(r"^(?:move\s+(\S+)|\d+\.\s*\.\.\.\s*(\S+))$", text)
            if mv:
                events.append(("from", who, mv.group(1) or mv.group(2)))
    return events


def died_in_play(which, xboard_err, ending):
    """Whether xboard's "first" or "second" engine died in play: xboard says it exited, or
    ended the game on the broken pipe."""
    return bool(re.search(r"%s chess program .* exited unexpectedly" % which, xboard_err) or
                re.search(r"error writing to %s chess program" % which, ending))


def classify(gamedir):
    meta = read_meta(gamedir)
    white = meta.get("colour") == "white"
    pgn_path = os.path.join(gamedir, "games.pgn")
    text = read_text(pgn_path)
    result, ending, _body = pgn_game(text)
    debug = read_text(os.path.join(gamedir, "debug.txt"))
    xboard_err = read_text(os.path.join(gamedir, "xboard.err")) + read_text(
        os.path.join(gamedir, "xboard.out"))
    ours = [m.group(1) for m in re.finditer(r"^\d+ <first\s*: (.*)$", debug, re.M)]
    rec = {k: meta.get(k, "") for k in ["session", "game", "opponent", "control", "ponder", "build",
                                         "opening", "colour", "started", "batch"]}
    for k in FAULTS + OPPONENT_FAULTS:
        rec[k] = 0
    notes = []

    # The result from our side; the loser of a forfeit is the engine at fault.
    finished = result in ("1-0", "0-1", "1/2-1/2")
    score = None
    if finished:
        score = 0.5 if result == "1/2-1/2" else (1.0 if (result == "1-0") == white else 0.0)
    rec["result"] = result or "none"
    rec["score"] = "" if score is None else score
    rec["ending"] = ending.replace("\t", " ")
    we_lost = score == 0.0
    they_lost = score == 1.0
    low = ending.lower()
    if re.search(r"forfeit due to (illegal|invalid) move|illegal move", low):
        rec["illegal" if we_lost else "opp_illegal"] = 1
    if re.search(r"false (win|draw|illegal-move) claim", low):
        rec["false_claim" if we_lost else "opp_false_claim"] = 1
    if re.search(r"(white|black) wins on time", low):
        rec["forfeit" if we_lost else "opp_time"] = 1
    # xboard names an engine move it refused in its log.
    if re.search(r'Illegal move ".*" from first machine', debug):
        rec["illegal"] = 1
    if re.search(r'Illegal move ".*" from second machine', debug):
        rec["opp_illegal"] = 1

    # Our result claims: each must be true of the final position (xboard tests them too, and
    # forfeits a false one, but only while the game is still going on).
    claims = {m.groups() for m in (CLAIM.match(l.strip()) for l in ours) if m}
    for claim in sorted(claims):
        holds = claim_holds(claim, pgn_path) if finished else None
        if holds is False:
            rec["false_claim"] = 1
            notes.append("claim %s {%s} does not hold" % claim)
        elif holds is None:
            notes.append("claim %s {%s} not checked" % claim)
    # A legal move of the opponent that our engine refused.
    if any(l.startswith("Illegal move") for l in ours):
        rec["false_claim"] = 1
        notes.append("refused a move")

    unknown = [l for l in ours if not UNDERSTOOD.match(l)]
    if unknown:
        rec["unparsed"] = 1
        notes.append("unparsed: " + unknown[0][:60])

    stderr = read_text(os.path.join(gamedir, "engine.stderr"))
    if SANITIZER.search(stderr):
        rec["sanitizer"] = 1
        notes.append("sanitizer report")
    elif stderr.strip():
        notes.append("stderr: " + stderr.strip().splitlines()[0][:60])

    # How the engines ended: on "quit", or killed by xboard once it was done with them.
    status, maxrss, asked = engine_ending(gamedir, "engine")
    rec["exit"] = "" if status is None else status
    rec["maxrss_kb"] = maxrss
    if status not in (0, None) and not (status == -15 and asked):
        rec["crash"] = 1
        notes.append("engine exit status %d" % status)
    if died_in_play("first", xboard_err, low):
        rec["crash"] = 1
    opp_status, _rss, opp_asked = engine_ending(gamedir, "opponent")
    opp_gone = died_in_play("second", xboard_err, low)
    if opp_gone or (opp_status not in (0, None) and not (opp_status == -15 and opp_asked)):
        rec["opp_crash" if opp_gone or not finished else "opp_exit"] = 1
        notes.append("opponent exit status %s" % opp_status)

    # A game that did not end: whoever was to move and never answered hung; an engine that was
    # still there after xboard had gone did not end on "quit".
    hung = meta.get("xboard_status") == "124" or not finished
    if meta.get("engine_left") == "1":
        rec["hang"] = 1
        notes.append("engine still running after xboard")
    if meta.get("opponent_left") == "1":
        rec["opp_crash"] = 1
        notes.append("opponent still running after xboard")
    if hung and not (rec["crash"] or rec["opp_crash"]):
        events = debug_events(debug)
        waiting = None
        if events and events[-1][0] == "to":
            waiting = events[-1][1]
        if waiting == "second":
            rec["opp_crash"] = 1
            notes.append("opponent hung (xboard status %s)" % meta.get("xboard_status"))
        else:
            rec["hang"] = 1
            notes.append("hang (xboard status %s, last event %s)" % (
                meta.get("xboard_status"), events[-1] if events else "none"))

    started, ended = float(meta.get("started", 0)), float(meta.get("ended", 0))
    rec["seconds"] = int(round(ended - started))
    rec["load_start"] = meta.get("load_start", "")
    rec["load_end"] = meta.get("load_end", "")
    rec["busy"] = int(meta.get("busy", "0") or 0)
    rec["plies"] = max(len(final_positions(pgn_path)) - 1, 0)
    rec["notes"] = "; ".join(notes)
    columns = list(rec)
    with open(os.path.join(gamedir, "record.tsv"), "w") as f:
        f.write("\t".join(columns) + "\n")
        f.write("\t".join(str(rec[c]) for c in columns) + "\n")
    faults = [k for k in FAULTS if rec[k]]
    opp = [k for k in OPPONENT_FAULTS if rec[k]]
    print("session %s game %s: %s %s %s ponder %s, Torvik %s: %s {%s} in %ds, load %s-%s%s%s%s"
          % (rec["session"], rec["game"], rec["opponent"], rec["control"], rec["build"],
             rec["ponder"], "white" if white else "black", rec["result"],
             rec["ending"], rec["seconds"], rec["load_start"], rec["load_end"],
             " FAULTS: " + ",".join(faults) if faults else "",
             " opponent: " + ",".join(opp) if opp else "",
             " (" + rec["notes"] + ")" if rec["notes"] else ""))
    return rec


def read_record(gamedir):
    lines = read_text(os.path.join(gamedir, "record.tsv")).splitlines()
    if len(lines) < 2:
        return None
    return dict(zip(lines[0].split("\t"), lines[1].split("\t")))


def read_tsv(path):
    lines = [l for l in read_text(path).splitlines() if l.strip()]
    if not lines:
        return [], []
    head = lines[0].split("\t")
    return head, [dict(zip(head, l.split("\t"))) for l in lines[1:]]


def write_tsv(path, columns, rows):
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write("\t".join(columns) + "\n")
        for r in rows:
            f.write("\t".join(str(r.get(c, "")) for c in columns) + "\n")
    os.replace(tmp, path)


class Locked:
    """The tables of DOCDIR, held against the other lane of the same run while they change (a
    lock on the folder itself, so that no lock file lies beside them)."""

    def __init__(self, docdir):
        self.docdir = docdir

    def __enter__(self):
        self.fd = os.open(self.docdir, os.O_RDONLY)
        fcntl.flock(self.fd, fcntl.LOCK_EX)
        return self

    def __exit__(self, *args):
        fcntl.flock(self.fd, fcntl.LOCK_UN)
        os.close(self.fd)


def add(docdir, gamedirs):
    with Locked(docdir):
        table_path = os.path.join(docdir, "campaign.tsv")
        _head, rows = read_tsv(table_path)
        by_key = {tuple(r[k] for k in KEY): r for r in rows}
        batches_path = os.path.join(docdir, "campaign-batches.tsv")
        _bhead, batches = read_tsv(batches_path)
        for gamedir in gamedirs:
            rec = read_record(gamedir)
            if rec is None:
                print("no record in %s" % gamedir, file=sys.stderr)
                continue
            key = tuple(rec[k] for k in KEY)
            row = by_key.setdefault(key, dict(zip(KEY, key)))
            for c in COUNTS:
                row[c] = int(row.get(c, 0) or 0)
            row["games"] += 1
            if rec["score"] != "":
                s = float(rec["score"])
                row["wins" if s == 1 else "losses" if s == 0 else "draws"] += 1
            for k in FAULTS + OPPONENT_FAULTS + ["busy", "seconds"]:
                row[k] += int(rec.get(k) or 0)
            for b in batches:
                if b["batch"] == rec.get("batch"):
                    b["ended"] = time.strftime("%Y-%m-%d %H:%M", time.gmtime())
                    b["games"] = int(b.get("games") or 0) + 1
                    b["busy"] = int(b.get("busy") or 0) + int(rec.get("busy") or 0)
                    b["seconds"] = int(b.get("seconds") or 0) + int(rec.get("seconds") or 0)
                    b["last_session"] = max(int(b.get("last_session") or 0), int(rec["session"]))
                    loads = [float(x) for x in (rec.get("load_start"), rec.get("load_end"),
                                                b.get("load_max")) if x]
                    b["load_max"] = "%.2f" % max(loads) if loads else ""
        order = {"40/60": 0, "60+1": 1, "120+2": 2, "60": 3, "300": 4}
        rows = sorted(by_key.values(), key=lambda r: (r["opponent"], order.get(r["control"], 9),
                                                       r["control"], r["ponder"], r["build"]))
        write_tsv(table_path, KEY + COUNTS, rows)
        write_tsv(batches_path, BATCH_COLUMNS, batches)
        render(docdir)


def open_batch(docdir, commit, builds):
    with Locked(docdir):
        path = os.path.join(docdir, "campaign-batches.tsv")
        _head, batches = read_tsv(path)
        number = 1 + max([int(b["batch"]) for b in batches] or [0])
        first = 1 + max([int(b.get("last_session") or -1) for b in batches] or [-1])
        batches.append({"batch": number, "started": time.strftime("%Y-%m-%d %H:%M", time.gmtime()),
                        "ended": "", "commit": commit, "builds": builds, "first_session": first,
                        "last_session": first - 1, "games": 0, "busy": 0, "seconds": 0,
                        "load_max": ""})
        write_tsv(path, BATCH_COLUMNS, batches)
        print(number, first)


def add_memory(docdir, series_path, commit, opponent, control, tables_kb):
    series = []
    for line in read_text(series_path).splitlines():
        f = line.split()
        if len(f) >= 4 and f[0].isdigit():
            series.append((int(f[0]), int(f[1]), int(f[2]), f[3]))
    if not series:
        sys.exit("no memory figures in %s" % series_path)

    def at(n):
        rows = [s for s in series if s[0] <= n]
        return rows[-1] if rows else series[0]

    last = series[-1]
    with Locked(docdir):
        path = os.path.join(docdir, "campaign-memory.tsv")
        _head, rows = read_tsv(path)
        rows.append({"date": time.strftime("%Y-%m-%d", time.gmtime()), "commit": commit,
                     "opponent": opponent, "control": control, "games": last[0],
                     "engine_processes": len({s[3] for s in series}),
                     "rss1_kb": series[0][1], "hwm1_kb": series[0][2], "rss10_kb": at(10)[1],
                     "rss50_kb": at(50)[1], "rssN_kb": last[1], "hwmN_kb": last[2],
                     "tables_kb": tables_kb})
        write_tsv(path, MEMORY_COLUMNS, rows)
        render(docdir)


def elo(w, l, d):
    """Elo difference from the score, with the 95% interval of the score's normal error."""
    n = w + l + d
    if n == 0:
        return "", ""
    p = (w + d / 2) / n
    if p <= 0 or p >= 1:
        return ("-inf" if p <= 0 else "+inf"), ""
    var = (w * (1 - p) ** 2 + d * (0.5 - p) ** 2 + l * p ** 2) / n
    se = math.sqrt(var / n)

    def to_elo(x):
        return -400 * math.log10(1 / x - 1)

    e = to_elo(p)
    lo, hi = p - 1.96 * se, p + 1.96 * se
    if lo <= 0 or hi >= 1:
        return "%.0f" % e, "(%s..%s)" % ("-inf" if lo <= 0 else "%.0f" % to_elo(lo),
                                         "+inf" if hi >= 1 else "%.0f" % to_elo(hi))
    return "%.0f" % e, "± %.0f" % ((to_elo(hi) - to_elo(lo)) / 2)


def summarise(rows, group):
    out = {}
    for r in rows:
        k = tuple(r[g] for g in group)
        acc = out.setdefault(k, {c: 0 for c in COUNTS})
        for c in COUNTS:
            acc[c] += int(r.get(c) or 0)
    return out


def table_lines(title_cols, groups):
    head = title_cols + ["games", "+ / − / =", "score", "Elo"] + FAULT_LABELS + [
        "opponent faults", "busy", "hours"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for key, a in groups:
        n = a["games"]
        decided = a["wins"] + a["losses"] + a["draws"]
        score = "%.1f%%" % (100 * (a["wins"] + a["draws"] / 2) / decided) if decided else ""
        e, err = elo(a["wins"], a["losses"], a["draws"])
        opp = "%d (%d at exit, %d on time)" % (
            a["opp_illegal"] + a["opp_false_claim"] + a["opp_crash"], a["opp_exit"], a["opp_time"])
        lines.append("| " + " | ".join(list(key) + [
            str(n), "%d / %d / %d" % (a["wins"], a["losses"], a["draws"]), score,
            (e + " " + err).strip()] + [str(a[k]) for k in FAULTS] + [
            opp, str(a["busy"]), "%.1f" % (a["seconds"] / 3600)]) + " |")
    return lines


def render(docdir):
    _h, rows = read_tsv(os.path.join(docdir, "campaign.tsv"))
    _b, batches = read_tsv(os.path.join(docdir, "campaign-batches.tsv"))
    _m, memory = read_tsv(os.path.join(docdir, "campaign-memory.tsv"))
    order = {"40/60": 0, "60+1": 1, "120+2": 2, "60": 3, "300": 4}
    total = summarise(rows, [])[()] if rows else {c: 0 for c in COUNTS}
    faults = sum(total[k] for k in FAULTS)
    out = ["# Campaign of real games",
           "",
           "Generated by `bench/soak_campaign.sh` (through `bench/campaign.py`) from the tables beside",
           "this file, which add up over every run: `campaign.tsv` (counts by opponent, control,",
           "pondering and build), `campaign-batches.tsv` (each batch with the engine commit it played)",
           "and `campaign-memory.tsv` (the engine's resident size over long runs in one process).",
           "Do not edit it by hand.",
           "",
           "All games under the real xboard GUI (no display), the engine with its shipped book and",
           "configuration, each opening of `bench/data/soak_openings.pgn` played with both colours.",
           "Controls: `40/60` 40 moves in 1 minute, `60+1` 1 minute + 1 second a move, `120+2`",
           "2 minutes + 2 seconds, `60` and `300` 1 and 5 minutes sudden death. Elo is the difference",
           "to that opponent with its 95% error (from the score's standard error), over decided",
           "games. Fault columns count games with a fault of ours of that kind: `illegal` an illegal",
           "move, `time` a loss on time, `false claim` a result claim that xboard rejected or that",
           "is not true of the final position (or a legal move refused), `crash` an abnormal end or",
           "a non-zero exit status, `hang` a game that did not end or an engine that did not end",
           "when xboard was done, `unparsed` a line of ours that xboard could not use (debug log),",
           "`sanitizer` an AddressSanitizer/UndefinedBehaviorSanitizer report on the engine's",
           "standard error. Opponent faults (illegal moves, false claims, crashes, hangs) are",
           "counted apart, with beside them the opponent's abnormal exits once the game was over",
           "(GNU Chess 6.2.7 ends every UCI session with a segmentation fault) and its losses on",
           "time. `busy`: games during which the machine ran other work (1-minute load average",
           "above the cores + 1 at the start or the end of the game; the counts keep them).",
           "",
           "**%d games, %d fault%s of ours** (%s)." % (
               total["games"], faults, "" if faults == 1 else "s",
               ", ".join("%s %d" % (label, total[k]) for label, k in zip(FAULT_LABELS, FAULTS))),
           "",
           "## By opponent and control",
           ""]
    groups = summarise(rows, ["opponent", "control"])
    keys = sorted(groups, key=lambda k: (k[0], order.get(k[1], 9), k[1]))
    out += table_lines(["opponent", "control"], [(k, groups[k]) for k in keys])
    out += ["", "## By opponent", ""]
    groups = summarise(rows, ["opponent"])
    out += table_lines(["opponent"], [(k, groups[k]) for k in sorted(groups)])
    out += ["", "## By pondering and build", ""]
    groups = summarise(rows, ["ponder", "build"])
    out += table_lines(["ponder", "build"], [(k, groups[k]) for k in sorted(groups)])
    out += ["", "## Batches", "",
            "| batch | started (UTC) | ended | engine commit | builds | sessions | games | busy | hours | highest load |",
            "|---|---|---|---|---|---|---|---|---|---|"]
    for b in batches:
        out.append("| %s | %s | %s | %s | %s | %s-%s | %s | %s | %.1f | %s |" % (
            b["batch"], b["started"], b["ended"], b["commit"], b["builds"], b["first_session"],
            b["last_session"], b["games"], b["busy"], int(b["seconds"] or 0) / 3600, b["load_max"]))
    out += ["", "## Memory over a long run in one process", "",
            "The engine's VmRSS and VmHWM (`/proc/PID/status`) after games 1, 10, 50 and the last of",
            "one xboard match (xboard keeps the engine between games; `processes` counts the engine",
            "processes it started), beside the fixed tables it allocates at start-up.",
            "",
            "| date | commit | opponent | control | games | processes | VmRSS 1 | VmHWM 1 | VmRSS 10 | VmRSS 50 | VmRSS last | VmHWM last | fixed tables |",
            "|---|---|---|---|---|---|---|---|---|---|---|---|---|"]

    def mib(kb):
        return "%.1f MiB" % (int(kb) / 1024) if kb else ""

    for m in memory:
        out.append("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            m["date"], m["commit"], m["opponent"], m["control"], m["games"],
            m["engine_processes"], mib(m["rss1_kb"]), mib(m["hwm1_kb"]), mib(m["rss10_kb"]),
            mib(m["rss50_kb"]), mib(m["rssN_kb"]), mib(m["hwmN_kb"]), mib(m["tables_kb"])))
    with open(os.path.join(docdir, "campaign.md"), "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    cmd = args[0]
    if cmd == "classify" and len(args) == 2:
        classify(args[1])
    elif cmd == "add" and len(args) >= 3:
        add(args[1], args[2:])
    elif cmd == "batch" and len(args) == 4:
        open_batch(args[1], args[2], args[3])
    elif cmd == "memory" and len(args) == 7:
        add_memory(*args[1:])
    elif cmd == "render" and len(args) == 2:
        render(args[1])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
