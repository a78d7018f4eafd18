#!/bin/sh
# The compressed form of a set of tables while bench/tbgen_set.sh makes it: every table the
# record lists as made, whose raw files are in RAW_DIR and whose compressed ones EMD_DIR lacks,
# is compressed by torvik-emd into EMD_DIR (at the lowest priority: the set has the cores), and
# one line per table is added to the compressed record (name, men, raw bytes, compressed bytes,
# seconds). With --follow it then waits for the tables still to come, until the record holds the
# whole five-man set; bench/tbgen_set.sh render shows both sizes. Each file is written under a
# temporary name and renamed, so a run stopped and started again goes on where it stood.
#   bench/tbgen_compress_set.sh BUILD_DIR RAW_DIR EMD_DIR [--follow]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
record=${RECORD:-$here/../doc/tbgen-five-man.tsv}
packed=${PACKED_RECORD:-$here/../doc/tbgen-five-man-emd.tsv}
build=${1:?build folder}
raw=${2:?raw table folder}
emd=${3:?compressed table folder}
follow=${4:-}
mkdir -p "$emd"
touch "$packed"
while :; do
    [ -f "$record" ] || touch "$record"
    for table in $(awk -F'\t' '{print $1}' "$record"); do
        awk -F'\t' -v t="$table" '$1 == t {found = 1} END {exit !found}' "$packed" && continue
        [ -f "$raw/$table.nbw" ] && [ -f "$raw/$table.nbb" ] || continue
        start=$(date +%s)
        for side in nbw nbb; do
            nice -n 19 "$build/torvik-emd" "$raw/$table.$side" "$emd/$table.$side.emd.part" >/dev/null
            mv "$emd/$table.$side.emd.part" "$emd/$table.$side.emd"
        done
        men=$(awk -F'\t' -v t="$table" '$1 == t {print $2; exit}' "$record")
        bytes=$(($(wc -c <"$raw/$table.nbw") + $(wc -c <"$raw/$table.nbb")))
        small=$(($(wc -c <"$emd/$table.nbw.emd") + $(wc -c <"$emd/$table.nbb.emd")))
        printf '%s\t%s\t%s\t%s\t%s\n' "$table" "$men" "$bytes" "$small" $(($(date +%s) - start)) >>"$packed"
    done
    [ "$follow" = --follow ] || break
    [ "$(awk -F'\t' '$2 == 5 {print $1}' "$packed" | sort -u | wc -l)" -ge 75 ] && break
    sleep 60
done
