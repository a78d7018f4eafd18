#!/bin/sh
# Nodes per second of two torvik-bench binaries run in turn (old, new, old, new, ...), so that
# the load of a shared machine falls on both alike; prints each run, then the median of each
# and the ratio, by the wall clock (the bench's own figure) and by processor time (nodes per
# user second, steadier when other processes take turns on the cores).
# Usage: bench/compare_bench.sh OLD NEW [RUNS] [DEPTH]
set -eu
old=$1 new=$2 runs=${3:-5} depth=${4:-}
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
median() { sort -n "$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
old_nps=$(median "$tmp/old.nps")
new_nps=$(median "$tmp/new.nps")
old_cpu=$(median "$tmp/old.cpu")
new_cpu=$(median "$tmp/new.cpu")
old_nodes=$(sort -u "$tmp/old.nodes" | tr '\n' ' ')
new_nodes=$(sort -u "$tmp/new.nodes" | tr '\n' ' ')
echo "old: median $old_nps nps (wall), $old_cpu nodes per user second, over $runs runs; nodes $old_nodes"
echo "new: median $new_nps nps (wall), $new_cpu nodes per user second, over $runs runs; nodes $new_nodes"
awk -v a="$old_nps" -v b="$new_nps" -v c="$old_cpu" -v d="$new_cpu" \
    'BEGIN {printf "new/old: %.3f (wall), %.3f (user time)\n", b / a, d / c}'
[ "$old_nodes" = "$new_nodes" ] || echo "NODE COUNTS DIFFER"
