// The search: exact mate scores and mating lines, mated and stalemated roots, repetitions,
// reproducibility, and the engine searching as a process.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "position/attacks.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/setup.h"
#include "search/alpha_beta.h"
#include "search/move_ordering.h"
#include "search/root_search.h"
#include "search/root_state.h"
#include "search/search_limits.h"
#include "search/search_state.h"
#include "search/transposition.h"
#include "support/engine_process.h"
#include "support/fixtures.h"
#include "support/search_setup.h"

namespace {

class SearchTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { setUpSearchSuite(); }
    void SetUp() override {
        startFreshSearch();
        searchLimits.nullMoveR = 2;
        searchLimits.tablebasePieces = 0;
    }
    // The engine plays the side to move of the line.
    void setUpRoot(const char* fen, int depth) {
        setPositionEngineToMove(fen);
        searchLimits.maxDepth = depth;
    }
    std::vector<Move> line() const {
        const SearchPly& root = searchStack[0];
        return std::vector<Move>(root.pv, root.pv + root.pvLength);
    }
};

std::string text(Move m) {
    char buffer[16];
    moveToString(m, buffer);
    return buffer;
}

bool sideHasLegalMove(int side) {
    moveListStart[8] = moveStack + 4096;
    generateMoves(side, 8);
    for (Move* m = moveListStart[8]; m < moveListStart[9]; ++m) {
        makeMove(side, 8, *m);
        const int king = side == White ? pos.whiteKingSquare : pos.blackKingSquare;
        const bool legal = !isAttacked(king, side ^ 1);
        unmakeMove(side, 8, *m);
        if (legal) return true;
    }
    return false;
}

struct MateCase {
    const char* fen;
    int score;
    int plies;  // length of the mating line
};

TEST_F(SearchTest, MatesAreFoundWithExactScoresAndPlayableLines) {
    const MateCase cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 29999, 1},
        {"k7/8/2K5/8/8/8/8/7R w - -", 29997, 3},
        {"3k4/8/8/8/8/8/8/R4RK1 w - -", 29995, 5},
    };
    for (const MateCase& c : cases) {
        SCOPED_TRACE(c.fen);
        forgetEarlierSearches();
        setUpRoot(c.fen, 8);
        const int score = iterativeDeepening();
        EXPECT_EQ(score, c.score);
        std::vector<Move> pv = line();
        ASSERT_GE(int(pv.size()), c.plies);
        // Play the line: the last move mates.
        resetMoveStack();
        int side = rootSide;
        for (int i = 0; i < c.plies; ++i) {
            ASSERT_TRUE(isMoveValid(i, side, pv[i] & ~MoveGivesCheck)) << text(pv[i]);
            makeMove(side, i, pv[i]);
            side ^= 1;
        }
        const int king = side == White ? pos.whiteKingSquare : pos.blackKingSquare;
        EXPECT_TRUE(isAttacked(king, side ^ 1));
        EXPECT_FALSE(sideHasLegalMove(side));
    }
    setUpRoot("6k1/5ppp/8/8/8/8/8/R5K1 w - -", 8);
    iterativeDeepening();
    EXPECT_EQ(moveFrom(searchStack[0].pv[0]), A1);
    EXPECT_EQ(moveTo(searchStack[0].pv[0]), A8);
}

