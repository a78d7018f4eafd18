#!/usr/bin/env bash
# A position set up through the real xboard GUI with Black to move, our engine playing Black
# against Fairy-Max: it must see the side to move and play Black's mate at once (Ra8-a1).
# usage: setup_black_to_move.sh ENGINE OUTDIR PROTOCOL(1|2)
# The engine is set to PROTOCOL by the Torvik4.ini written in its working folder, and xboard
# told to speak it: with protocol 1 xboard sets the position up with "edit" (after a move in
# force mode for Black to move); with protocol 2 it uses "setboard", which the engine announces.
set -u
ENGINE=${1:?engine path}; OUT=${2:?outdir}; PROTOCOL=${3:?1 or 2}
for tool in xvfb-run /usr/games/xboard /usr/games/fairymax; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool: skipped"; exit 77; }
done
rm -rf "$OUT"; mkdir -p "$OUT/home" "$OUT/work"; OUT=$(cd "$OUT" && pwd)
echo "r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1" > "$OUT/position.fen"
printf '[Interface]\nProtocol=%s\n' "$PROTOCOL" >"$OUT/work/Torvik4.ini"
HOME="$OUT/home" timeout 300 xvfb-run -a /usr/games/xboard \
  -saveSettingsOnExit false -noGUI -popupExitMessage false -autoCallFlag true -xponder \
  -fcp "$ENGINE xboard" -fd "$OUT/work" -firstProtocolVersion "$PROTOCOL" -scp /usr/games/fairymax \
  -matchGames 1 -firstPlaysBlack true -lpf "$OUT/position.fen" -lpi 1 -mps 40 -tc 1 \
  -soundProgram "" -saveGameFile "$OUT/games.pgn" -debug -nameOfDebugFile "$OUT/debug.txt" \
  > "$OUT/xboard.out" 2> "$OUT/xboard.err"
rc=$?
fail=0
[ $rc -eq 0 ] || { echo "FAIL: xboard ended with status $rc (124 = hang)"; fail=1; }
grep -E '^\[(White|Black|Result|FEN) ' "$OUT/games.pgn"
grep -q '^\[Black "[Tt]orvik' "$OUT/games.pgn" || { echo "FAIL: our engine did not play Black"; fail=1; }
grep -q '^\[Result "0-1"\]' "$OUT/games.pgn" || { echo "FAIL: Black did not win"; fail=1; }
grep -qE '^1\. *\.\.\. *Ra1#|^1\.\.\. *Ra1#' "$OUT/games.pgn" || {
  echo "FAIL: Black's first move is not Ra1#:"; sed -n '/^1\./p' "$OUT/games.pgn" | head -3; fail=1; }
if [ "$PROTOCOL" = 1 ]; then
  grep -qE '>first *: edit' "$OUT/debug.txt" || { echo "FAIL: xboard did not use edit"; fail=1; }
else
  grep -qE '>first *: setboard ' "$OUT/debug.txt" || { echo "FAIL: xboard did not use setboard"; fail=1; }
fi
exit $fail
