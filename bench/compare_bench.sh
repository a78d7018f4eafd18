#!/bin/sh
# Nodes per second of two torvik-bench binaries run in turn (old, new, old, new, ...), so that
# the load of a shared machine falls on both alike; prints each run, then for each binary the
# best, median and worst and the spread (worst to best), by the wall clock (the bench's own
# figure) and by processor time (nodes per user second, steadier when other processes take turns
# on the cores), and the ratios new/old of the bests and of the medians. A single run of the same
# binary varies by 30% on a shared machine: quote the median and the best together, and the
# instruction counts of bench/count_instructions.sh beside them.
# Usage: bench/compare_bench.sh OLD NEW [RUNS=10] [DEPTH]
set -eu
old=$1 new=$2 runs=${3:-10} depth=${4:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
i=1
while [ "$i" -le "$runs" ]; do
    for side in old new; do
        eval bin=\$$side
        # Last line: "bench: <nodes> nodes <nps> nps".
        line=$(/usr/bin/time -f %U -o "$tmp/user" "$bin" $depth | tail -1)
        user=$(cat "$tmp/user")
        echo "$side run $i: $line, $user s user"
        echo "$line" | awk '{print $2}' >>"$tmp/$side.nodes"
        echo "$line" | awk '{print $4}' >>"$tmp/$side.nps"
        echo "$line" | awk -v u="$user" '{print int($2 / (u > 0 ? u : 0.01))}' >>"$tmp/$side.cpu"
    done
    i=$((i + 1))
done
# best median worst spread(%) of a file of figures, larger being better.
summary() {
    sort -n "$1" | awk '{v[NR] = $1} END {
        m = (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)
        printf "%d %d %d %.1f\n", v[NR], m, v[1], 100 * (v[NR] - v[1]) / v[NR]
    }'
}
for side in old new; do
    for kind in nps cpu; do summary "$tmp/$side.$kind" >"$tmp/$side.$kind.sum"; done
    eval bin=\$$side
    echo "$side ($bin), $runs runs, nodes $(sort -u "$tmp/$side.nodes" | tr '\n' ' ')"
    awk '{printf "  wall:          best %d, median %d, worst %d nps (spread %.1f%%)\n", $1, $2, $3, $4}' "$tmp/$side.nps.sum"
    awk '{printf "  processor:     best %d, median %d, worst %d nodes per user second (spread %.1f%%)\n", $1, $2, $3, $4}' "$tmp/$side.cpu.sum"
done
paste "$tmp/old.nps.sum" "$tmp/new.nps.sum" "$tmp/old.cpu.sum" "$tmp/new.cpu.sum" | awk '{
    printf "new/old: wall best %.3f, median %.3f; processor best %.3f, median %.3f\n", $5 / $1, $6 / $2, $13 / $9, $14 / $10
}'
[ "$(sort -u "$tmp/old.nodes")" = "$(sort -u "$tmp/new.nodes")" ] || echo "NODE COUNTS DIFFER"
