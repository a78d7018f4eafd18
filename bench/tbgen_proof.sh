#!/bin/sh
# The whole 3- and 4-man proof of torvik-tbgen: the 35 tables made from nothing by retrograde
# analysis and the same 35 converted from the Gaviota oracle, compared byte for byte, with the
# time of each.
# usage: bench/tbgen_proof.sh TBGEN GAVIOTA_DIR WORK_DIR
set -eu
TBGEN=${1:?torvik-tbgen}; GAVIOTA=${2:?Gaviota tables}; WORK=${3:?work folder}
rm -rf "$WORK"
mkdir -p "$WORK"
seconds() { date +%s; }
start=$(seconds)
"$TBGEN" --generate "$WORK/generated" 3 4
made=$(seconds)
"$TBGEN" "$GAVIOTA" "$WORK/oracle"
converted=$(seconds)
files=0; same=0; bytes=0
for oracle in "$WORK"/oracle/*.nbw "$WORK"/oracle/*.nbb; do
  name=$(basename "$oracle")
  files=$((files + 1))
  if cmp -s "$oracle" "$WORK/generated/$name"; then
    same=$((same + 1)); bytes=$((bytes + $(wc -c < "$oracle")))
  else
    echo "$name: $(cmp -l "$oracle" "$WORK/generated/$name" 2>&1 | wc -l) bytes differ"
  fi
done
echo "generated in $((made - start)) s, converted from the oracle in $((converted - made)) s"
echo "$same of $files files identical ($bytes bytes)"
[ "$same" -eq "$files" ] && [ "$files" -eq 70 ]
