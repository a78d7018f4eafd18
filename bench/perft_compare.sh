#!/bin/sh
# Whole-process perft against Debian's stockfish, in pairs run in turn (torvik, stockfish,
# torvik, ...), each process started the same way: a shell feeds it its commands on standard
# input and the process runs to its end, start-up included. Perft 6 from the start position,
# then perft 5 from "Kiwipete"; for each, every run, then the medians by the wall clock and by
# processor time (user + system, the steadier figure on a shared machine) and the ratio.
# Usage: bench/perft_compare.sh [TORVIK] [RUNS] [STOCKFISH]
set -eu
torvik=${1:-build/torvik} runs=${2:-5} stockfish=${3:-/usr/games/stockfish}
[ -x "$torvik" ] || { echo "no engine at $torvik"; exit 1; }
[ -x "$stockfish" ] || { echo "stockfish not installed ($stockfish): apt-get install stockfish"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
kiwipete='r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -'

median() { sort -n "$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# run NAME INPUT_FILE PROGRAM: one process, its count line and times appended to NAME's files.
run() {
    /usr/bin/time -f '%e %U %S' -o "$tmp/time" "$3" <"$2" >"$tmp/out" 2>/dev/null
    count=$(grep -E 'Nombre noeud|Nodes searched' "$tmp/out" | grep -oE '[0-9]+' | head -1)
    set -- "$1" $(cat "$tmp/time")
    echo "$2" >>"$tmp/$1.wall"
    echo "$3 $4" | awk '{print $1 + $2}' >>"$tmp/$1.cpu"
    echo "$count" >>"$tmp/$1.count"
    echo "  $1: $count leaves, $2 s wall, $3 s user, $4 s system"
}

compare() {  # LABEL DEPTH EXPECTED TORVIK_SETUP STOCKFISH_POSITION
    printf 'xboard\n%sperft %s\nquit\n' "$4" "$2" >"$tmp/torvik.in"
    printf 'position %s\ngo perft %s\nquit\n' "$5" "$2" >"$tmp/stockfish.in"
    rm -f "$tmp"/*.wall "$tmp"/*.cpu "$tmp"/*.count
    echo "$1, perft $2 (expected $3 leaves):"
    i=1
    while [ "$i" -le "$runs" ]; do
        run torvik "$tmp/torvik.in" "$torvik"
        run stockfish "$tmp/stockfish.in" "$stockfish"
        i=$((i + 1))
    done
    tw=$(median "$tmp/torvik.wall") sw=$(median "$tmp/stockfish.wall")
    tc=$(median "$tmp/torvik.cpu") sc=$(median "$tmp/stockfish.cpu")
    awk -v tw="$tw" -v sw="$sw" -v tc="$tc" -v sc="$sc" -v n="$runs" 'BEGIN {
        printf "  medians over %d runs: torvik %.2f s wall, %.2f s processor; stockfish %.2f s wall, %.2f s processor\n", n, tw, tc, sw, sc
        printf "  torvik/stockfish: %.2f (wall), %.2f (processor)\n", tw / sw, tc / sc }'
    for side in torvik stockfish; do
        [ "$(sort -u "$tmp/$side.count")" = "$3" ] || echo "  WRONG COUNT from $side: $(sort -u "$tmp/$side.count" | tr '\n' ' ')"
    done
}

compare "start position" 6 119060324 "" "startpos"
compare "Kiwipete" 5 193690690 "setboard $kiwipete
" "fen $kiwipete"
