/*
 * Loads a position for evaluation tests, then sets the ply count and lazy margin before
 * prepareEvaluation runs, and empties the pawn hash last.
 */
#include "support/eval_setup.h"

#include <gtest/gtest.h>

#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "position/board.h"
#include "support/fixtures.h"

void setUpEvaluation(const char* fen, int plies) {
    setPositionFromFen(fen);
    static bool allocated = allocatePawnHashTable();
    ASSERT_TRUE(allocated);
    historyPly = plies;
    evalRoot.lazyMargin = StartLazyMargin;
    prepareEvaluation();
    clearPawnHash();
}
