#!/usr/bin/env bash
# A campaign of real games under the xboard GUI (no display) that adds up over runs and machines.
# Each session is one opening of bench/data/soak_openings.pgn played twice, the colours reversed,
# against one opponent at one control; the sessions cycle through the opponents, then the
# controls, then pondering off and on, and every third session (one game in three) runs
# ASAN_ENGINE (an AddressSanitizer build) instead of ENGINE when it is given. Each game is one
# xboard run, the engines started through bench/campaign_wrap.py so that their standard error
# (sanitizer reports) and the way they ended are kept. bench/campaign.py classifies every game
# and ADDS it to the committed tables in DOCDIR (campaign.tsv, campaign-batches.tsv, the rendered
# campaign.md): the record of the campaign, to be committed after each run. OUTDIR keeps every
# game's PGN, xboard debug log and engine files (keep it outside the repository).
#
# usage: bench/soak_campaign.sh ENGINE OUTDIR [SESSIONS=6] [ASAN_ENGINE]
#        bench/soak_campaign.sh memory ENGINE OUTDIR [GAMES=100]
#   The second form plays GAMES games in one xboard match against Fairy-Max at 15 seconds + 0.1
#   second a move (xboard keeps the engine between games) and records the engine's VmRSS and
#   VmHWM after each game, then adds the figures to DOCDIR/campaign-memory.tsv.
# Environment:
#   OPPONENTS  names among fairymax phalanx sjeng hoichess gnuchess (default: all five)
#   CONTROLS   among 40/60 60+1 120+2 60 300 (default: all five): 40 moves in 1 minute, 1 minute
#              + 1 second a move, 2 minutes + 2 seconds, 1 and 5 minutes sudden death
#   LANES      games at a time with pondering off (default 2, the most two cores allow); a game
#              with pondering on keeps both engines busy and always runs alone
#   DOCDIR     the tables (default: doc/ of this clone); point it elsewhere for trial runs
# To end a run without losing a game, create OUTDIR/stop: no session starts after that, the
# running ones finish and are added (the file is removed).
set -u
here=$(cd "$(dirname "$0")" && pwd)
openings="$here/data/soak_openings.pgn"
count=$(grep -c '^\[Event ' "$openings")
DOCDIR=${DOCDIR:-$here/../doc}
mkdir -p "$DOCDIR"; DOCDIR=$(cd "$DOCDIR" && pwd)
read -r -a opponents <<< "${OPPONENTS:-fairymax phalanx sjeng hoichess gnuchess}"
read -r -a controls <<< "${CONTROLS:-40/60 60+1 120+2 60 300}"
cores=$(nproc)
# polyglot, which xboard starts for a UCI engine, is looked up in PATH.
export PATH="/usr/games:$PATH"
# Sanitizer reports go to the engine's standard error, kept by the wrapper; a leak is reported
# when the engine ends on "quit".
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:print_summary=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# Name in the PGN, command, and whether xboard speaks to it through polyglot (UCI). GNU Chess
# goes through polyglot: in its own xboard mode (-x) it holds its output back on a pipe, so
# xboard never sees its moves.
opponent_name() {
  case $1 in fairymax) echo Fairy-Max ;; phalanx) echo Phalanx ;; sjeng) echo Sjeng ;;
    hoichess) echo HoiChess ;; gnuchess) echo "GNU Chess" ;; *) return 1 ;; esac
}
opponent_command() {
  case $1 in fairymax) echo /usr/games/fairymax ;; phalanx) echo "/usr/games/phalanx -l-" ;;
    sjeng) echo /usr/games/sjeng ;; hoichess) echo "/usr/games/hoichess -x" ;;
    gnuchess) echo "/usr/games/gnuchess -u" ;; *) return 1 ;; esac
}
# xboard's options for a control, and the seconds a game of 250 moves may take at most (both
# clocks run out) plus two minutes: past that the game hangs.
control_options() {
  case $1 in
    40/60) echo "-mps 40 -tc 1 -inc -1 1440" ;; 60+1) echo "-tc 1 -inc 1 740" ;;
    120+2) echo "-tc 2 -inc 2 1360" ;; 60) echo "-tc 1 -inc 0 240" ;; 300) echo "-tc 5 -inc 0 720" ;;
    *) return 1 ;;
  esac
}
for o in "${opponents[@]}"; do opponent_name "$o" >/dev/null || { echo "unknown opponent $o"; exit 2; }; done
for c in "${controls[@]}"; do control_options "$c" >/dev/null || { echo "unknown control $c"; exit 2; }; done

