#!/bin/sh
# Makes tables with torvik-tbgen --generate and compares them byte for byte with the same tables
# converted from the Gaviota oracle. The tables a named table needs (captures, promotions) are
# copied from the oracle's folder unless named too, so each named table is checked on its own.
# usage: generator_proof.sh TBGEN ORACLE_DIR WORK_DIR TABLE...
set -eu
TBGEN=${1:?torvik-tbgen}; ORACLE=${2:?oracle tables}; WORK=${3:?work folder}
shift 3
rm -rf "$WORK"
mkdir -p "$WORK"
for file in "$ORACLE"/*.nbw "$ORACLE"/*.nbb; do
  name=$(basename "$file"); table=${name%.*}
  case " $* " in *" $table "*) ;; *) cp "$file" "$WORK/" ;; esac
done
"$TBGEN" --generate "$WORK" "$@"
differ=0
for table in "$@"; do
  for side in nbw nbb; do
    if ! cmp -s "$ORACLE/$table.$side" "$WORK/$table.$side"; then
      echo "$table.$side differs from the oracle: $(cmp -l "$ORACLE/$table.$side" "$WORK/$table.$side" 2>&1 | wc -l) bytes"
      differ=1
    fi
  done
done
[ $differ -eq 0 ] && echo "every byte of $# tables agrees with the oracle"
exit $differ
