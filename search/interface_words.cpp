#include "search/interface_words.h"

#include <algorithm>
#include <cstdio>

#include "platform/command_tokens.h"
#include "platform/input.h"
#include "position/notation.h"
#include "search/root_state.h"
#include "search/search_state.h"
#include "search/time_control.h"

namespace {

// Half a pawn worse: the engine takes a draw rather than play on for a loss.
constexpr int DrawAcceptScore = -50;

}  // namespace

void answerPing() {
    char word[TokenSize];
    // The word comes back as it was sent, a number or not.
    if (!readCommandToken(word)) return;
    std::printf("pong %s\n", word);
    std::fflush(stdout);
}

void readOpponentClock() {
    int ignored = 0;
    readIntegerArgument(ignored);
}

void answerDrawOffer() {
    if (!rootState.engineScoreKnown || rootState.engineScore > DrawAcceptScore) return;
    std::printf("offer draw\n");
    std::fflush(stdout);
}

void skipRestOfLine() {
    char line[512];
    readRestOfLine(line, sizeof line);
}

void printHint(Move m) {
    if (m == 0) return;
    char text[8];
    coordinateMoveText(m, text);
    std::printf("Hint: %s\n", text);
    std::fflush(stdout);
}

void printAnalysisStatus() {
    int left = 0;
    for (int i = 0; i < rootState.moveCount; ++i) left += rootState.moves[i].searched ? 0 : 1;
    std::printf("stat01: %ld %llu %d %d %d\n", long(elapsedMilliseconds() / 10),
                static_cast<unsigned long long>(searchState.nodeCount), searchState.iterationDepth, left,
                std::max(rootState.moveCount, 0));
    std::fflush(stdout);
}

void printNoBookMove() {
    // Lines of a book window start with a tab; an empty line ends the text.
    std::printf("\tAucun coup du livre\n\n");
    std::fflush(stdout);
}
