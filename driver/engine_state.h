// The driver's settings and flags, one record for the whole process.
#pragma once

#include <cstdint>

// A folder resolved from the configuration file can be longer than the 127 characters of a value
// (a relative one is put under the file's folder).
constexpr int PathSize = 4096;

struct EngineState {
    char configurationFile[PathSize];  // the file read at start-up, empty when none was found
    char bookPath[PathSize];
    char tablebasePath[PathSize];
    int tournamentBook;
    int64_t tablebaseCacheBytes;
    int64_t bookBuildBytes;  // the book builder's table of positions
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
