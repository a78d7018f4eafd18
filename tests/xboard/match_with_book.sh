#!/usr/bin/env bash
# One game under the xboard GUI against Fairy-Max with the small test book installed in the
# engine's folder: the game must end normally and the engine's first move must come from
# the book (announced with no thinking line before it, and a move the book holds).
# usage: match_with_book.sh ENGINE OUTDIR [PROTOCOL(1|2), 1 by default]
set -u
ENGINE=${1:?engine path}; OUT=${2:?outdir}; PROTOCOL=${3:-1}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/engine_lines.sh"
mkdir -p "$OUT/work"; OUT=$(cd "$OUT" && pwd)
cp "$here/../data/small_book/Torvik.bib" "$here/../data/small_book/Zorozavadari.dor" "$OUT/work/"
# A Torvik4.ini there that names no book: the book is the working directory's and not the one a
# configuration beside the engine or in the user's folder names. Protocol 1 is the default: an
# empty file.
if [ "$PROTOCOL" = 2 ]; then printf '[Interface]\nProtocol=2\n' >"$OUT/work/Torvik4.ini"; else : >"$OUT/work/Torvik4.ini"; fi
bash "$here/match_vs_fairymax.sh" "$ENGINE" "$OUT" 1 off
rc=$?
[ $rc -ne 0 ] && exit $rc
[ "$(engine_protocol "$OUT/debug.txt")" = "$PROTOCOL" ] || { echo "FAIL: the engine did not speak protocol $PROTOCOL"; exit 1; }
# Our engine's lines in xboard's log, from the start of the game.
engine_lines "$OUT/debug.txt" > "$OUT/engine-lines.txt"
if ! grep -qE "^Biblioth.+que d.ouverture \(" "$OUT/engine-lines.txt"; then
  echo "FAIL: the engine did not open the book"; exit 1
fi
# Moves the small book can give, whichever colour the engine has.
bookMoves='e2e4|d2d4|c2c4|g1f3|e7e5|c7c5|d7d5|g8f6|e7e6|b8c6'
# The engine's own move lines: "N. ... e2e4" under protocol 1 (not the echo "N. e2e4" of the
# opponent's), "move e2e4" under protocol 2.
ownMove='^[0-9]+\. \.\.\. [a-h][1-8][a-h][1-8]'
[ "$PROTOCOL" = 2 ] && ownMove='^move [a-h][1-8][a-h][1-8]'
# (The pattern goes through the environment: awk -v would read its backslashes as escapes.)
own=$ownMove awk -v book="^($bookMoves)\$" '
  $0 ~ ENVIRON["own"] {
    move = $NF; moves++
    if (moves == 1) {
      if (thinking) { print "FAIL: the first move " move " was searched"; bad = 1 }
      else if (move !~ book) { print "FAIL: the first move " move " is not a book move"; bad = 1 }
    }
    if (!thinking && move ~ book) fromBook++
    thinking = 0
    next
  }
  /^ ?[0-9]+ -?[0-9]+ [0-9]+ +[0-9]+/ { thinking = 1 }
  END { print "engine moves: " moves ", from the book at the start: " fromBook; exit bad }' "$OUT/engine-lines.txt"
