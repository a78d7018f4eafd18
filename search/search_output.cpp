#include "search/search_output.h"

#include <cstdio>

#include "platform/input.h"
#include "position/notation.h"
#include "search/search_state.h"
#include "search/time_control.h"

namespace {

void printThinkingLine(int depth, int score) {
    // A search stopped by the end of the session ("quit", the end of input) says nothing more.
    if (inputClosed()) return;
    const long elapsed = elapsedSeconds();
    std::printf("%2d %d %ld %8ld", depth, score, elapsed, long(searchState.nodeCount));
    const SearchPly& root = searchStack[0];
    int length = root.pvLength;
    if (length > MaxPly) length = MaxPly;
    for (int i = 0; i < length; ++i) {
        std::fputc(' ', stdout);
        moveToText(stdout, root.pv[i]);
    }
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

void printRootLine(int depth, int score) {
    if (searchState.pondering) return;
    printThinkingLine(depth, score);
}

void printIterationLine(int depth, int score) { printThinkingLine(depth, score); }
