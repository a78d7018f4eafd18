// The driver's settings and flags, one record for the whole process.
#pragma once

#include <cstdint>

struct EngineState {
    char bookPath[128];
    char tablebasePath[128];
    int tournamentBook;
    int64_t tablebaseCacheBytes;
    int hashSizeLog2;
    int tablebasePieces;

    int hashEnabled;
    int nullMoveR;
    int clearHashBeforeSearch;
    int ponderEnabled;
    int maxDepth;
    int modeFlags[12];  // items 1, 6, 7, 9, 10 of "mode": kept, read by nothing else

    // Time settings, in whole seconds.
    int fixedTimeMode;
    int fixedMoveTime;
    int remainingTime;
    int movesPerControl;
    int baseTime;
    int suddenDeath;
    int controlMoves;
    int controlTime;
    int levelMoves;
    int incrementTime;
    int movesToGo;
    int timePerMove;
    int timeMargin;

    int fritzMode;
    int epd2diagMode;
    int quitRequested;
    int bookState;
    int resignThreshold;
    int resignCount;
};

extern EngineState engine;

// The start values, before the configuration file and the command line are looked at.
void resetEngineState();
