#include "support/search_setup.h"

#include <gtest/gtest.h>

#include "driver/engine_state.h"
#include "position/board.h"
#include "position/setup.h"
#include "search/root_search.h"
#include "search/transposition.h"
#include "support/fixtures.h"

void setUpSearchSuite() {
    initEngineTables();
    resetEngineState();
    ASSERT_TRUE(allocateTranspositionTable(16));
}

void startFreshSearch() {
    quietStandardInput();
    engine.hashEnabled = 1;
    engine.fixedTimeMode = 1;
    engine.fixedMoveTime = 1 << 30;
    engine.ponderEnabled = 0;
    engine.bookState = 0;
    forgetEarlierSearches();
}

void setPositionEngineToMove(const char* fen) {
    setPositionFromFen(fen);
    gameEngineTakesSide(game);
    loadGameIntoPosition(game);
}