// The search only scores a side without moves; the driver announces the result.
TEST_F(SearchTest, RootWithoutMovesScoresMinus30000AndPrintsNothing) {
    struct {
        const char* fen;
        const char* result;
    } cases[] = {
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - -", ""},
        {"7k/5Q2/6K1/8/8/8/8/8 b - -", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        setUpRoot(c.fen, 6);
        testing::internal::CaptureStdout();
        const int score = iterativeDeepening();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(score, -30000);
        EXPECT_EQ(rootState.moveCount, 0);
        EXPECT_EQ(out, c.result);
    }
}

TEST_F(SearchTest, InnerNodesMatedOrStalematedScoreByPly) {
    // Black is mated at ply 3: the node returns 3 - 30000.
    setUpRoot("R5k1/5ppp/8/8/8/8/8/6K1 b - -", 6);
    moveListStart[0] = moveListStart[3] = moveStack;
    EXPECT_EQ(alphaBeta(Black, 16, 3, -30001, 30001, 1), 3 - 30000);
    EXPECT_EQ(searchStack[3].pvLength, 3);
    setUpRoot("7k/5Q2/6K1/8/8/8/8/8 b - -", 6);
    moveListStart[3] = moveStack;
    EXPECT_EQ(alphaBeta(Black, 16, 3, -30001, 30001, 0), 0);
    EXPECT_EQ(searchStack[3].exitReason, ExitStalemate);
}

// Knights out and back twice: the start position stands again at plies 4 and 8.
void playKnightDance(int plies) {
    setPositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    const int moves[][2] = {{G1, F3}, {G8, F6}, {F3, G1}, {F6, G8}, {G1, F3}, {G8, F6}, {F3, G1}, {F6, G8}};
    for (int i = 0; i < plies; ++i) ASSERT_TRUE(applyGameMove(game, moves[i][0], moves[i][1], ' '));
    gameEngineTakesSide(game);
    loadGameIntoPosition(game);
}

TEST_F(SearchTest, RepetitionScoresZeroInsideTheSearchUntilOneHundredPlies) {
    playKnightDance(4);
    EXPECT_EQ(isRepetition(), 1);
    moveListStart[0] = moveListStart[1] = moveStack;
    EXPECT_EQ(alphaBeta(White, 24, 1, -50, 50, 0), 0);
    EXPECT_EQ(searchStack[1].exitReason, ExitRepetition);

    // Exactly 100 plies back to the irreversible move: still scanned.
    game.lastIrreversiblePly = 4 - 100;
    loadGameIntoPosition(game);
    EXPECT_EQ(isRepetition(), 1);
    // 101 plies: nothing is detected any more.
    game.lastIrreversiblePly = 4 - 101;
    loadGameIntoPosition(game);
    EXPECT_EQ(isRepetition(), 2);
    forgetEarlierSearches();
    alphaBeta(White, 24, 1, -50, 50, 0);
    EXPECT_NE(searchStack[1].exitReason, ExitRepetition);

    // Not the same side to move: no repetition.
    playKnightDance(3);
    EXPECT_EQ(isRepetition(), 0);
}

TEST_F(SearchTest, TheSearchLeavesTheGameRecordAsItWas) {
    // The search keeps the keys of its moves to itself: the game's key list beyond its last ply
    // (and everything else in the record) is the driver's and stays as it was.
    playKnightDance(2);
    std::memset(game.keys + game.plyCount + 1, 0xA5, sizeof game.keys[0] * 8);
    static GameRecord before;
    before = game;
    searchLimits.maxDepth = 6;
    iterativeDeepening();
    EXPECT_EQ(std::memcmp(&before, &game, sizeof game), 0);
}

TEST_F(SearchTest, PerpetualCheckSavesTheSideTwoRooksDown) {
    setUpRoot("7k/6p1/7p/8/4Q3/7K/r7/r7 w - -", 8);
    EXPECT_EQ(iterativeDeepening(), 0);
}

TEST_F(SearchTest, NextSearchFollowsRowZeroUpToTheLastCompletedDepth) {
    // Lines that end early (a perpetual, a mate, a quiet middlegame): the followed line is row 0
    // as the last accepted iteration left it, entry for entry up to that depth, and empty beyond,
    // whatever the length of the line itself.
    const struct {
        const char* fen;
        int depth;
    } cases[] = {
        {"7k/6p1/7p/8/4Q3/7K/r7/r7 w - -", 8},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", 6},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -", 7},
    };
    for (const auto& c : cases) {
        startFreshSearch();
        setUpRoot(c.fen, c.depth);
        testing::internal::CaptureStdout();
        iterativeDeepening();
        testing::internal::GetCapturedStdout();
        ASSERT_GT(searchState.lastCompletedDepth, 0) << c.fen;
        for (int i = 0; i < MaxPly; ++i)
            EXPECT_EQ(searchState.previousPv[i],
                      i < searchState.lastCompletedDepth ? searchStack[0].pv[i] : 0u)
                << c.fen << " ply " << i;
    }
}

