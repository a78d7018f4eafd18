// Play with the tablebases installed: from won positions the engine mates in exactly the
// oracle's number of moves, playing both sides, and a drawn pawn ending stays drawn; on the
// raw tables and on those compressed by torvik-emd.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/engine_state.h"
#include "egtb/indexing.h"
#include "egtb/probe.h"
#include "egtb/registry.h"
#include "position/attacks.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/scores.h"
#include "position/setup.h"
#include "search/root_search.h"
#include "search/root_state.h"
#include "search/search_limits.h"
#include "search/search_state.h"
#include "support/egtb_tables.h"
#include "support/engine_process.h"
#include "support/fixtures.h"
#include "support/search_setup.h"

namespace {

class TablebasePlay : public ::testing::TestWithParam<TableFolder> {
   protected:
    static void SetUpTestSuite() {
        setUpSearchSuite();
        initTablebaseIndexing();
    }
    void SetUp() override {
        if (dir().empty()) GTEST_SKIP() << "torvik-tbgen is not built here";
        startFreshSearch();
        const TablebaseSetUp tables = registerTablebases(dir().c_str(), 4 << 20);
        ASSERT_EQ(tables.failure, "");
        searchLimits.tablebasePieces = tables.men;
    }
    void TearDown() override {
        registerTablebases("", 0);
        searchLimits.tablebasePieces = 0;
    }
    std::string dir() const { return generatedTablesDir(GetParam()); }
};

bool sideToMoveHasLegalMove(int side) {
    moveListStart[8] = moveStack + 4096;
    generateMoves(side, 8);
    for (Move* m = moveListStart[8]; m < moveListStart[9]; ++m) {
        makeMove(side, 8, *m);
        const bool legal = !isAttacked(kingSquareOf(side), side ^ 1);
        unmakeMove(side, 8, *m);
        if (legal) return true;
    }
    return false;
}

// The engine plays both sides at a fixed depth for at most maxPlies; returns the plies played
// until the side to move has no legal move (or maxPlies + 1 when the game goes on).
int playOut(const std::string& fen, int maxPlies, int depth) {
    setPositionFromFen(fen.c_str());
    for (int ply = 0; ply <= maxPlies; ++ply) {
        gameEngineTakesSide(game);
        loadGameIntoPosition(game);
        if (!sideToMoveHasLegalMove(game.sideToMove)) return ply;
        if (ply == maxPlies) break;
        searchLimits.maxDepth = depth;
        startFreshSearch();
        // Every iteration up to the fixed depth: the first iteration sees the tables only
        // through checks (its other moves go straight to the quiescence search), and a mate
        // found there would otherwise settle the move.
        rootState.lastMateScore = 30001;
        testing::internal::CaptureStdout();
        iterativeDeepening();
        testing::internal::GetCapturedStdout();
        const Move m = searchStack[0].pv[0];
        if (!applyGameMove(game, moveFrom(m), moveTo(m), PieceLetters[movePromotion(m)])) return -1;
    }
    return maxPlies + 1;
}

// From `perSide` won or lost positions of each table, for each side to move, drawn with a fixed
// generator at least three moves from mate, the engine mates in exactly the stored distance.
// Returns the positions played.
int playTables(const std::vector<std::string>& names, int perSide) {
    uint64_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(seed >> 33);
    };
    int played = 0;
    for (const std::string& name : names) {
        const int id = tableIdOfName(name.c_str());
        int plies = 0;
        for (int side = 0; side < 2; ++side)
            for (int found = 0; found < perSide;) {
                TablePlacement p;
                if (!positionOfIndex(id, side, next() % uint32_t(tablePositions(id, side)), p)) continue;
                const std::string fen = fenOfPlacement(id, p, side);
                setPositionFromFen(fen.c_str());
                int score = 0;
                if (!probeTablebase(score, game.sideToMove) || score == 0) continue;
                const int distance = 30000 - (score > 0 ? score : -score);
                if (distance < 5) continue;
                ++found;
                ++played;
                plies += distance;
                EXPECT_EQ(playOut(fen, distance + 4, 3), distance) << name << " " << fen;
            }
        std::printf("%s: %d positions mated in their distance, %d plies in all\n", name.c_str(), 2 * perSide,
                    plies);
    }
    return played;
}

TEST_P(TablebasePlay, MatesAtTheOraclesDistance) {
    std::vector<std::string> names;
    for (const char* name : {"kqk", "krk", "kbnk", "kpk", "krkp"})
        if (tablePresentIn(dir(), name)) names.push_back(name);
    EXPECT_GE(playTables(names, 2), 12);
}