# The programs a game needs, from Debian's packages. Without pgn-extract the judge could not
# check a claim or count a game's moves, so a run without it would pass claims unseen.
require() {  # PROGRAM... -> exits 2 naming the missing ones
  local p missing=()
  for p in "$@"; do command -v "$p" >/dev/null || missing+=("$p"); done
  [ ${#missing[@]} -eq 0 ] && return
  echo "missing: ${missing[*]} (apt-get install -y xboard xvfb pgn-extract polyglot and the opponents)" >&2
  exit 2
}
require python3 xvfb-run xboard

load1() { cut -d' ' -f1 /proc/loadavg; }
# The commit of the tree ENGINE was built in, marked when its sources differ from it.
engine_commit() {
  local dir; dir=$(git -C "$(dirname "$(readlink -f "$1")")" rev-parse --show-toplevel 2>/dev/null)
  local c; c=$(git -C "$dir" rev-parse --short HEAD 2>/dev/null) || { echo unknown; return; }
  if [ -n "$(git -C "$dir" status --porcelain --untracked-files=no -- ':!doc' ':!bench' ':!tests' ':!tools' ':!README.md' 2>/dev/null)" ]; then
    c="$c+changes"
  fi
  echo "$c"
}

# Waits a little for a wrapped engine to end once xboard is gone; one still running is killed
# (by its own process id) and reported.
reap() {  # PREFIX -> prints 1 when the engine had to be killed
  local pid; pid=$(tail -1 "$1.pid" 2>/dev/null) || { echo 0; return; }
  for _ in $(seq 20); do
    kill -0 "$pid" 2>/dev/null || { echo 0; return; }
    sleep 0.5
  done
  kill -KILL "$pid" 2>/dev/null
  echo 1
}

# One game: xboard with our engine first (White unless told -firstPlaysBlack), the opponent
# second, each in an empty working folder of its own.
play_game() {  # DIR SESSION GAME OPPONENT CONTROL PONDER BUILD ENGINE OPENING COLOUR BATCH
  local dir=$1 session=$2 game=$3 opp=$4 control=$5 ponder=$6 build=$7 engine=$8 opening=$9
  local colour=${10} batch=${11}
  rm -rf "$dir"; mkdir -p "$dir/work" "$dir/opponent-work" "$dir/home"
  local -a opts; read -r -a opts <<< "$(control_options "$control")"
  local budget=${opts[-1]}; unset 'opts[-1]'
  local -a extra=(-lgf "$openings" -lgi "$opening")
  [ "$colour" = black ] && extra+=(-firstPlaysBlack true)
  local ponderFlag=-xponder; [ "$ponder" = on ] && ponderFlag=-ponder
  local -a uci=(); [ "$opp" = gnuchess ] && uci=(-sUCI)
  local wrap="python3 $here/campaign_wrap.py"
  local load_start started; load_start=$(load1); started=$(date +%s.%N)
  # HOME is private: xboard would otherwise reload options saved by earlier runs.
  HOME="$dir/home" timeout "$budget" xvfb-run -a /usr/games/xboard \
    -saveSettingsOnExit false -noGUI -popupExitMessage false -autoCallFlag true "$ponderFlag" \
    -fcp "$wrap $dir/engine $engine xboard" -fd "$dir/work" -fn Torvik \
    -scp "$wrap $dir/opponent $(opponent_command "$opp")" -sd "$dir/opponent-work" \
    -sn "$(opponent_name "$opp")" "${uci[@]}" -matchGames 1 "${opts[@]}" "${extra[@]}" \
    -soundProgram "" -saveGameFile "$dir/games.pgn" -debug -nameOfDebugFile "$dir/debug.txt" \
    > "$dir/xboard.out" 2> "$dir/xboard.err"
  local rc=$? ended load_end; ended=$(date +%s.%N); load_end=$(load1)
  local left opp_left; left=$(reap "$dir/engine"); opp_left=$(reap "$dir/opponent")
  local busy=0
  awk -v a="$load_start" -v b="$load_end" -v c="$cores" 'BEGIN { exit !(a > c + 1 || b > c + 1) }' && busy=1
  cat > "$dir/meta" <<EOF
session=$session
game=$game
batch=$batch
opponent=$opp
control=$control
ponder=$ponder
build=$build
opening=$opening
colour=$colour
started=$started
ended=$ended
load_start=$load_start
load_end=$load_end
busy=$busy
xboard_status=$rc
engine_left=$left
opponent_left=$opp_left
EOF
  python3 "$here/campaign.py" classify "$dir" | tee -a "$OUT/games.log"
}

# Pondering is off for a whole round of opponents and controls, then on for the next.
pondering() { (( $1 / (${#opponents[@]} * ${#controls[@]}) % 2 )); }

# A session: the opening with both colours, the games one after the other, each added to the
# tables as soon as it is over.
play_session() {  # SESSION BATCH
  local n=$1 batch=$2 nopp=${#opponents[@]} nctl=${#controls[@]}
  local opp=${opponents[$(( n % nopp ))]} control=${controls[$(( n / nopp % nctl ))]}
  local ponder=off; pondering "$n" && ponder=on
  local engine=$ENGINE build=release
  if [ -n "$ASAN" ] && (( n % 3 == 2 )); then engine=$ASAN; build=asan; fi
  # Each opponent meets every opening as the sessions go round; the pairing of controls and
  # openings shifts every second round.
  local opening=$(( (n / nopp + n / (2 * nopp * nctl)) % count + 1 ))
  local g colour
  for g in 1 2; do
    colour=white; (( (n + g) % 2 )) && colour=black
    local dir; dir="$OUT/s$(printf %05d "$n")-g$g"
    play_game "$dir" "$n" "$g" "$opp" "$control" "$ponder" "$build" "$engine" "$opening" "$colour" "$batch"
    python3 "$here/campaign.py" add "$DOCDIR" "$dir"
  done
}

if [ "${1:-}" = memory ]; then
  require /usr/games/fairymax
  ENGINE=$(readlink -f "${2:?engine path}"); OUT=${3:?outdir}; GAMES=${4:-100}
  mkdir -p "$OUT"; OUT=$(cd "$OUT" && pwd)
  dir="$OUT/memory-$(date +%Y%m%d-%H%M%S)"; mkdir -p "$dir/work" "$dir/opponent-work" "$dir/home"
  wrap="python3 $here/campaign_wrap.py"
  HOME="$dir/home" timeout $(( GAMES * 200 + 300 )) xvfb-run -a /usr/games/xboard \
    -saveSettingsOnExit false -noGUI -popupExitMessage false -autoCallFlag true -xponder \
    -fcp "$wrap $dir/engine $ENGINE xboard" -fd "$dir/work" -fn Torvik \
    -scp "$wrap $dir/opponent /usr/games/fairymax" -sd "$dir/opponent-work" -sn Fairy-Max \
    -matchGames "$GAMES" -tc 0:15 -inc 0.1 -lgf "$openings" -lgi -2 -rewindIndex "$count" \
    -delayBeforeQuit 3000 \
    -soundProgram "" -saveGameFile "$dir/games.pgn" -debug -nameOfDebugFile "$dir/debug.txt" \
    > "$dir/xboard.out" 2> "$dir/xboard.err" &
  xb=$!
  # After each game xboard appends it to the PGN: the engine's size is read then, between games
  # (after the last one xboard waits 3 seconds before it ends the engines).
  seen=0; : > "$dir/memory.txt"
  while kill -0 "$xb" 2>/dev/null; do
    games=$(grep -c '^\[Event ' "$dir/games.pgn" 2>/dev/null); games=${games:-0}
    if [ "$games" -gt "$seen" ]; then
      seen=$games
      pid=$(tail -1 "$dir/engine.pid" 2>/dev/null)
      if [ -n "$pid" ] && [ -r "/proc/$pid/status" ]; then
        rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
        hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
        echo "$games $rss $hwm $pid" | tee -a "$dir/memory.txt"
      fi
    fi
    sleep 0.5
  done
  wait "$xb"; echo "xboard status $?"
  awk -f "$here/match_score.awk" "$dir/games.pgn"
  echo "engine processes started: $(wc -l < "$dir/engine.pid")"
  grep -hE 'exited unexpectedly|Forfeit|False|wins on time' "$dir/games.pgn" "$dir/xboard.err" | sort | uniq -c
  # The fixed tables: the two transposition tables of 2^Size entries of 16 bytes.
  size=$(sed -n 's/^ *[Ss]ize *= *\([0-9]*\).*/\1/p' "$(dirname "$ENGINE")/Torvik4.ini" 2>/dev/null | head -1)
  tables_kb=$(( 2 * (1 << ${size:-15}) * 16 / 1024 ))
  python3 "$here/campaign.py" memory "$DOCDIR" "$dir/memory.txt" "$(engine_commit "$ENGINE")" \
    Fairy-Max "0:15+0.1" "$tables_kb"
  exit 0
fi

needed=(pgn-extract)
for o in "${opponents[@]}"; do read -r -a cmd <<< "$(opponent_command "$o")"; needed+=("${cmd[0]}"); done
[[ " ${opponents[*]} " == *" gnuchess "* ]] && needed+=(polyglot)
require "${needed[@]}"
ENGINE=$(readlink -f "${1:?engine path}"); OUT=${2:?outdir}; SESSIONS=${3:-6}
ASAN=${4:+$(readlink -f "$4")}
mkdir -p "$OUT"; OUT=$(cd "$OUT" && pwd)
builds=release; [ -n "$ASAN" ] && builds="release+asan $(engine_commit "$ASAN")"
read -r batch first < <(python3 "$here/campaign.py" batch "$DOCDIR" "$(engine_commit "$ENGINE")" "$builds")
echo "== batch $batch: sessions $first to $(( first + SESSIONS - 1 )), tables in $DOCDIR"
lanes=${LANES:-2}; running=0
for (( n = first; n < first + SESSIONS; ++n )); do
  # Wait for a free lane (all of them when pondering is on) before the stop file is looked at,
  # so that a stop made during the wait starts no further session.
  ponder_on=0; pondering "$n" && ponder_on=1
  if (( ponder_on )); then
    wait; running=0
  elif (( running >= lanes )); then
    wait -n; running=$(( running - 1 ))
  fi
  if [ -e "$OUT/stop" ]; then
    echo "== $OUT/stop: no session after $(( n - 1 ))"; rm -f "$OUT/stop"; break
  fi
  if (( ponder_on )); then
    play_session "$n" "$batch"
  else
    play_session "$n" "$batch" &
    running=$(( running + 1 ))
  fi
done
wait

echo "== campaign so far ($DOCDIR/campaign.md)"
if [ -f "$DOCDIR/campaign.md" ]; then sed -n '/^\*\*/p' "$DOCDIR/campaign.md"; fi
