#!/bin/sh
# Profile-guided build of the engine and the benchmarks in BUILD_DIR (default build-pgo):
# an instrumented build, a training run of the bench and of perft 5, then the optimised build
# from those profiles, all with link-time optimisation (too slow a link for the default build,
# where every test program links the whole engine). Extra arguments go to both CMake
# configurations.
# Usage: bench/pgo_build.sh [BUILD_DIR] [CMAKE_ARGS...]
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-pgo}
[ $# -gt 0 ] && shift
rm -rf "$build/pgo"
cmake -S "$src" -B "$build" -DTORVIK_PGO=GENERATE -DTORVIK_TESTS=OFF -DTORVIK_TOOLS=OFF \
    -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON "$@"
cmake --build "$build" -j2 --target torvik torvik_bench
# The training: searches (the bench at depth 8) and the move machinery (perft 5).
"$build/bench/torvik-bench" 8 | tail -1
printf 'perft 5\nquitte\n' | (cd "$build" && ./torvik) | tail -2
cmake -S "$src" -B "$build" -DTORVIK_PGO=USE "$@"
cmake --build "$build" -j2
