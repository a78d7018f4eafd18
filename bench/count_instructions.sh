#!/bin/sh
# Instructions (and, with CACHE=1, data-cache misses) of torvik-bench at a fixed depth under
# callgrind, for one binary or two side by side: a count that the load of a shared machine does
# not move (the same binary gives the same count run after run). valgrind cannot run a build
# tuned for a processor with AVX-512: measure builds configured with -DTORVIK_NATIVE=OFF.
# Usage: bench/count_instructions.sh BENCH [OTHER_BENCH] [DEPTH=7]
set -eu
command -v valgrind >/dev/null || { echo "valgrind is not installed"; exit 2; }
first=$1
second=${2:-}
depth=${3:-7}
case $second in [0-9]*) depth=$second; second= ;; esac
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cache=
[ "${CACHE:-0}" = 1 ] && cache=--cache-sim=yes
# Prints "instructions D1-misses LL-misses nodes" for one binary.
count() {
    if ! valgrind --tool=callgrind $cache --callgrind-out-file="$tmp/out" "$1" "$depth" >"$tmp/bench" 2>"$tmp/log"; then
        echo "callgrind failed on $1 (a build tuned for this processor?):" >&2
        tail -5 "$tmp/log" >&2
        exit 1
    fi
    nodes=$(tail -1 "$tmp/bench" | awk '{print $2}')
    # The totals line: each figure followed by its share "(100.0%)"; with the cache simulation the
    # columns are Ir Dr Dw I1mr D1mr D1mw ILmr DLmr DLmw.
    callgrind_annotate "$tmp/out" 2>/dev/null | awk -v nodes="$nodes" '
        /PROGRAM TOTALS/ {
            n = 0
            for (i = 1; i <= NF; i++) if ($i ~ /^[0-9,]+$/) { gsub(",", "", $i); v[++n] = $i }
            if (n >= 9) { d1 = v[5] + v[6]; ll = v[7] + v[8] + v[9] } else { d1 = "-"; ll = "-" }
            print v[1], d1, ll, nodes
        }'
}
show() { awk -v name="$1" '{printf "%s: %s instructions, D1 misses %s, LL misses %s, %s nodes\n", name, $1, $2, $3, $4}' "$2"; }
count "$first" >"$tmp/a"
show "$first" "$tmp/a"
if [ -n "$second" ]; then
    count "$second" >"$tmp/b"
    show "$second" "$tmp/b"
    paste "$tmp/a" "$tmp/b" | awk '{printf "second/first: instructions %.4f%s\n", $5 / $1, ($4 == $8 ? "" : "  NODE COUNTS DIFFER")}'
fi
