#include "driver/engine_state.h"

#include <cstring>

EngineState engine;

void resetEngineState() {
    std::memset(&engine, 0, sizeof engine);
    engine.hashSizeLog2 = 15;
    engine.hashEnabled = 1;
    engine.nullMoveR = 2;
    engine.clearHashBeforeSearch = 0;
    engine.ponderEnabled = 0;
    engine.maxDepth = 64;
    for (int& flag : engine.modeFlags) flag = 1;
    engine.fixedTimeMode = 1;
    engine.fixedMoveTime = 15;
    engine.remainingTime = 1800;
    engine.movesPerControl = 60;
    engine.resignThreshold = -700;
}
