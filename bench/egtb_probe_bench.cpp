// Tablebase probe latency: positions drawn at random from every table of TABLE_DIR (both sides
// to move), each probed through the search's own probe, first with the block cache empty (a
// block read from its file, and decoded when the file is compressed), then once more at once
// with its block in the cache. Prints the time per probe of each kind.
//   egtb_probe_bench TABLE_DIR [cacheMb] [positions]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "egtb/indexing.h"
#include "egtb/probe.h"
#include "egtb/registry.h"
#include "position/board.h"
#include "support/bench_setup.h"

namespace {

struct Drawn {
    int8_t board[64];
    int side;
};

double nanosecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// The board of a table's position, its first side White.
void placeOnBoard(int id, const TablePlacement& t, int8_t* board) {
    int counts[10];
    tableMaterial(id, counts);
    std::fill(board, board + 64, int8_t(0));
    board[t.first[0]] = King;
    board[t.second[0]] = -King;
    for (int type = 1; type <= 5; ++type)
        for (int i = 0; i < 4; ++i) {
            if (i < counts[type - 1]) board[t.first[4 * type + i]] = int8_t(type);
            if (i < counts[5 + type - 1]) board[t.second[4 * type + i]] = int8_t(-type);
        }
}

bool probeDrawn(const Drawn& d, double& nanoseconds) {
    for (int s = 0; s < 64; ++s) pos.board[s] = d.board[s];
    rebuildPosition();
    int score = 0;
    const auto start = std::chrono::steady_clock::now();
    const bool found = probeTablebase(score, d.side) != 0;
    nanoseconds = nanosecondsSince(start);
    return found;
}

void report(const char* label, std::vector<double> times, int found) {
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times) sum += t;
    std::printf("%-28s %6zu probes (%d found): mean %9.0f ns, median %9.0f ns, 90%% %9.0f ns, max %9.0f ns\n",
                label, times.size(), found, sum / double(times.size()), times[times.size() / 2],
                times[times.size() * 9 / 10], times.back());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: egtb_probe_bench TABLE_DIR [cacheMb] [positions]\n");
        return 1;
    }
    const int64_t cacheMb = argc >= 3 ? std::atoll(argv[2]) : 1;
    const int wanted = argc >= 4 ? std::atoi(argv[3]) : 2000;
    const auto registerStart = std::chrono::steady_clock::now();
    const TablebaseSetUp setUp = registerTablebases(argv[1], cacheMb << 20);
    const double registerNs = nanosecondsSince(registerStart);
    if (!setUp.failure.empty()) {
        std::printf("%s\n", setUp.failure.c_str());
        return 1;
    }
    const int men = setUp.men;
    std::vector<std::pair<int, int>> sides;
    for (int id = 1; id <= TableCount; ++id)
        for (int side = 0; side < 2; ++side)
            if (tableRegistered(id, side)) sides.emplace_back(id, side);
    std::printf("tables: %zu table sides registered (up to %d men) in %.1f ms, cache %lld MiB (%d blocks)\n",
                sides.size(), men, registerNs / 1e6, (long long)cacheMb, tablebaseCacheSlots());
    if (sides.empty()) return 1;

    std::mt19937 rng(20240613);
    std::vector<Drawn> drawn;
    while (int(drawn.size()) < wanted) {
        const auto [id, side] = sides[rng() % sides.size()];
        TablePlacement t;
        if (!positionOfIndex(id, side, uint32_t(rng() % uint64_t(tablePositions(id, side))), t)) continue;
        Drawn d{};
        placeOnBoard(id, t, d.board);
        d.side = side;
        drawn.push_back(d);
    }

    // The cache starts empty: every table file is opened on its first probe, every block read.
    registerTablebases(argv[1], cacheMb << 20);
    std::vector<double> cold, warm;
    int coldFound = 0, warmFound = 0;
    for (const Drawn& d : drawn) {
        double ns = 0;
        coldFound += probeDrawn(d, ns);
        cold.push_back(ns);
        warmFound += probeDrawn(d, ns);
        warm.push_back(ns);
    }
    report("cold (block not cached)", cold, coldFound);
    report("warm (block cached)", warm, warmFound);
    return 0;
}
