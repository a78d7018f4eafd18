#include "search/search_command.h"

#include <cstdio>

#include "platform/command_tokens.h"
#include "platform/input.h"
#include "platform/saturate.h"
#include "position/board.h"
#include "position/notation.h"
#include "search/command_words.h"
#include "search/ponder.h"
#include "search/search_limits.h"
#include "search/search_state.h"
#include "search/time_control.h"

namespace {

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
    std::printf("%d. %s\n", ponderState.replyMoveNumber, w);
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
    int value = 0;
    switch (readCommand(w, CommandPlace::DuringSearch)) {
        case Command::MoveNow:
            searchState.stopSearch = 1;
            break;
        case Command::Stop:
            ponderState.ponderReply = 0;
            searchState.stopSearch = 1;
            break;
        case Command::Continue:
        case Command::Horloge:
            break;
        case Command::Quit:
            closeInput();
            break;
        case Command::Tr:
            if (readIntegerArgument(value)) setClockSeconds(value);
            break;
        case Command::Trm:
            if (readIntegerArgument(value)) setClockSeconds(saturateToInt(value * 60LL));
            break;
        case Command::Time:
            if (readIntegerArgument(value)) setClockHundredths(value);
            break;
        case Command::CoordinateMove:
            opponentMoveDuringSearch(w);
            break;
        default:  // any other word stops the search and is lost
            ponderState.ponderHit = 0;
            searchState.stopSearch = 1;
            break;
    }
    // The session is over ("quit", the end of input, even inside an argument): the search
    // stops and the driver winds up.
    if (inputClosed()) searchState.stopSearch = 1;
}
