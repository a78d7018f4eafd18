// The driver's settings and flags, one record for the whole process.
#pragma once

#include <cstdint>

struct EngineState {
    char bookPath[128];
    char tablebasePath[128];
    int tournamentBook;
    int64_t tablebaseCacheBytes;
    int hashSizeLog2;

    int modeFlags[12];  // items 1, 6, 7, 9, 10 of "mode": kept, read by nothing else
    int epd2diagMode;
    int quitRequested;
    int resignThreshold;
    int resignCount;
};

extern EngineState engine;  // written by the driver only

// The start values, before the configuration file and the command line are looked at; the
// records of lower layers that the driver fills (search limits, clock, interface style) are
// set to theirs as well.
void resetEngineState();
