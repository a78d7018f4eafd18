#!/usr/bin/env bash
# A soak campaign under the real xboard GUI against Fairy-Max that adds up over many runs:
# each session is one opening of bench/data/soak_openings.pgn played twice with the colours
# reversed, the sessions cycling through 40 moves in 1 minute, 1 minute + 1 second and
# 2 minutes sudden death, each with pondering off and on. With ASAN_ENGINE given, every third
# session runs that build (AddressSanitizer) instead. Results accumulate in OUTDIR
# (campaign.tsv, every session's PGN and logs; keep OUTDIR outside the repository), and the
# cumulative score, Elo and fault counts are printed at the end.
# usage: bench/soak_campaign.sh ENGINE OUTDIR [SESSIONS=6] [ASAN_ENGINE]
#   LANES=2 runs two sessions at a time (the most two cores allow).
set -u
ENGINE=${1:?engine path}; OUT=${2:?outdir}; SESSIONS=${3:-6}; ASAN=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
openings="$here/data/soak_openings.pgn"
count=$(grep -c '^\[Event ' "$openings")
mkdir -p "$OUT"; OUT=$(cd "$OUT" && pwd)
[ -f "$OUT/campaign.tsv" ] ||
  printf 'session\tcontrol\tponder\tbuild\topening\tresult\tfaults\n' > "$OUT/campaign.tsv"
controls=("40/1:" "1+1:-tc 1 -inc 1" "2sd:-tc 2 -inc 0")

play() {  # session number
  local n=$1 c=$(( ($1 / 2) % 3 )) ponder=off engine=$ENGINE build=release
  (( $1 % 2 )) && ponder=on
  if [ -n "$ASAN" ] && (( $1 % 3 == 2 )); then engine=$ASAN; build=asan; fi
  local label=${controls[$c]%%:*} opts=${controls[$c]#*:} opening=$(( $1 % count + 1 ))
  local dir="$OUT/s$(printf %04d "$n")"
  # shellcheck disable=SC2086
  bash "$here/../tests/xboard/match_vs_fairymax.sh" "$engine" "$dir" 2 "$ponder" $opts \
    -lgf "$openings" -lgi "$opening" > "$dir.log" 2>&1
  local result faults
  result=$(awk -f "$here/match_score.awk" "$dir/games.pgn" 2>/dev/null | head -1 | sed -E 's/.*: (.*),.*/\1/')
  faults=$(grep -c '^FAIL' "$dir.log")
  printf '%d\t%s\t%s\t%s\t%d\t%s\t%d\n' "$n" "$label" "$ponder" "$build" "$opening" "${result:-none}" \
    "$faults" >> "$OUT/campaign.tsv"
}

first=$(( $(wc -l < "$OUT/campaign.tsv") - 1 ))
lanes=${LANES:-1}
for (( n = first; n < first + SESSIONS; n += lanes )); do
  for (( k = n; k < n + lanes && k < first + SESSIONS; ++k )); do play "$k" & done
  wait
done

echo "== campaign so far ($OUT)"
cat "$OUT"/s*/games.pgn > "$OUT/all-games.pgn" 2>/dev/null
awk -f "$here/match_score.awk" "$OUT/all-games.pgn"
for kind in 'illegal move' 'time forfeit' 'engine ended' 'status 124' 'could not use'; do
  printf '%-14s %d\n' "$kind:" "$(cat "$OUT"/s*.log 2>/dev/null | grep '^FAIL' | grep -c "$kind")"
done
