#include "search/search_command.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/command_tokens.h"
#include "platform/saturate.h"
#include "position/board.h"
#include "position/notation.h"
#include "search/ponder.h"
#include "search/search_limits.h"
#include "search/search_state.h"
#include "search/time_control.h"

namespace {

bool is(const char* word, const char* keyword) { return std::strcmp(word, keyword) == 0; }

bool looksLikeMove(const char* w) {
    return std::isalpha(static_cast<unsigned char>(w[0])) && std::isdigit(static_cast<unsigned char>(w[1])) &&
           std::isalpha(static_cast<unsigned char>(w[2])) && std::isdigit(static_cast<unsigned char>(w[3]));
}

// The opponent's move arrived while the search ran.
void opponentMoveDuringSearch(const char* w) {
    // On the engine's own time (its own search, or after a hit) an opponent's move is out of
    // turn: it stops the search and is lost, like any other word.
    if (!searchState.pondering) {
        searchState.stopSearch = 1;
        return;
    }
    // A move the opponent cannot make leaves the game and the ponder search as they were.
    const Move* replies = ponderState.legalReplies;
    if (findTextMove(replies, replies + ponderState.legalReplyCount, w) == 0) {
        std::printf("Illegal move: %s\n", w);
        std::fflush(stdout);
        return;
    }
    std::printf("%d. %s\n", gameMoveNumber(game, game.plyCount), w);
    std::fflush(stdout);
    const int from = squareFromText(w), to = squareFromText(w + 2);
    const int predictedPromotion = movePromotion(ponderState.predictedMove);
    // Only the lower-case letter of the predicted piece (or no letter for no promotion) is a hit.
    bool samePromotion = predictedPromotion == 0 ? w[4] == 0 : w[4] == BlackPieceLetters[predictedPromotion];
    if (from == moveFrom(ponderState.predictedMove) && to == moveTo(ponderState.predictedMove) &&
        samePromotion) {
        ponderState.ponderReply = ponderState.predictedMove;
        ponderState.ponderHit = 1;
        searchState.pondering = 0;
        // The search goes on, now on the engine's own clock and under its own depth limit: a
        // search already past that depth plays what it has.
        searchLimits.maxDepth = ponderState.ownMaxDepth;
        if (searchState.iterationDepth >= searchLimits.maxDepth) searchState.stopSearch = 1;
        markSearchStart();
        return;
    }
    ponderState.ponderHit = 0;
    searchState.stopSearch = 1;
    ponderState.ponderReply = Move(from) | Move(to) << 6 | Move(promotionType(w[4])) << 18;
}

}  // namespace

void handleSearchCommand() {
    char w[TokenSize];
    readCommandToken(w);  // the end of input ends the process, as "quit"
    int value = 0;
    if (is(w, "?")) {
        searchState.stopSearch = 1;
    } else if (is(w, "stop")) {
        ponderState.ponderReply = 0;
        searchState.stopSearch = 1;
    } else if (is(w, "continue") || is(w, ".") || is(w, "horloge")) {
    } else if (is(w, "quit")) {
        endProcess();
    } else if (is(w, "tr")) {
        if (readIntegerArgument(value)) setClockSeconds(value);
    } else if (is(w, "trm")) {
        if (readIntegerArgument(value)) setClockSeconds(saturateToInt(value * 60LL));
    } else if (is(w, "time")) {
        if (readIntegerArgument(value)) setClockHundredths(value);
    } else if (looksLikeMove(w)) {
        opponentMoveDuringSearch(w);
    } else {
        ponderState.ponderHit = 0;
        searchState.stopSearch = 1;
    }
}
