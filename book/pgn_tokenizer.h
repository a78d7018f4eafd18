// Words of a PGN file as the book builder needs them: tags, the "1." that opens a game's
// moves, moves and results. Comments, recursive variations, glyphs, move numbers and escape
// lines are dropped here.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int PgnLineSize = 512;   // a line is handled in pieces of at most 511 characters
constexpr int PgnTokenSize = 512;  // a token (a whole tag) is cut to 511 characters

struct PgnTokenizer {
    std::FILE* file = nullptr;
    // Raw bytes read from the file but not yet taken into a line live in [head, tail).
    char buffer[1 << 16];
    int head = 0, tail = 0;
    bool endOfFile = false;
    int readError = 0;        // errno of a failed read, which also ends the file
    bool atFileStart = true;  // a byte-order mark there is skipped
    // The current piece of a line; the pieces of a long line are cut between words.
    char line[PgnLineSize];
    int lineLength = 0;
    int linePosition = 0;
    bool linePending = false;
    int carried = 0;              // characters of the next piece, at the end of line[]
    char carriedFirst = 0;        // the first of them, where the piece's end mark stands
    bool pieceStartsLine = true;  // the current piece is the beginning of a line
    bool nextPieceStartsLine = true;
    bool droppingLine = false;  // the rest of the line (its later pieces too) is skipped
    int64_t pieceBytes = 0;     // bytes taken from the file by the current piece
    // Reading state.
    bool newLine = false;  // the last call read a new piece of a line
    int lineNumber = 0;
    int eventLines = 0;  // lines beginning with an Event tag
    bool commentOpen = false;
    int variationDepth = 0;
};

// Starts reading file from its current position.
void startPgnTokenizer(PgnTokenizer& t, std::FILE* file);
// Next token into token[PgnTokenSize]: 1, or 0 at the end of the file. bytesRead grows by the
// bytes of every line piece read.
int nextPgnToken(char* token, PgnTokenizer& t, int64_t& bytesRead);
// After a game's result: no comment or variation stays open and the rest of the line is dropped.
void endPgnGame(PgnTokenizer& t);
