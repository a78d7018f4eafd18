#!/usr/bin/env bash
# The xboard GUI's own actions, pressed on a real xboard window (on a virtual display, through
# xdotool and xboard's keyboard accelerators) while our engine plays Black against a "human"
# White who types moves on the board.
# usage: gui_actions.sh ENGINE OUTDIR PROTOCOL(1|2) SCENARIO
#   movenow:  pondering on: Move Now (Ctrl+M, "?") while the engine thinks: it moves at once;
#             Move Now while it ponders (xboard sends nothing then); New Game (Ctrl+N) during the
#             ponder, after which White's first move must be answered; Move Now and New Game
#             pressed together while the engine thinks, and White's first move answered again.
#             Then a session with pondering off: Move Now while the engine thinks, New Game (the
#             engine, idle after its move, is put in force mode first), White's first move
#             answered.
#   takeback: pondering on: Retract Move (Ctrl+X) while the engine ponders ("remove"): the
#             engine stays quiet and answers the new move; Edit Game (Ctrl+E, "force") and
#             Backward (Alt+Left, "undo"), then Machine Black (Ctrl+B): the engine must play
#             Black's move in the position taken back; then Two Machines (Ctrl+T) against
#             Fairy-Max plays the game out to its end. Protocol 2 only: protocol 1 has neither
#             "remove" nor "undo", and its game would no longer be xboard's.
# The engine reads OUTDIR/work/Torvik4.ini, written here: the protocol, and no book, so that the
# engine thinks from the first move. Each step waits for what xboard sends or receives in its
# debug log (OUTDIR/debug*.txt); a step that does not come in time fails the test, with the
# log's tail and a screenshot (OUTDIR/failure.png) when ImageMagick is there.
set -u
ENGINE=${1:?engine path}; OUT=${2:?outdir}; PROTOCOL=${3:?1 or 2}; SCENARIO=${4:?movenow or takeback}
here=$(cd "$(dirname "$0")" && pwd)
case "$SCENARIO" in
  movenow) timeControl=(-mps 40 -tc 5) ;;  # some 7 seconds a move: Move Now shows
  takeback) timeControl=(-mps 40 -tc 1) ;; # quick moves: the game is played out
  *) echo "unknown scenario $SCENARIO"; exit 2 ;;
esac

if [ "${GUI_ACTIONS_INNER:-}" != 1 ]; then
  for tool in xvfb-run xdotool /usr/games/xboard /usr/games/fairymax; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool: skipped"; exit 77; }
  done
  rm -rf "$OUT"; mkdir -p "$OUT/home" "$OUT/work" "$OUT/nobook"; OUT=$(cd "$OUT" && pwd)
  ENGINE=$(cd "$(dirname "$ENGINE")" && pwd)/$(basename "$ENGINE")
  printf '[Interface]\nProtocol=%s\n[OpeningBook]\nPath=%s/nobook\n[HashTable]\nSize=20\n' \
    "$PROTOCOL" "$OUT" >"$OUT/work/Torvik4.ini"
  # The steps below run on a virtual display of their own.
  GUI_ACTIONS_INNER=1 timeout 900 xvfb-run -a -s "-screen 0 1024x768x24" \
    bash "$0" "$ENGINE" "$OUT" "$PROTOCOL" "$SCENARIO"
  rc=$?
  [ $rc -eq 124 ] && echo "FAIL: the session hung"
  exit $rc
fi

. "$here/engine_lines.sh"
if [ "$PROTOCOL" = 2 ]; then
  ENGINE_MOVE='^[0-9]+ <first *: move [a-h][1-8][a-h][1-8][qrbn]?$'
  # Pondering shows as thinking lines after the engine's move.
  PONDERING='^[0-9]+ <first *: +[0-9]+ -?[0-9]+ [0-9]+ +[0-9]+ '
else
  ENGINE_MOVE='^[0-9]+ <first *: [0-9]+\. \.\.\. [a-h][1-8][a-h][1-8][QRBNqrbn]?$'
  PONDERING='^[0-9]+ <first *: Je suppose le coup : '
fi
THINKING='<(first|second) *: +[0-9]+ -?[0-9]+ [0-9]+ +[0-9]+ '
xboardPid=
trap '[ -n "$xboardPid" ] && kill $xboardPid 2>/dev/null' EXIT

fail() {
  echo "FAIL: $*"
  command -v import >/dev/null 2>&1 && import -window root "$OUT/failure.png" 2>/dev/null
  echo "--- the end of xboard's debug log:"
  grep -avE "$THINKING" "$DEBUG" | tail -n 25
  exit 1
}

