#!/usr/bin/env bash
# A real match under the xboard GUI against Fairy-Max, without a display.
# usage: match_vs_fairymax.sh ENGINE OUTDIR GAMES PONDER(on|off) [PROTOCOL(1|2)] [xboard options...]
# xboard starts "ENGINE xboard" in OUTDIR/work, or the command in ENGINE_COMMAND when set (as an
# installed plugin file gives it).
# With PROTOCOL, OUTDIR/work/Torvik4.ini is written with that protocol, the book and tablebase
# folders beside ENGINE and 32 MiB of tables; without it the engine's configuration is left as
# it is found, and the protocol is the one the engine speaks.
# Fails on an illegal move, a time forfeit or a crash of our engine, a hang, a game without
# a proper result, an output line of ours that xboard could not use under the protocol, or
# (with PROTOCOL) the engine speaking the other protocol.
set -u
ENGINE=${1:?engine path}; OUT=${2:?outdir}; GAMES=${3:?games}; PONDER=${4:?on|off}; shift 4
PROTOCOL=
case "${1:-}" in 1 | 2) PROTOCOL=$1; shift ;; esac
here=$(cd "$(dirname "$0")" && pwd)
. "$here/engine_lines.sh"
for tool in xvfb-run /usr/games/xboard /usr/games/fairymax; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool: skipped"; exit 77; }
done
mkdir -p "$OUT/home" "$OUT/work"; OUT=$(cd "$OUT" && pwd)
# xboard starts the engine in OUTDIR/work: a relative path is made absolute first.
case "$ENGINE" in /*) ;; */*) ENGINE=$PWD/$ENGINE ;; esac
rm -f "$OUT/games.pgn" "$OUT/debug.txt"
if [ -n "$PROTOCOL" ]; then
  engineDir=$(cd "$(dirname "$ENGINE")" && pwd)
  {
    printf '[Interface]\nProtocol=%s\n[HashTable]\nSize=20\n' "$PROTOCOL"
    [ -f "$engineDir/book/Torvik.bib" ] && printf '[OpeningBook]\nPath=%s/book\n' "$engineDir"
    [ -d "$engineDir/tb" ] && printf '[Endgame]\nPath=%s/tb\n' "$engineDir"
  } >"$OUT/work/Torvik4.ini"
fi
ponderFlag=-xponder; [ "$PONDER" = on ] && ponderFlag=-ponder
# 40 moves in 1 minute unless the options say otherwise (-inc 0: sudden death, -inc 1: one
# second per move added; xboard takes the last of a repeated option).
# HOME is private: xboard would otherwise reload options saved by earlier runs.
HOME="$OUT/home" timeout $((GAMES * 420 + 60)) xvfb-run -a /usr/games/xboard \
  -saveSettingsOnExit false -noGUI -popupExitMessage false -autoCallFlag true "$ponderFlag" \
  -fcp "${ENGINE_COMMAND:-$ENGINE xboard}" -fd "$OUT/work" -scp /usr/games/fairymax \
  -matchGames "$GAMES" -mps 40 -tc 1 \
  -soundProgram "" -saveGameFile "$OUT/games.pgn" -debug -nameOfDebugFile "$OUT/debug.txt" "$@" \
  > "$OUT/xboard.out" 2> "$OUT/xboard.err"
rc=$?
cat "$OUT/xboard.out" "$OUT/xboard.err" | grep -E '^xboard:' || true
fail=0
if [ $rc -ne 0 ]; then echo "FAIL: xboard ended with status $rc (124 = hang)"; fail=1; fi
played=$(grep -c '^\[Event ' "$OUT/games.pgn" 2>/dev/null || true)
if [ "${played:-0}" -ne "$GAMES" ]; then echo "FAIL: $played of $GAMES games saved"; fail=1; fi
# Each game must end with a real result.
unfinished=$(grep -c '^\[Result "\*"\]' "$OUT/games.pgn" 2>/dev/null || true)
if [ "${unfinished:-0}" -ne 0 ]; then echo "FAIL: $unfinished games without a result"; fail=1; fi
# Which colour our engine had in each game decides whose forfeit a comment reports.
awk -v name="torvik" '
  /^\[White "/ { white = tolower($0) ~ name }
  /^\[Black "/ { black = tolower($0) ~ name }
  /\{/ {
    line = tolower($0)
    if (line ~ /illegal/ && line !~ /false illegal/) { print "FAIL: illegal move: " $0; bad = 1 }
    if ((white && line ~ /black wins on time/) || (black && line ~ /white wins on time/)) { print "FAIL: time forfeit: " $0; bad = 1 }
    if (line ~ /disconnect|crash|exited|terminated/) { print "FAIL: engine ended: " $0; bad = 1 }
  }
  END { exit bad }' "$OUT/games.pgn" || fail=1
if grep -qiE 'illegal move|exited unexpectedly|crash' "$OUT/xboard.err" "$OUT/xboard.out"; then
  echo "FAIL: xboard reported:"; grep -iE 'illegal move|exited unexpectedly|crash' "$OUT/xboard.err" "$OUT/xboard.out" | head -5; fail=1
fi
spoken=$(engine_protocol "$OUT/debug.txt")
echo "the engine spoke protocol $spoken"
if [ -n "$PROTOCOL" ] && [ "$spoken" != "$PROTOCOL" ]; then
  echo "FAIL: the engine spoke protocol $spoken, not $PROTOCOL"; fail=1
fi
# Every line our engine printed must be one xboard understands or ignores on purpose.
if ! unusable_engine_lines "$OUT/debug.txt" "$spoken" > "$OUT/unknown-lines.txt"; then
  echo "FAIL: lines xboard could not use under protocol $spoken:"; head -5 "$OUT/unknown-lines.txt"; fail=1
fi
grep -E '^\[(White|Black|Result) ' "$OUT/games.pgn"
exit $fail
