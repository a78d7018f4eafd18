/*
 * Resets engine state, input, limits and clock so that test searches start alike, and loads
 * positions with the engine to move.
 */
#include "support/search_setup.h"

#include <gtest/gtest.h>

#include "driver/engine_state.h"
#include "position/board.h"
#include "position/setup.h"
#include "search/root_search.h"
#include "search/search_limits.h"
#include "search/time_control.h"
#include "search/transposition.h"
#include "support/fixtures.h"

void setUpSearchSuite() {
    resetEngineState();
    ASSERT_TRUE(allocateTranspositionTable(16));
}

void startFreshSearch() {
    quietStandardInput();
    searchLimits.hashEnabled = 1;
    gameClock.fixedTimeMode = 1;
    gameClock.fixedMoveTime = 1 << 30;
    searchLimits.ponderEnabled = 0;
    searchLimits.bookState = 0;
    forgetEarlierSearches();
}

void setPositionEngineToMove(const char* fen) {
    setPositionFromFen(fen);
    gameEngineTakesSide(game);
    // setPositionFromFen loaded the position before the engine took its side, so it is loaded
    // again.
    loadGameIntoPosition(game);
}
