#include "search/search_output.h"

#include <cstdio>

#include "platform/input.h"
#include "position/notation.h"
#include "search/search_limits.h"
#include "search/search_state.h"
#include "search/time_control.h"

namespace {

void printThinkingLine(int depth, int score) {
    // A search stopped by the end of the session ("quit", the end of input) says nothing more.
    if (inputClosed()) return;
    // "nopost" silences the lines, except in an analysis, whose lines are all it shows.
    if (!interfaceStyle.showThinking && !searchLimits.analysing) return;
    // Protocol 2's interfaces read hundredths of a second and plain coordinate moves.
    const bool protocol2 = interfaceStyle.protocol >= 2;
    const long elapsed = protocol2 ? long(elapsedMilliseconds() / 10) : long(elapsedSeconds());
    std::printf("%2d %d %ld %8ld", depth, score, elapsed, long(searchState.nodeCount));
    const SearchPly& root = searchStack[0];
    int length = root.pvLength;
    if (length > MaxPly) length = MaxPly;
    for (int i = 0; i < length; ++i) {
        const Move m = root.pv[i];
        if (protocol2) {
            // The empty move has no coordinates: the line stops before it.
            if (m == 0 || m == Move(-1)) break;
            char text[8];
            coordinateMoveText(m, text);
            std::printf(" %s", text);
        } else {
            std::fputc(' ', stdout);
            moveToText(stdout, m);
        }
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
