#!/bin/sh
# The self-check (bench/tbgen_selfcheck: every index's value against its moves) of the five-man
# tables of a set while bench/tbgen_set.sh makes it: every five-man table the record lists as
# made, whose files are in DIR and that the check record lacks, is checked at the lowest priority
# on PROCESSES processes (1 by default: the set has the cores), and one line per table is added
# to the check record (name, indices, positions that disagree with their moves, seconds). With
# --follow it then waits for the tables still to come, until every five-man table is checked.
# A table that fails its check is recorded too, and the run ends with status 1 after it.
#   bench/tbgen_check_set.sh BUILD_DIR DIR [--follow] [PROCESSES]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
record=${RECORD:-$here/../doc/tbgen-five-man.tsv}
checked=${CHECK_RECORD:-$here/../doc/tbgen-five-man-check.tsv}
build=${1:?build folder}
dir=${2:?table folder}
follow=${3:-}
processes=${4:-1}
touch "$checked"
status=0
while :; do
    [ -f "$record" ] || touch "$record"
    for table in $(awk -F'\t' '$2 == 5 {print $1}' "$record"); do
        awk -F'\t' -v t="$table" '$1 == t {found = 1} END {exit !found}' "$checked" && continue
        [ -f "$dir/$table.nbw" ] && [ -f "$dir/$table.nbb" ] || continue
        start=$(date +%s)
        # "NAME: N indices, ... M disagree with their moves; S s"
        line=$(nice -n 19 "$build/bench/tbgen_selfcheck" "$dir" "$table" "$processes" 2>/dev/null) || status=1
        indices=$(echo "$line" | sed -n 's/^[a-z]*: \([0-9]*\) indices.*/\1/p')
        wrong=$(echo "$line" | sed -n 's/.* \([0-9]*\) disagree.*/\1/p')
        printf '%s\t%s\t%s\t%s\n' "$table" "${indices:-?}" "${wrong:-?}" $(($(date +%s) - start)) >>"$checked"
    done
    [ "$follow" = --follow ] || break
    [ "$(awk -F'\t' '{print $1}' "$checked" | sort -u | wc -l)" -ge 75 ] && break
    sleep 60
done
exit "$status"
