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

// The game as it was before the expected reply was put on it.
GameRecord savedGame;

bool isRealMove(Move m) { return m != 0 && m != Move(-1); }

}  // namespace

bool ponderPredictionAvailable() {
    const SearchPly& root = searchStack[0];
    return root.pvLength >= 2 && isRealMove(root.pv[1]);
}

int ponder(Move* opponentMove, Move* engineMove) {
    savedGame = game;
    int savedMaxDepth = searchLimits.maxDepth;
    ponderState.ownMaxDepth = savedMaxDepth;
    loadGameIntoPosition(game);
    moveListStart[0] = moveStack;
    ponderState.legalReplyCount = std::min(generateLegalMoves(game.sideToMove, 0), MaxLegalMoves);
    std::copy_n(moveListStart[0], ponderState.legalReplyCount, ponderState.legalReplies);
    ponderState.ponderHit = 0;
    searchState.pondering = 0;
    ponderState.ponderReply = 0;
    *opponentMove = 0;
    *engineMove = 0;
    ponderState.predictedMove = searchStack[0].pv[1];

    std::printf("Je suppose le coup : ");
    moveToText(stdout, ponderState.predictedMove);
    std::printf("\n");
    std::fflush(stdout);

    searchLimits.maxDepth = UnlimitedDepth;
    if (applyGameMove(game, moveFrom(ponderState.predictedMove), moveTo(ponderState.predictedMove),
                      PieceLetters[movePromotion(ponderState.predictedMove)])) {
        loadGameIntoPosition(game);
        searchState.pondering = 1;
        iterativeDeepening();
        searchState.pondering = 0;
        if (ponderState.ponderHit) *engineMove = searchStack[0].pv[0];
        *opponentMove = ponderState.ponderReply;
    }

    searchLimits.maxDepth = savedMaxDepth;
    game = savedGame;
    loadGameIntoPosition(game);
    return ponderState.ponderHit;
}
