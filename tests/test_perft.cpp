// Leaf counts of the legal move tree against the published perft table: castling, en passant,
// promotions, pins and checks, with either side to move.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/perft.h"
#include "position/setup.h"
#include "support/fixtures.h"
#include "support/perft_suite.h"

namespace {

// Deeper counts cost too much under the sanitizers; the shallow ones already walk every rule.
constexpr uint64_t LeafBudget = 2000000;

// The root moves are printed as they are taken up; keep them out of the test log.
struct SilentStdout {
    int saved;
    SilentStdout() {
        std::fflush(stdout);
        saved = dup(1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~SilentStdout() {
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
};

uint64_t countLeaves(int side, int depth) {
    SilentStdout silent;
    resetMoveStack();
    return perftNode(side, depth, 0);
}

}  // namespace

TEST(Perft, PublishedCountsWithinBudget) {
    const std::vector<PerftLine> lines = readPerftSuite();
    ASSERT_GE(lines.size(), 60u) << "perft.epd missing or unreadable";
    int checked = 0;
    for (const PerftLine& line : lines) {
        setPositionFromFen(line.fen.c_str());
        const int side = game.sideToMove;
        for (size_t d = 1; d <= line.counts.size() && line.counts[d - 1] <= LeafBudget; ++d) {
            EXPECT_EQ(countLeaves(side, int(d)), line.counts[d - 1]) << line.fen << " depth " << d;
            ++checked;
        }
    }
    EXPECT_GT(checked, 300);
}

TEST(Perft, DepthZeroCountsTheRootOnly) {
    setPositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(countLeaves(White, 0), 1u);
}

TEST(Perft, CommandCountsFromTheGameStartAndListsTheRootMoves) {
    gameSetBoard(game, InitialBoard, White);
    ASSERT_TRUE(applyTextMove(game, "e2e4"));
    ASSERT_TRUE(applyTextMove(game, "e7e5"));
    testing::internal::CaptureStdout();
    perft(1);
    const std::string out = testing::internal::GetCapturedStdout();
    // The moves played are dropped: the count starts again from the game's start position.
    EXPECT_EQ(out.rfind("g1h3\ng1f3\nb1c3\nb1a3\nh2h4\n", 0), 0u) << out;
    EXPECT_NE(out.find("a2a3\nNombre noeud : 20 T : "), std::string::npos) << out;
    EXPECT_EQ(game.plyCount, 0);

    testing::internal::CaptureStdout();
    perft(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Nombre noeud : 1 T : ", 0), 0u);
}
