#!/bin/sh
# Two torvik-tbgen binaries make the same table in turn (old, new, old, new, ...), so that the
# load of a shared machine falls on both alike. Each works in a folder of its own where the tables
# the table needs are linked from TABLES_DIR; every run prints its wall and processor seconds and
# peak memory, and must write the same bytes as the first run of OLD. Then the medians of both
# and their ratio. With CALLGRIND=1 each binary makes the table once on one thread under
# callgrind instead and the instructions are printed: a figure the load of the machine does not
# move (portable builds only, -DTORVIK_NATIVE=OFF, where the processor has AVX-512).
# usage: bench/tbgen_compare.sh OLD NEW TABLES_DIR TABLE [RUNS=3] [THREADS=2]
set -eu
old=$1 new=$2 tables=$3 table=$4 runs=${5:-3} threads=${6:-2}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for side in old new; do
    mkdir "$tmp/$side"
    for file in "$tables"/*.nb? "$tables"/*.emd; do
        [ -e "$file" ] && ln -s "$(cd "$(dirname "$file")" && pwd)/$(basename "$file")" "$tmp/$side/"
    done
    # The table itself is made, not read.
    rm -f "$tmp/$side/$table".nb? "$tmp/$side/$table"*.emd
done
same() {
    for ext in nbw nbb; do
        cmp -s "$tmp/reference.$ext" "$tmp/$1/$table.$ext" || return 1
    done
}
keepReference() {
    [ -e "$tmp/reference.nbw" ] || for ext in nbw nbb; do cp "$tmp/old/$table.$ext" "$tmp/reference.$ext"; done
}
if [ "${CALLGRIND:-0}" = 1 ]; then
    for side in old new; do
        eval bin=\$$side
        valgrind --tool=callgrind --callgrind-out-file="$tmp/$side.callgrind" "$bin" --generate --threads 1 \
            "$tmp/$side" "$table" >/dev/null 2>"$tmp/$side.valgrind"
        [ "$side" = old ] && keepReference
        same "$side" || { echo "$side: $table differs from the old binary's" >&2; exit 1; }
        echo "$side: $(awk '/refs:/ {print $NF}' "$tmp/$side.valgrind") instructions"
    done
    exit 0
fi
i=1
while [ "$i" -le "$runs" ]; do
    for side in old new; do
        eval bin=\$$side
        /usr/bin/time -f "%e %U %M" -o "$tmp/time" "$bin" --generate --threads "$threads" "$tmp/$side" "$table" \
            >/dev/null
        [ "$side" = old ] && keepReference
        same "$side" || { echo "$side run $i: $table differs from the old binary's" >&2; exit 1; }
        read -r wall user kib <"$tmp/time"
        echo "$side run $i: $wall s wall, $user s processor, $((kib / 1024)) MiB"
        echo "$wall" >>"$tmp/$side.wall"
        echo "$user" >>"$tmp/$side.user"
    done
    i=$((i + 1))
done
median() { sort -n "$1" | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
for side in old new; do
    echo "$side: median $(median "$tmp/$side.wall") s wall, $(median "$tmp/$side.user") s processor"
done
echo "$(median "$tmp/new.wall") $(median "$tmp/old.wall") $(median "$tmp/new.user") $(median "$tmp/old.user")" |
    awk '{printf "ratio new/old: wall %.3f, processor %.3f\n", $1 / $2, $3 / $4}'
echo "$table: every run wrote the same bytes"
