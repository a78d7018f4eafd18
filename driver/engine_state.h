// The driver's settings and flags, one record for the whole process.
#pragma once

#include <cstdint>

// A folder resolved from the configuration file can be longer than the 127 characters of a value
// (a relative one is put under the file's folder).
constexpr int PathSize = 4096;

constexpr const char* ProgramName = "Torvik";
constexpr const char* ProgramVersion = "4.6";

struct EngineState {
    char configurationFile[PathSize];  // the file read at start-up, empty when none was found
    char bookPath[PathSize];           // the book's folder
    char tablebasePath[PathSize];      // folders separated by ";" or ","
    int tournamentBook;                // the book's "Tournament" setting, handed to openBook
    int64_t tablebaseCacheBytes;       // as written, negative too: below 32 bytes there is no cache
    int64_t bookBuildBytes;            // the book builder's table of positions
    int hashSizeLog2;                  // each transposition table holds 2^this entries

    int modeFlags[12];    // items 1, 6, 7, 9, 10 of "mode": kept, read by nothing else
    int epd2diagMode;     // started with "EPD2DIAG.EPD": one problem, then the program ends
    int quitRequested;    // set by "quit" and "exit"; the main loop ends when it sees it
    int resignThreshold;  // centipawns; a score below it counts towards resigning (INT_MIN: never)
    int resignCount;      // searches in a row below resignThreshold
};

// The engine resigns on this many searches in a row below resignThreshold.
constexpr int ResignAfterSearches = 4;

extern EngineState engine;  // written by the driver only

// The start values, before the configuration file and the command line are looked at; the
// records of lower layers that the driver fills (search limits, clock, interface style) are
// set to theirs as well.
void resetEngineState();
