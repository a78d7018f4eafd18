#include "support/eval_setup.h"

#include <gtest/gtest.h>

#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "position/board.h"
#include "support/fixtures.h"

int evaluateAtStart(int side, int alpha, int beta, int ply) {
    int margin = StartLazyMargin;
    return evaluate(side, alpha, beta, ply, margin);
}

void setUpEvaluation(const char* fen, int plies) {
    setPositionFromFen(fen);
    static bool allocated = allocatePawnHashTable();
    ASSERT_TRUE(allocated);
    historyPly = plies;
    prepareEvaluation();
    clearPawnHash();
}
