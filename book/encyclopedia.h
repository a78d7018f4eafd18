// Building the opening book from a PGN collection: every position within a depth, counted with
// the results of the games that reached it, written as a key file and a statistics file.
#pragma once

#include <cstdint>

// The memory the builder's table of positions may take unless the configuration file says
// otherwise ([OpeningBook] BuildMemoryMb).
constexpr int64_t DefaultEncyclopediaMemoryMb = 256;

struct EncyclopediaOptions {
    int depth = 20;     // plies from the start of each game
    int depthMode = 0;  // 0 fixed depth, 1 relative to the classification; both count plies
    int annotate = 0;   // copy move annotations into the open book instead of building one
    int64_t memoryBytes = DefaultEncyclopediaMemoryMb << 20;  // the table of positions
    int mergeFanIn = 64;                                      // runs merged at once; smaller only in tests
};

struct EncyclopediaFigures {
    int games = 0;          // result tokens read
    int64_t positions = 0;  // entries made (distinct positions unless runs were written)
    int lines = 0;
    int64_t recordsWritten = 0;  // distinct positions written
    int runs = 0;                // times the table was full and went to disk
    int classifications = 0;     // entries of the classification table
    int skippedGames = 0;        // games left out for a move that could not be read
    bool opened = false;         // the PGN file could be read to its end
    bool written = false;        // the book (or the classification files) replaced the old files
};

// The console command: asks for the depth, the depth mode and the annotation option on
// standard input, then runs the builder with a table of positions of memoryBytes. 0 when the run
// did all it had to, 1 when it failed (it then said why, and the files it would have replaced
// are as they were).
int buildEncyclopedia(const char* pgnFile, int64_t memoryBytes);
// One run with the options given.
EncyclopediaFigures runEncyclopedia(const char* pgnFile, const EncyclopediaOptions& options);
