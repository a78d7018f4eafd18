#include "search/search_output.h"

#include <cstdio>

#include "platform/input.h"
#include "position/notation.h"
#include "position/scores.h"
#include "search/ponder.h"
#include "search/search_limits.h"
#include "search/search_state.h"
#include "search/time_control.h"

namespace {

// What protocol 2's interfaces read as "mate in N moves": this plus N (minus for being mated).
constexpr int MateInMovesShown = 100000;

void printPlainMove(Move m) {
    char text[8];
    coordinateMoveText(m, text);
    std::printf(" %s", text);
}

void printThinkingLine(int depth, int score) {
    // A search stopped by the end of the session ("quit", the end of input) says nothing more.
    if (inputClosed()) return;
    // "nopost" silences the lines, except in an analysis, whose lines are all it shows.
    if (!interfaceStyle.showThinking && !searchLimits.analysing) return;
    // Protocol 2's interfaces read hundredths of a second, mates as 100000 plus the moves to mate,
    // and plain coordinate moves from the position they show: while pondering, the move expected
    // comes first.
    const bool protocol2 = interfaceStyle.protocol >= 2;
    const long elapsed = protocol2 ? long(elapsedMilliseconds() / 10) : long(elapsedSeconds());
    int shown = score;
    if (protocol2 && score > MateBound) shown = MateInMovesShown + (MateScore - score + 1) / 2;
    if (protocol2 && score < -MateBound) shown = -(MateInMovesShown + (MateScore + score + 1) / 2);
    std::printf("%2d %d %ld %8ld", depth, shown, elapsed, long(searchState.nodeCount));
    const SearchPly& root = searchStack[0];
    int length = root.pvLength;
    if (length > MaxPly) length = MaxPly;
    if (protocol2 && searchState.pondering) printPlainMove(ponderState.predictedMove);
    for (int i = 0; i < length; ++i) {
        const Move m = root.pv[i];
        if (protocol2) {
            // The empty move has no coordinates: the line stops before it.
            if (m == 0 || m == Move(-1)) break;
            printPlainMove(m);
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
