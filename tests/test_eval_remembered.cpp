// The search's evaluation takes what an earlier call worked out for the same position: it must
// give the very score (and leave the very lazy margin) that the evaluation worked out afresh
// gives, whatever the window, and forget what it remembered when the position's castling
// bytes or the root preparation differ.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eval/evaluate.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "support/epd_lines.h"
#include "support/eval_setup.h"

namespace {

// Windows around the fresh score and far from it, so that both lazy exits and the full path are
// taken, each asked with the search's first margin and with a wide one.
int compareWindows(int side, int ply, const std::string& where) {
    int margin = StartLazyMargin;
    const int score = evaluate(side, -30001, 30001, ply, margin);
    const int windows[][2] = {{-30001, 30001},
                              {score - 1, score + 1},
                              {score + 150, score + 151},
                              {score - 151, score - 150},
                              {score + 900, score + 901},
                              {score - 901, score - 900},
                              {score - 250, score + 250}};
    int compared = 0;
    for (int startMargin : {StartLazyMargin, 2000}) {
        for (const auto& w : windows) {
            int fresh = startMargin, remembered = startMargin;
            const int expected = evaluate(side, w[0], w[1], ply, fresh);
            EXPECT_EQ(evaluateInSearch(side, w[0], w[1], ply, remembered), expected)
                << where << " window " << w[0] << " " << w[1] << " margin " << startMargin;
            EXPECT_EQ(remembered, fresh) << where;
            ++compared;
        }
    }
    return compared;
}

int walk(int side, int ply, int depth, const std::string& root) {
    int compared = compareWindows(side, ply, root + " ply " + std::to_string(ply));
    if (depth == 0) return compared;
    generateLegalMoves(side, ply);
    const std::vector<Move> moves(moveListStart[ply], moveListStart[ply + 1]);
    for (Move m : moves) {
        makeMove(side, ply, m);
        compared += walk(side ^ 1, ply + 1, depth - 1, root);
        unmakeMove(side, ply, m);
    }
    return compared;
}

}  // namespace

// Two plies below opening, middlegame and endgame roots (the endgame's own path and its draw
// bounds among them), every position asked several windows: most are seen more than once.
TEST(RememberedEvaluation, SameScoresAsAFreshEvaluation) {
    std::vector<std::string> roots = readEpdLines("bratko_kopec.epd", 6);
    for (const auto& l : readEpdLines("silent_but_deadly.epd", 4)) roots.push_back(l);
    for (const auto& l : readEpdLines("pawn_endgame_pet.epd", 6)) roots.push_back(l);
    roots.push_back("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    roots.push_back("8/2b5/8/3k4/8/2B5/4K3/8 w - -");  // bishops of one colour
    int compared = 0;
    for (const std::string& root : roots) {
        for (int plies : {0, 40}) {
            setUpEvaluation(root.c_str(), plies);
            resetMoveStack();
            compared += walk(game.sideToMove, 0, 2, root);
        }
    }
    EXPECT_GT(compared, 100000);
}

// The same placement with other castling bytes at the ply or at the root, and the same position
// after another root preparation, are scored afresh.
TEST(RememberedEvaluation, CastlingBytesAndRootPreparationAreItsContext) {
    // White can castle at the root: losing the rights without castling costs, castling does not.
    const char* fen = "r3k2r/pppq1ppp/2npbn2/2b1p3/4P3/2NBBN2/PPPPQPPP/R3K2R w KQkq -";
    setUpEvaluation(fen);
    const int ply = 1;
    plyState[ply] = plyState[0];
    int margin = 2000;
    const int withRights = evaluateInSearch(White, -30001, 30001, ply, margin);
    plyState[ply].whiteCastling = 0;
    margin = 2000;
    const int lost = evaluateInSearch(White, -30001, 30001, ply, margin);
    margin = 2000;
    EXPECT_EQ(lost, evaluate(White, -30001, 30001, ply, margin));
    EXPECT_NE(lost, withRights);
    // The root's rights decide whether the centre and castling terms count at all.
    plyState[ply].whiteCastling = plyState[0].whiteCastling;
    plyState[0].whiteCastling = 0;
    margin = 2000;
    const int noRootRights = evaluateInSearch(White, -30001, 30001, ply, margin);
    margin = 2000;
    EXPECT_EQ(noRootRights, evaluate(White, -30001, 30001, ply, margin));
    EXPECT_NE(noRootRights, withRights);

    // A rook on the enemy king's file counts once the opening is over (40 plies played).
    const char* rookFen = "r1bqkb1r/pppppppp/2n2n2/8/8/2N2N2/PPPP1PPP/R1BQRBK1 w - -";
    setUpEvaluation(rookFen, 0);
    margin = 2000;
    const int opening = evaluateInSearch(White, -30001, 30001, 0, margin);
    setUpEvaluation(rookFen, 40);
    margin = 2000;
    const int later = evaluateInSearch(White, -30001, 30001, 0, margin);
    margin = 2000;
    EXPECT_EQ(later, evaluate(White, -30001, 30001, 0, margin));
    EXPECT_NE(later, opening);
}
