// Tablebase benchmark: the bench's endgame positions, then a few endings of five and six men
// that trade down into the tables, searched to a fixed depth once without and once with the
// tablebases of TABLE_DIR, with nodes and speed for each pass.
//   torvik-egtb-bench TABLE_DIR [depth] [cacheMb]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "driver/engine_state.h"
#include "egtb/registry.h"
#include "search/root_search.h"
#include "search/search_limits.h"
#include "search/search_state.h"
#include "search/time_control.h"
#include "search/transposition.h"
#include "support/bench_positions.h"
#include "support/bench_setup.h"

namespace {

// Every position from this index to the end of BenchPositions is searched, so inserting one
// earlier in that list shifts which endings are measured.
constexpr int FirstEndgamePosition = 28;  // the endgames close the list
constexpr int TableSizeLog2 = 18;

const char* const SmallEndings[] = {
    "8/8/4k3/3rP3/8/3RK3/8/8 w - -",   "8/5k2/8/4pP2/4P3/4K3/8/8 w - -",  "8/8/3k4/8/2NBK3/8/8/6r1 b - -",
    "6k1/8/6K1/6P1/8/8/1r6/5R2 w - -", "8/1p6/8/1P2k3/8/2K5/1P6/8 w - -", "3k4/8/8/8/1q6/8/2QK4/8 b - -",
};

// Adds up nodes and time over the list, then prints one line. Only the search itself is timed;
// loading, clearing and switching output stay outside the clock.
void runPass(const char* label, int depth, const char* const* lines, int count) {
    uint64_t total = 0;
    double seconds = 0;
    for (int i = 0; i < count; ++i) {
        loadBenchPosition(lines[i], true);
        // Without this, a later pass over the same positions could profit from what an earlier one
        // had left behind.
        forgetEarlierSearches();
        searchLimits.maxDepth = depth;
        silenceOutput();
        const auto start = std::chrono::steady_clock::now();
        iterativeDeepening();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Output must be back before the summary line below is printed.
        restoreOutput();
        total += searchState.nodeCount;
    }
    // A pass too short to measure reports 0 instead of dividing by zero; 3,000,000 nodes in 1.5 s
    // give 2,000,000 nps.
    std::printf("%-16s %12llu nodes %7.2f s %10llu nps\n", label, (unsigned long long)total, seconds,
                (unsigned long long)(seconds > 0 ? double(total) / seconds : 0));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: torvik-egtb-bench TABLE_DIR [depth] [cacheMb]\n");
        return 1;
    }
    const int depth = argc >= 3 ? std::atoi(argv[2]) : 12;
    const int64_t cacheMb = argc >= 4 ? std::atoll(argv[3]) : 1;
    resetEngineState();
    if (!allocateTranspositionTable(TableSizeLog2)) return 1;
    searchLimits.hashEnabled = 1;
    // The time per move is set huge (1 << 30 = 1073741824) so that the depth, not the clock, ends
    // each search.
    gameClock.fixedTimeMode = 1;
    gameClock.fixedMoveTime = 1 << 30;
    searchLimits.ponderEnabled = 0;
    quietInput();
    const char* const* benchEndings = BenchPositions + FirstEndgamePosition;
    const int benchCount = BenchPositionCount - FirstEndgamePosition;
    const int smallCount = int(sizeof SmallEndings / sizeof SmallEndings[0]);
    // Both passes without tables run before registration, with the piece limit at zero.
    searchLimits.tablebasePieces = 0;
    runPass("bench, without", depth, benchEndings, benchCount);
    runPass("small, without", depth, SmallEndings, smallCount);
    // Megabytes become bytes: the default 1 gives 1048576.
    const TablebaseSetUp tables = registerTablebases(argv[1], cacheMb << 20);
    if (!tables.failure.empty()) {
        std::fputs(tables.failure.c_str(), stdout);
        return 1;
    }
    searchLimits.tablebasePieces = tables.men;
    std::printf("tables: %d men\n", searchLimits.tablebasePieces);
    // Same positions, order and depth as before, so the lines compare directly.
    runPass("bench, with", depth, benchEndings, benchCount);
    runPass("small, with", depth, SmallEndings, smallCount);
    return 0;
}