# wait_for REGEX SECONDS: the first line of the log after the last one found ($seen) that
# matches; its time stamp (xboard's milliseconds) in $stamp, its text in $found.
wait_for() {
  local regex=$1 limit=$2 start=$SECONDS hit
  while :; do
    hit=$(tail -n +$((seen + 1)) "$DEBUG" 2>/dev/null | grep -an -m1 -E "$regex")
    if [ -n "$hit" ]; then
      seen=$((seen + ${hit%%:*})); found=${hit#*:}; stamp=${found%% *}
      return 0
    fi
    [ $((SECONDS - start)) -ge "$limit" ] && return 1
    sleep 0.1
  done
}
# The log's lines after line N, thinking lines left out.
lines_since() { tail -n +$(($1 + 1)) "$DEBUG" | grep -avE "$THINKING"; }
# What xboard sent our engine after line N, on one line.
sent_since() { lines_since "$1" | grep -a '>first' | sed -E 's/^[0-9]+ >first *: //' | tr '\n' ' '; }

press() {
  xdotool windowfocus --sync "$WINDOW" 2>/dev/null
  xdotool key --clearmodifiers "$1"
}
# A move typed on the board (xboard opens its move type-in box at the first letter).
human() {
  xdotool windowfocus --sync "$WINDOW" 2>/dev/null
  xdotool type --delay 50 "$1"
  xdotool key Return
  wait_for "^[0-9]+ >first *: $1\$" 10 || fail "xboard did not send the typed move $1"
}
engine_moves() {
  wait_for "$ENGINE_MOVE" "$1" || fail "$2"
  echo "  engine: ${found#*: }"
}

# start_xboard LOG PONDER(-ponder|-xponder): xboard with our engine, its window found, the engine
# set up.
start_xboard() {
  DEBUG=$OUT/$1; seen=0
  HOME="$OUT/home" /usr/games/xboard -saveSettingsOnExit false -popupExitMessage false "$2" \
    -fcp "$ENGINE xboard" -fd "$OUT/work" -scp /usr/games/fairymax -sd "$OUT" "${timeControl[@]}" \
    -autoCallFlag true -soundProgram "" -saveGameFile "$OUT/games.pgn" \
    -debug -nameOfDebugFile "$DEBUG" >>"$OUT/xboard.out" 2>>"$OUT/xboard.err" &
  xboardPid=$!
  WINDOW=
  for _ in $(seq 150); do
    WINDOW=$(xdotool search --onlyvisible --name '^xboard' 2>/dev/null | head -n 1)
    [ -n "$WINDOW" ] && break
    sleep 0.2
  done
  [ -n "$WINDOW" ] || fail "no xboard window"
  # The engine is ready once xboard has told it whether to ponder.
  wait_for '^[0-9]+ >first *: (hard|easy)$' 30 || fail "xboard did not set the engine up"
  [ "$(engine_protocol "$DEBUG")" = "$PROTOCOL" ] || fail "the engine does not speak protocol $PROTOCOL"
  sleep 1
}

# Quit (Ctrl+Q): xboard must end, and have told the engine to quit.
quit_xboard() {
  echo "Quit"
  sleep 1
  press ctrl+q
  for _ in $(seq 150); do kill -0 $xboardPid 2>/dev/null || break; sleep 0.2; done
  kill -0 $xboardPid 2>/dev/null && fail "xboard did not quit"
  xboardPid=
  grep -aqE '>first *: quit$' "$DEBUG" || fail "xboard did not send quit"
}

# Move Now while the engine thinks: "?" and the move at once.
move_now_while_thinking() {
  local sent=$stamp mark=$seen asked
  # Long enough for a principal variation of more than one move: the engine then ponders.
  sleep 2
  lines_since "$mark" | grep -qE "$ENGINE_MOVE" && fail "the engine moved before Move Now (it must still think)"
  press ctrl+m
  wait_for '^[0-9]+ >first *: \?$' 10 || fail "xboard sent no \"?\" for Move Now"
  asked=$stamp
  engine_moves 10 "no move after Move Now"
  echo "  the move came $((stamp - asked)) ms after \"?\", $((stamp - sent)) ms after White's move"
  [ $((stamp - asked)) -le 3000 ] || fail "the move came $((stamp - asked)) ms after Move Now"
}

status=0
case "$SCENARIO" in
movenow)
  start_xboard debug.txt -ponder
  echo "Move Now while the engine thinks"
  human e2e4
  move_now_while_thinking

  echo "Move Now while the engine ponders, then New Game"
  wait_for "$PONDERING" 20 || fail "the engine does not ponder"
  sleep 1; mark=$seen
  press ctrl+m; sleep 1.5
  echo "  xboard sent for Move Now: $(sent_since "$mark")"
  press ctrl+n
  wait_for '^[0-9]+ >first *: new$' 10 || fail "xboard did not send new"
  echo "  xboard sent for New Game: $(sent_since "$mark")"
  sleep 1
  human e2e4
  engine_moves 60 "the engine did not answer White's first move after New Game"

  echo "Move Now and New Game at once while the engine thinks"
  wait_for "$PONDERING" 20 || fail "the engine does not ponder"
  human g1f3; mark=$seen
  sleep 1
  press ctrl+m; press ctrl+n
  wait_for '^[0-9]+ >first *: new$' 10 || fail "xboard did not send new"
  echo "  xboard sent: $(sent_since "$mark")"
  sleep 1
  human e2e4
  engine_moves 60 "the engine did not answer White's first move after Move Now and New Game"
  quit_xboard
  logs=(debug.txt)

  start_xboard debug-ponder-off.txt -xponder
  echo "Pondering off: Move Now while the engine thinks, then New Game"
  human e2e4; mark=$seen
  move_now_while_thinking
  sleep 1
  press ctrl+n
  wait_for '^[0-9]+ >first *: new$' 10 || fail "xboard did not send new"
  echo "  xboard sent: $(sent_since "$mark")"
  sleep 1
  human e2e4
  engine_moves 60 "the engine did not answer White's first move after Move Now and New Game"
  quit_xboard
  logs+=(debug-ponder-off.txt)
  ;;
