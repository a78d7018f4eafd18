#!/usr/bin/env bash
# The GUI fuzzer as a test: SEQUENCES random GUI sequences under one protocol against ENGINE.
# Exit 77 (skipped) where node or the fuzzer's npm modules (npm ci in this folder) are missing.
# GUI_FUZZ_SEED picks other sequences than the fixed default; failing transcripts go to OUTDIR.
set -euo pipefail
if [ $# -lt 5 ]; then
  echo "usage: $0 ENGINE BOOK_DIR PROTOCOL SEQUENCES OUTDIR" >&2
  exit 2
fi
engine=$1 book=$2 protocol=$3 sequences=$4 outdir=$5
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v node >/dev/null 2>&1; then
  echo "node is not installed: skipped"
  exit 77
fi
if [ ! -f "$here/node_modules/chess.js/package.json" ]; then
  echo "chess.js is not installed (npm ci in $here): skipped"
  exit 77
fi
rm -rf "$outdir"
book_args=()
[ -d "$book" ] && book_args=(--book "$book")
exec node "$here/gui_fuzz.js" --engine "$engine" "${book_args[@]}" --protocol "$protocol" \
  --sequences "$sequences" --actions 20 --seed "${GUI_FUZZ_SEED:-20240601}" --max-failures 3 --out "$outdir"
