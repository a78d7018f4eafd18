#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "book/position_line.h"
#include "platform/input.h"
#include "position/board.h"
#include "position/setup.h"
#include "position/signatures.h"
#include "position/tables.h"

namespace {

void setUpLine(const PositionLine& line) {
    takePositionLine(line, game);
    gameRestart(game);
    loadGameIntoPosition(game);
}

}  // namespace

void setPositionFromFen(const char* fen) {
    PositionLine line;
    ASSERT_TRUE(parsePositionLine(fen, line)) << fen;
    // The engine's own check of a set-up position: a test of an impossible one fails here
    // rather than in a search that takes a king.
    const char* refusal = positionRefusal(line.board, line.side);
    ASSERT_EQ(refusal, nullptr) << fen << ": " << refusal;
    setUpLine(line);
}

void setUnjudgedPositionFromFen(const char* fen) {
    PositionLine line;
    ASSERT_TRUE(parsePositionLine(fen, line)) << fen;
    setUpLine(line);
}

void feedStandardInput(const char* text) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const size_t length = std::strlen(text);
    // Test inputs are short: the whole text fits in the pipe before anyone reads it.
    ASSERT_LT(length, 60000u);
    ASSERT_EQ(write(ends[1], text, length), ssize_t(length));
    // With the write end closed, the reader meets the end of input right after the text.
    close(ends[1]);
    ASSERT_GE(dup2(ends[0], 0), 0);
    close(ends[0]);
    resetInputReader();
}

void quietStandardInput() {
    // Both ends stay open across calls, so a read finds neither text nor end of input.
    static int ends[2] = {-1, -1};
    if (ends[0] < 0) {
        ASSERT_EQ(pipe(ends), 0);
    }
    ASSERT_GE(dup2(ends[0], 0), 0);
    resetInputReader();
}