takeback)
  start_xboard debug.txt -ponder
  echo "Retract Move while the engine ponders"
  human e2e4; engine_moves 30 "no answer to e2e4"
  wait_for "$PONDERING" 20 || fail "the engine does not ponder"
  human g1f3; engine_moves 30 "no answer to g1f3"
  wait_for "$PONDERING" 20 || fail "the engine does not ponder"
  sleep 0.5; mark=$seen
  press ctrl+x
  wait_for '^[0-9]+ >first *: remove$' 10 || fail "xboard did not send remove"
  echo "  xboard sent: $(sent_since "$mark")"
  sleep 1.5
  lines_since "$seen" | grep -qE "$ENGINE_MOVE" && fail "the engine moved after remove"
  human d2d4; engine_moves 30 "no answer to d2d4 after the takeback"

  echo "Edit Game, Backward (undo), Machine Black"
  wait_for "$PONDERING" 20 || fail "the engine does not ponder"
  mark=$seen
  press ctrl+e
  wait_for '^[0-9]+ >first *: force$' 10 || fail "xboard did not send force for Edit Game"
  sleep 0.5
  press alt+Left
  wait_for '^[0-9]+ >first *: undo$' 10 || fail "xboard did not send undo for Backward"
  sleep 0.5
  press ctrl+b
  wait_for '^[0-9]+ >first *: go$' 10 || fail "xboard did not send go for Machine Black"
  echo "  xboard sent: $(sent_since "$mark")"
  engine_moves 30 "no move for Machine Black after undo"

  echo "Two Machines against Fairy-Max to the end of the game"
  sleep 1
  press ctrl+t
  wait_for '^[0-9]+ >first *: result ' 600 || fail "the game did not end"
  echo "  ${found#*: }"
  quit_xboard
  logs=(debug.txt)

  grep -E '^\[(White|Black|Result) ' "$OUT/games.pgn"
  grep -qE '^\[Result "(1-0|0-1|1/2-1/2)"\]' "$OUT/games.pgn" || { echo "FAIL: the game has no result"; status=1; }
  # A forfeit on time by Fairy-Max is not ours; any other end than the rules' is.
  winner=Black; grep -qi '^\[Black "torvik' "$OUT/games.pgn" && winner=White
  if grep -aiE "\\{[^}]*(illegal|disconnect|crash|exited|terminated|$winner wins on time)" "$OUT/games.pgn"; then
    echo "FAIL: the game did not end by the rules"; status=1
  fi
  ;;
esac

for log in "${logs[@]}"; do
  # xboard reports an illegal move of the engine in its log; the engine its refusal of one of
  # xboard's moves: either means that the two see different positions.
  if grep -aiE 'illegal move' "$OUT/$log"; then echo "FAIL: an illegal move ($log)"; status=1; fi
  if ! unusable_engine_lines "$OUT/$log" "$PROTOCOL" >"$OUT/unknown-lines.txt"; then
    echo "FAIL: lines xboard could not use under protocol $PROTOCOL ($log):"; head -5 "$OUT/unknown-lines.txt"; status=1
  fi
done
grep -aiE 'illegal move|crash' "$OUT/xboard.out" "$OUT/xboard.err" && { echo "FAIL: xboard reported it"; status=1; }
exit $status
