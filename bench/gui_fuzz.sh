#!/usr/bin/env bash
# Thousands of GUI fuzzer sequences under both protocols (COUNT each, default 2000), new seeds
# every run unless SEED is set: counts of sequences, actions, engine moves checked and failures,
# with the failing transcripts in OUTDIR (default gui-fuzz-out). ACTIONS sets the actions per
# sequence (default 24); PROTOCOL=1 or 2 runs one protocol; BEFORE_FIXES=1 models protocol 1
# as the engine spoke it before the fixes of "new" and "result".
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 ENGINE [COUNT] [OUTDIR]" >&2
  exit 2
fi
engine=$1 count=${2:-2000} outdir=${3:-gui-fuzz-out}
root=$(cd "$(dirname "$0")/.." && pwd)
fuzz=$root/tests/gui_fuzz
if [ ! -f "$fuzz/node_modules/chess.js/package.json" ]; then
  (cd "$fuzz" && npm ci --no-audit --no-fund)
fi
book=$(dirname "$engine")/book
args=(--engine "$engine" --protocol "${PROTOCOL:-both}" --sequences "$count" --actions "${ACTIONS:-24}" --out "$outdir")
[ -d "$book" ] && args+=(--book "$book")
[ -n "${SEED:-}" ] && args+=(--seed "$SEED")
[ -n "${BEFORE_FIXES:-}" ] && args+=(--before-fixes)
exec node "$fuzz/gui_fuzz.js" "${args[@]}"
