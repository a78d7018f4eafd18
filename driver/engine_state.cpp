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
    engine.hashSizeLog2 = 15;
    engine.bookBuildBytes = DefaultEncyclopediaMemoryMb << 20;
    searchLimits.hashEnabled = 1;
    searchLimits.nullMoveR = 2;
    searchLimits.clearHashBeforeSearch = 0;
    searchLimits.ponderEnabled = 0;
    searchLimits.maxDepth = UnlimitedDepth;
    for (int& flag : engine.modeFlags) flag = 1;
    gameClock.fixedTimeMode = 1;
    gameClock.fixedMoveTime = 15;
    setClockSeconds(1800);
    gameClock.movesPerControl = 60;
    engine.resignThreshold = -700;
}
