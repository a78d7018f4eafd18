#!/bin/sh
# torvik-tbgen never leaves a blank or short table where the engine would load it: a missing
# source folder or table is an error before any output is touched, and what it writes takes its
# real name only when whole.
# usage: tbgen_outputs.sh TBGEN WORK_DIR
set -u
umask 022
TBGEN=${1:?torvik-tbgen}; WORK=${2:?work folder}
rm -rf "$WORK"
mkdir -p "$WORK/tb" "$WORK/empty"
fail() { echo "FAIL: $*"; exit 1; }
unchanged() {
  [ "$(cat "$WORK/tb/krk.nbw")" = "earlier white" ] && [ "$(cat "$WORK/tb/krk.nbb")" = "earlier black" ] ||
    fail "$1: the tables already in the folder were overwritten"
}
printf 'earlier white' > "$WORK/tb/krk.nbw"
printf 'earlier black' > "$WORK/tb/krk.nbb"

# A mistyped source folder, and a source folder without the table.
for source in "$WORK/no-such-folder" "$WORK/empty"; do
  if "$TBGEN" "$source" "$WORK/tb" krk > "$WORK/out" 2>&1; then fail "converting from $source succeeded"; fi
  unchanged "converting from $source"
  grep -q "$source" "$WORK/out" || fail "the message does not name $source: $(cat "$WORK/out")"
done
if "$TBGEN" "$WORK/no-such-folder" "$WORK/new-folder" krk > "$WORK/out" 2>&1; then fail "converting succeeded"; fi
[ ! -e "$WORK/new-folder" ] || fail "a failed conversion made its output folder"

# A table that a table to make needs is there but broken (krk of 13 bytes for kpk's promotions):
# an error before anything is made or written.
if "$TBGEN" --generate "$WORK/tb" kpk > "$WORK/out" 2>&1; then fail "generating over a broken krk succeeded"; fi
grep -q 'krk.nbw' "$WORK/out" || fail "the message does not name krk.nbw: $(cat "$WORK/out")"
[ ! -e "$WORK/tb/kpk.nbw" ] && [ ! -e "$WORK/tb/kqk.nbw" ] || fail "tables were written before the error"
unchanged "generating kpk"

# Named, the broken table is made again: whole files under their names, no temporary file left.
"$TBGEN" --generate "$WORK/tb" krk > "$WORK/out" 2>&1 || fail "generating krk failed: $(cat "$WORK/out")"
[ "$(wc -c < "$WORK/tb/krk.nbw")" -eq 27030 ] && [ "$(wc -c < "$WORK/tb/krk.nbb")" -eq 28644 ] ||
  fail "krk has the wrong length"
[ -z "$(find "$WORK/tb" -name '*.tmp' -o -name '*.old')" ] || fail "temporary files were left: $(ls "$WORK/tb")"
[ -n "$(find "$WORK/tb/krk.nbw" -perm -044)" ] || fail "krk.nbw is not readable by everybody"
grep -q '^1 tables' "$WORK/out" || fail "no summary line: $(cat "$WORK/out")"
# A set named by its count is made over as many runs as it takes: the first run makes the 3-man
# tables that are not there (krk is), recorded once each; started again it makes nothing.
"$TBGEN" --generate --record "$WORK/record.tsv" "$WORK/tb" 3 > "$WORK/out" 2>&1 || fail "generating the 3-man set failed: $(cat "$WORK/out")"
grep -q '^set: 3 of 4 tables made' "$WORK/out" || fail "no progress line for the set: $(cat "$WORK/out")"
"$TBGEN" --generate --record "$WORK/record.tsv" "$WORK/tb" 3 > "$WORK/out" 2>&1 || fail "the second run failed: $(cat "$WORK/out")"
grep -q '^0 tables' "$WORK/out" || fail "the second run made tables again: $(cat "$WORK/out")"
[ "$(cut -f1 "$WORK/record.tsv" | sort | tr '\n' ' ')" = "kbk knk kpk kqk " ] || fail "the record: $(cat "$WORK/record.tsv")"
awk -F'\t' 'NF != 9 || $2 != 3 || $3 <= 0 || $4 <= 0 || $4 > $3 || $6 <= 0 { exit 1 }' "$WORK/record.tsv" ||
  fail "a record line out of shape: $(cat "$WORK/record.tsv")"
echo "torvik-tbgen refused both sources and the broken table, replaced krk whole, and resumed a run"