// King and pawn against king, drawn: forty plies later the game is still a draw (or the pawn
// has gone and only the kings are left).
TEST_P(TablebasePlay, DrawnPawnEndingStaysDrawn) {
    for (const char* fen : {"8/8/8/4k3/8/8/4P3/4K3 w - -", "8/8/4k3/8/8/4K3/4P3/8 b - -"}) {
        setPositionFromFen(fen);
        int score = 1;
        ASSERT_EQ(probeTablebase(score, game.sideToMove), 1) << fen;
        ASSERT_EQ(score, 0) << fen;
        EXPECT_EQ(playOut(fen, 40, 3), 41) << fen;
        loadGameIntoPosition(game);
        score = 1;
        if (!probeTablebase(score, game.sideToMove)) {
            EXPECT_EQ(std::popcount(pos.whitePieces | pos.blackPieces), 2) << fen;
            score = 0;
        }
        EXPECT_EQ(score, 0) << fen;
    }
}

INSTANTIATE_TEST_SUITE_P(TablebaseFolders, TablebasePlay,
                         ::testing::Values(TableFolder::Raw, TableFolder::Compressed), tableFolderTestName);

// Five-man tables made by torvik-tbgen, played out the same way: run by bench/tbgen_five_man.sh
// with TORVIK_FIVE_MAN_TABLES naming their folder and TORVIK_FIVE_MAN_NAMES the tables (every
// five-man table of the folder when unset: a set being made, as far as it is), and
// TORVIK_FIVE_MAN_POSITIONS how many per side to move (5 when unset); skipped without the folder.
TEST(TablebasePlayFiveMen, MatesAtTheTablesDistance) {
    const char* folder = std::getenv("TORVIK_FIVE_MAN_TABLES");
    if (!folder) GTEST_SKIP() << "TORVIK_FIVE_MAN_TABLES is not set";
    std::string list;
    if (const char* names = std::getenv("TORVIK_FIVE_MAN_NAMES")) {
        list = names;
    } else {
        for (int id = FirstFiveManTable; id <= TableCount; ++id)
            if (tablePresentIn(folder, TableNames[id])) list += std::string(TableNames[id]) + " ";
        ASSERT_NE(list, "") << "no five-man table in " << folder;
    }
    const char* count = std::getenv("TORVIK_FIVE_MAN_POSITIONS");
    setUpSearchSuite();
    initTablebaseIndexing();
    startFreshSearch();
    const TablebaseSetUp setUp = registerTablebases(folder, 64 << 20);
    ASSERT_EQ(setUp.failure, "");
    searchLimits.tablebasePieces = setUp.men;
    ASSERT_EQ(searchLimits.tablebasePieces, 5);
    std::istringstream words(list);
    std::vector<std::string> names;
    for (std::string name; words >> name;) {
        ASSERT_TRUE(tablePresentIn(folder, name.c_str())) << name;
        names.push_back(name);
    }
    const int perSide = count ? std::max(1, std::atoi(count)) : 5;
    EXPECT_EQ(playTables(names, perSide), 2 * perSide * int(names.size()));
    registerTablebases("", 0);
    searchLimits.tablebasePieces = 0;
}

// A protocol-2 interface names the tables with "egtpath": at depth 2 the engine sees the mate of
// king and rook against king only through them; an unknown kind or a missing folder changes
// nothing and stops nothing.
TEST(TablebasePath, EgtpathRegistersTheTables) {
    const std::string tables = generatedTablesDir(TableFolder::Raw);
    if (tables.empty()) GTEST_SKIP() << "torvik-tbgen is not built here";
    const std::string dir = makeTempDir();
    std::ofstream(dir + "/Torvik4.ini") << "[Interface]\nProtocol=2\n[HashTable]\nSize=16\n";
    const std::string position = "new\nforce\nsetboard 8/8/8/4k3/8/8/8/KR6 w - - 0 1\nsd 2\npost\ngo\n";
    // The score of the last thinking line before the move.
    auto lastScore = [](const std::string& output) {
        int score = 0, depth, time, last = 0;
        long nodes;
        for (const std::string& line : splitLines(output))
            if (std::sscanf(line.c_str(), "%d %d %d %ld", &depth, &score, &time, &nodes) == 4) last = score;
        return last;
    };
    const EngineRun without =
        runEngine("protover 2\negtpath gaviota " + tables + "\negtpath nalimov /nonexistent\n" + position,
                  {"xboard"}, dir);
    EXPECT_EQ(without.exitStatus, 0) << without.output;
    EXPECT_LT(lastScore(without.output), MateBound) << without.output;
    EXPECT_NE(without.output.find("move "), std::string::npos) << without.output;
    const EngineRun with =
        runEngine("protover 2\negtpath nalimov " + tables + "\n" + position, {"xboard"}, dir);
    EXPECT_EQ(with.exitStatus, 0) << with.output;
    EXPECT_GT(lastScore(with.output), MateBound) << with.output;
}

}  // namespace
