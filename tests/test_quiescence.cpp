// Quiescence: standing pat, the capture list it searches (threshold, losing exchanges,
// order), check ignored, the ply limit and the error line for a broken pick state.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "position/board.h"
#include "position/movegen.h"
#include "search/move_ordering.h"
#include "search/quiescence.h"
#include "search/search_state.h"
#include "support/eval_setup.h"
#include "support/fixtures.h"
#include "support/move_lists.h"

namespace {

constexpr int Wide = 30001;
constexpr int Ply = 1;

// A position as a search would see it at ply 1: evaluation prepared, the ply's list in place.
void prepare(const char* fen) {
    setUpEvaluation(fen);
    clearSearchState();
    resetMoveStack();
    moveListStart[Ply] = moveStack + 40;
    plyState[Ply] = plyState[0];
}

std::string captureList(int threshold) {
    searchStack[Ply].phase = PickCaptures;
    std::string out;
    for (int i = 0; i < 100; ++i) {
        Move m = selection_coup_quiescence(game.sideToMove, Ply, threshold, i);
        if (m == 0) break;
        if (!out.empty()) out += ' ';
        out += moveText(m);
    }
    return out;
}

struct ListCase {
    const char* name;
    const char* fen;
    int threshold;
    const char* expected;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// Promotion b7b8 is worth a queen; Nxd5 takes an undefended knight, Nxe4 a pawn.
const char* const PromotionFen = "4k3/1P6/8/3n4/4p3/2N5/8/4K3 w - - 0 1";

const ListCase ListCases[] = {
    {"everything passes a low threshold", PromotionFen, -Wide, "b7b8q c3d5 c3e4"},
    {"pawn victims below the threshold", PromotionFen, 200, "b7b8q c3d5"},
    {"promotions survive any threshold", PromotionFen, 1000, "b7b8q"},
    {"pawn takes queen before queen takes pawn", "4k3/8/8/3q4/2P5/8/p7/Q3K3 w - - 0 1", -Wide, "c4d5 a1a2"},
    {"queen never takes a defended pawn", "4k3/8/2p5/3p4/2P5/8/8/3QK3 w - - 0 1", -Wide, "c4d5"},
    {"equal values keep generation order", "4k3/8/2r5/3r1q2/1N2P3/8/8/4K3 w - - 0 1", -Wide,
     "e4f5 b4c6 b4d5 e4d5"},
    {"black side, en passant exchange", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", -Wide, "e4d3"},
};

class CaptureListTable : public ::testing::TestWithParam<ListCase> {};

TEST_P(CaptureListTable, OrderedAndPruned) {
    const ListCase& c = GetParam();
    prepare(c.fen);
    EXPECT_EQ(captureList(c.threshold), c.expected) << c.name;
    // Children build their lists right behind the kept moves.
    int kept = 0;
    for (const char* p = c.expected; *p; ++p) kept += *p == ' ';
    EXPECT_EQ(moveListStart[Ply + 1] - moveListStart[Ply], long(kept + 1)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Positions, CaptureListTable, ::testing::ValuesIn(ListCases));

TEST(Quiescence, StandPatAtBetaGeneratesNothing) {
    prepare("4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1");
    Move* const sentinel = moveStack + 777;
    moveListStart[Ply + 1] = sentinel;
    searchStack[Ply].phase = PickRest;  // would be reset if the capture loop started
    const int countdown = searchState.pollCountdown;
    const int score = quiescence(White, Ply, -100, 0, 0);
    EXPECT_GE(score, 0);
    EXPECT_EQ(score, evaluateAtStart(White, -100, 0, Ply));
    EXPECT_EQ(moveListStart[Ply + 1], sentinel);
    EXPECT_EQ(searchStack[Ply].phase, PickRest);
    EXPECT_EQ(searchState.nodeCount, 1u);
    EXPECT_EQ(searchState.pollCountdown, countdown - 1);
    EXPECT_EQ(searchStack[Ply].pvLength, Ply);
    EXPECT_EQ(searchStack[Ply].exitReason, 0);
}

TEST(Quiescence, FarBehindSearchesOnlyThePromotion) {
    // White is 1400 down: with alpha 0 no capture of a knight or pawn can help, the promotion
    // still can. The last move searched at the ply tells what was searched.
    const char* fen = "4k2r/1P6/7q/3n4/4p3/2N5/8/4K3 w - - 0 1";
    prepare(fen);
    quiescence(White, Ply, 0, Wide, 0);
    EXPECT_EQ(moveText(Move(searchStack[Ply].move)), "b7b8q");
    prepare(fen);
    quiescence(White, Ply, -Wide, Wide, 0);
    EXPECT_EQ(moveText(Move(searchStack[Ply].move)), "c3e4");
}

TEST(Quiescence, InCheckWithoutCapturesStandsPat) {
    // Mated on the back rank, yet the node only looks at captures: it has none.
    prepare("4k3/8/8/8/8/8/5PPP/r5K1 w - - 0 1");
    const int standPat = evaluateAtStart(White, -Wide, Wide, Ply);
    EXPECT_EQ(quiescence(White, Ply, -Wide, Wide, 1), standPat);
    EXPECT_GT(standPat, -29800);
}

TEST(Quiescence, PlyLimitReturnsBeta) {
    prepare("4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1");
    EXPECT_EQ(quiescence(White, MaxPly - 1, -50, 77, 0), 77);
    EXPECT_EQ(searchState.nodeCount, 1u);
}

TEST(Quiescence, StopSearchReturnsZero) {
    prepare("4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1");
    // Qxd5 is searched (stand pat is below beta) and the stop flag is seen after it.
    searchState.stopSearch = 1;
    EXPECT_EQ(quiescence(White, Ply, -Wide, 3000, 0), 0);
    EXPECT_EQ(moveText(Move(searchStack[Ply].move)), "d1d5");
    searchState.stopSearch = 0;
}

TEST(Quiescence, UnknownPhaseWritesTestFile) {
    prepare("4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1");
    char directory[] = "/tmp/torvik_qs_XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(directory), 0);
    searchStack[Ply].phase = PickQuiets;
    EXPECT_EQ(selection_coup_quiescence(White, Ply, -Wide, 0), 0u);
    EXPECT_EQ(selection_coup_quiescence(White, Ply, -Wide, 1), 0u);
    std::ifstream file("Test.txt", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::string line = "ERREUR : Phase inconnu dans selection_coup_quiescence\n";
    EXPECT_EQ(text.str(), line + line);
    ASSERT_EQ(chdir(previous), 0);
    std::remove((std::string(directory) + "/Test.txt").c_str());
    rmdir(directory);
}

}  // namespace
