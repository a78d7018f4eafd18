#!/bin/sh
# The five-man check of torvik-tbgen: makes the named tables in DIR (with every table they need)
# unless DIR holds them, then runs the self-check over every index of each (tbgen_selfcheck)
# and lets the engine play won positions of each to mate at the tables' distance.
# usage: bench/tbgen_five_man.sh BUILD_DIR DIR TABLE...
set -eu
BUILD=${1:?build folder}; DIR=${2:?table folder}
shift 2
missing=""
for table in "$@"; do
  [ -f "$DIR/$table.nbw" ] && [ -f "$DIR/$table.nbb" ] || missing="$missing $table"
done
# shellcheck disable=SC2086
[ -z "$missing" ] || "$BUILD/torvik-tbgen" --generate "$DIR" $missing
for table in "$@"; do
  "$BUILD/bench/tbgen_selfcheck" "$DIR" "$table" 2
done
TORVIK_FIVE_MAN_TABLES=$DIR TORVIK_FIVE_MAN_NAMES="$*" TORVIK_FIVE_MAN_POSITIONS=${POSITIONS:-10} \
  "$BUILD/tests/test_egtb_play" --gtest_filter='TablebasePlayFiveMen.*'
