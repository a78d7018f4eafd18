#!/bin/sh
# Compresses generated raw tablebases with torvik-emd into a second folder, so that the oracle
# tests also read the tables through the block decoder. Each table goes under its second name
# (NAME.nbw.emd, NAME.nbb.emd); THIRD is written under the third name (NAMEnbw.emd). Two
# compressions run at a time; the last line gives the raw and compressed totals.
# usage: compress_tables.sh EMD RAW_DIR OUT_DIR THIRD TABLE...
set -eu
EMD=${1:?torvik-emd}; RAW=${2:?raw tables}; OUT=${3:?output folder}; THIRD=${4:?table}
shift 4
for table in "$@"; do
  for side in nbw nbb; do
    [ -f "$RAW/$table.$side" ] || { echo "missing $RAW/$table.$side"; exit 1; }
  done
done
rm -rf "$OUT"
mkdir -p "$OUT"
for table in "$@"; do
  for side in nbw nbb; do
    if [ "$table" = "$THIRD" ]; then name="$table$side.emd"; else name="$table.$side.emd"; fi
    printf '%s\n%s\n' "$RAW/$table.$side" "$OUT/$name"
  done
done | xargs -n 2 -P 2 "$EMD" > "$OUT/compress.log"
cat "$OUT/compress.log"
raw=0; packed=0
for table in "$@"; do
  for side in nbw nbb; do
    raw=$((raw + $(wc -c < "$RAW/$table.$side")))
  done
done
for file in "$OUT"/*.emd; do packed=$((packed + $(wc -c < "$file"))); done
echo "compressed tables: $raw bytes raw -> $packed bytes"