TEST_F(SearchTest, SameSearchAfterANewGameIsIdentical) {
    const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -";
    uint64_t nodes[2];
    std::vector<Move> lines[2];
    int scores[2];
    for (int run = 0; run < 2; ++run) {
        forgetEarlierSearches();
        setUpRoot(fen, 7);
        testing::internal::CaptureStdout();
        scores[run] = iterativeDeepening();
        testing::internal::GetCapturedStdout();
        nodes[run] = searchState.nodeCount;
        lines[run] = line();
        // Something else searched in between must leave no trace either.
        if (run == 0) {
            setUpRoot("8/8/p3k1p1/1pp5/4KP2/1P6/P5P1/8 w - -", 6);
            testing::internal::CaptureStdout();
            iterativeDeepening();
            testing::internal::GetCapturedStdout();
        }
    }
    EXPECT_EQ(nodes[0], nodes[1]);
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(scores[0], scores[1]);
    EXPECT_GT(nodes[0], 1000u);
}

TEST_F(SearchTest, SingleLegalMoveAndDepthOneAnswerWithoutSearching) {
    // The cornered king's only move takes the rook.
    setUpRoot("8/8/8/8/8/8/6r1/k6K w - -", 8);
    testing::internal::CaptureStdout();
    EXPECT_EQ(iterativeDeepening(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(moveFrom(searchStack[0].pv[0]), H1);
    EXPECT_EQ(moveTo(searchStack[0].pv[0]), G2);
    EXPECT_EQ(searchStack[0].pvLength, 1);

    // maxDepth 1 runs no iteration; the head of the ordered root list is the move.
    setUpRoot("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 1);
    testing::internal::CaptureStdout();
    iterativeDeepening();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(searchState.lastCompletedDepth, 0);
    ASSERT_EQ(searchStack[0].pvLength, 1);
    EXPECT_EQ(searchStack[0].pv[0], rootState.moves[0].move);
}

TEST_F(SearchTest, RootListHoldsExactlyTheLegalMoves) {
    // Perft counts at depth 1 from the shared suite.
    struct {
        const char* fen;
        int legal;
    } cases[] = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 48},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 14},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 6},
    };
    for (const auto& c : cases) {
        setUpRoot(c.fen, 2);
        testing::internal::CaptureStdout();
        iterativeDeepening();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(rootState.moveCount, c.legal) << c.fen;
        EXPECT_EQ(moveListStart[1] - moveListStart[0], c.legal);
    }
}

TEST_F(SearchTest, GamePliesPlusDepthStayInsideTheKeyList) {
    setPositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    const int moves[][2] = {{G1, F3}, {G8, F6}, {F3, G1}, {F6, G8}};
    for (int i = 0; i < 508; ++i) ASSERT_TRUE(applyGameMove(game, moves[i % 4][0], moves[i % 4][1], ' '));
    gameEngineTakesSide(game);
    loadGameIntoPosition(game);
    searchLimits.maxDepth = 64;
    testing::internal::CaptureStdout();
    iterativeDeepening();
    testing::internal::GetCapturedStdout();
    // 508 plies played: iterations 1 to 3 only.
    EXPECT_EQ(searchState.lastCompletedDepth, 3);
    EXPECT_GE(searchStack[0].pvLength, 1);
}

TEST(SearchProcess, DepthLimitedGoPrintsThinkingAndTheMove) {
    EngineSession engineProcess({"xboard"}, makeTempDir());
    engineProcess.send("sd 4\ngo\n");
    const std::string moveLine = engineProcess.waitForLine("1. ... ", 60);
    ASSERT_NE(moveLine, "") << engineProcess.transcript();
    EXPECT_EQ(moveLine.size(), std::string("1. ... e2e4").size());
    engineProcess.send("quit\n");
    EXPECT_EQ(engineProcess.waitForExit(), 0);
    const std::vector<std::string> lines = splitLines(engineProcess.transcript());
    int deepest = 0;
    for (const std::string& l : lines) {
        if (l.size() > 3 && l[0] == ' ' && l[1] >= '1' && l[1] <= '9' && l[2] == ' ')
            deepest = std::max(deepest, l[1] - '0');
    }
    // "sd 4" runs iterations 1 to 3.
    EXPECT_EQ(deepest, 3);
}

}  // namespace
