#include "search/ponder.h"

#include <algorithm>
#include <cstdio>

#include "position/board.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "search/root_search.h"
#include "search/search_limits.h"
#include "search/search_state.h"

PonderState ponderState;

namespace {

bool isRealMove(Move m) { return m != 0 && m != Move(-1); }

}  // namespace

bool ponderPredictionAvailable() {
    const SearchPly& root = searchStack[0];
    // pv[0] is the engine's own move, pv[1] the reply expected to it.
    return root.pvLength >= 2 && isRealMove(root.pv[1]);
}

void rememberExpectedReply(int gamePly, HashKey key) {
    ponderState.expectedReply = ponderPredictionAvailable() ? searchStack[0].pv[1] : 0;
    ponderState.expectedReplyPly = gamePly;
    ponderState.expectedReplyKey = key;
}

Move expectedReplyAt(int gamePly, HashKey key) {
    const bool same = gamePly == ponderState.expectedReplyPly && key == ponderState.expectedReplyKey;
    return same ? ponderState.expectedReply : 0;
}

int ponder(const GameRecord& played, Move* opponentMove, Move* engineMove) {
    int savedMaxDepth = searchLimits.maxDepth;
    ponderState.ownMaxDepth = savedMaxDepth;
    loadGameIntoPosition(played);
    resetMoveStack();
    ponderState.legalReplyCount = std::min(generateLegalMoves(played.sideToMove, 0), MaxPositionMoves);
    std::copy_n(moveListStart[0], ponderState.legalReplyCount, ponderState.legalReplies);
    ponderState.ponderHit = 0;
    searchState.pondering = 0;
    ponderState.ponderReply = 0;
    *opponentMove = 0;
    *engineMove = 0;
    ponderState.predictedMove = searchStack[0].pv[1];

    // Protocol 2's interfaces ask for the expected move with "hint" instead.
    if (interfaceStyle.protocol < 2) {
        std::printf("Je suppose le coup : ");
        moveToText(stdout, ponderState.predictedMove);
        std::printf("\n");
        std::fflush(stdout);
    }

    searchLimits.maxDepth = UnlimitedDepth;
    // The expected reply goes on a copy: the game itself stays as it was.
    GameRecord pondered = played;
    ponderState.replyMoveNumber = gameMoveNumber(played, played.plyCount);
    if (applyGameMove(pondered, moveFrom(ponderState.predictedMove), moveTo(ponderState.predictedMove),
                      PieceLetters[movePromotion(ponderState.predictedMove)])) {
        loadGameIntoPosition(pondered);
        searchState.pondering = 1;
        iterativeDeepening();
        searchState.pondering = 0;
        if (ponderState.ponderHit) *engineMove = searchStack[0].pv[0];
        *opponentMove = ponderState.ponderReply;
    }

    searchLimits.maxDepth = savedMaxDepth;
    loadGameIntoPosition(played);
    return ponderState.ponderHit;
}
