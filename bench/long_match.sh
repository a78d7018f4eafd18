#!/usr/bin/env bash
# A long match against Fairy-Max under the xboard GUI, at 40 moves in 1 minute, run as
# several xboard instances side by side; prints the score and the Elo difference with its
# 95% error margin. The PGN stays in OUTDIR, outside the repository.
# usage: bench/long_match.sh ENGINE OUTDIR [GAMES=40] [INSTANCES=2]
set -u
ENGINE=${1:?engine path}; OUT=${2:?outdir}; GAMES=${3:-40}; INSTANCES=${4:-2}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$OUT"
per=$(( (GAMES + INSTANCES - 1) / INSTANCES ))
for i in $(seq 1 "$INSTANCES"); do
  bash "$here/../tests/xboard/match_vs_fairymax.sh" "$ENGINE" "$OUT/part$i" "$per" off > "$OUT/part$i.log" 2>&1 &
done
wait
cat "$OUT"/part*/games.pgn > "$OUT/games.pgn"
grep -h FAIL "$OUT"/part*.log
awk -f "$here/match_score.awk" "$OUT/games.pgn"
