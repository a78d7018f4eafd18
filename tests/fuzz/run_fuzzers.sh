#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (AddressSanitizer and UndefinedBehaviorSanitizer on)
# and runs each over its corpus for SECONDS (default 5; 0 runs every corpus input once and
# nothing new), adding what it finds to the corpus only when KEEP=1.
#   tests/fuzz/run_fuzzers.sh [SECONDS] [HARNESS ...]
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v clang++ >/dev/null || { echo "clang++ is not installed: the harnesses are not built"; exit 77; }
seconds=${1:-5}
shift || true
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVIK_FUZZ=ON \
  -DTORVIK_TESTS=OFF -DTORVIK_BENCH=OFF -DTORVIK_NATIVE=OFF >"$build.log" 2>&1 || { cat "$build.log"; exit 1; }
cmake --build "$build" -j2 >>"$build.log" 2>&1 || { cat "$build.log"; exit 1; }
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for src in tests/fuzz/*_fuzzer.cpp; do harnesses+=("$(basename "$src" .cpp)"); done
fi
for h in "${harnesses[@]}"; do
  corpus=tests/fuzz/corpus/${h%_fuzzer}
  mkdir -p "$corpus"
  scratch=$(mktemp -d)
  dirs=("$scratch" "$corpus")
  [ "${KEEP:-0}" = 1 ] && dirs=("$corpus")
  echo "== $h: ${seconds} s over $corpus"
  # The status is the fuzzer's own: under pipefail a "| grep || true" would hide a crash.
  status=0
  log=$(mktemp)
  # 0 seconds: every input of the corpus once and no new ones, so the run is repeatable.
  limit=(-max_total_time="$seconds")
  [ "$seconds" = 0 ] && limit=(-runs=0)
  "$build/tests/fuzz/$h" "${dirs[@]}" "${limit[@]}" -rss_limit_mb=4096 \
    -artifact_prefix="$scratch/" >"$log" 2>&1 || status=$?
  grep -E '^(#[0-9]+ *DONE|Done|INFO: seed|==[0-9]+==ERROR)|SUMMARY' "$log" || true
  if [ "$status" -ne 0 ]; then
    grep -E '^ +#[0-9]+ .* in ' "$log" | head -20 || true
    echo "$h failed (status $status); the input is kept in $scratch"
    exit 1
  fi
  rm -rf "$scratch" "$log"
done
