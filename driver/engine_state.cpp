#include "driver/engine_state.h"

#include <cstring>

#include "book/encyclopedia.h"
#include "position/notation.h"
#include "search/search_limits.h"
#include "search/time_control.h"

EngineState engine;

void resetEngineState() {
    std::memset(&engine, 0, sizeof engine);
    searchLimits = SearchLimits{};
    gameClock = GameClock{};
    interfaceStyle = InterfaceStyle{};
    // 2^15 entries per table when the configuration file says nothing.
    engine.hashSizeLog2 = 15;
    engine.bookBuildBytes = DefaultEncyclopediaMemoryMb << 20;
    searchLimits.hashEnabled = 1;
    searchLimits.nullMoveR = 2;
    searchLimits.clearHashBeforeSearch = 0;
    searchLimits.ponderEnabled = 0;
    searchLimits.maxDepth = UnlimitedDepth;
    // The "mode" items that are only kept start switched on.
    for (int& flag : engine.modeFlags) flag = 1;
    // Fifteen seconds a move; the clock shows 30 minutes for 60 moves until a time control comes.
    gameClock.fixedTimeMode = 1;
    gameClock.fixedMoveTime = 15;
    setClockSeconds(1800);
    gameClock.movesPerControl = 60;
    // Seven pawns down.
    engine.resignThreshold = -700;
}
