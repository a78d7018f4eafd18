#include "search/ponder.h"

#include <cstdio>

#include "position/board.h"
#include "position/notation.h"
#include "search/root_search.h"
#include "search/search_limits.h"
#include "search/search_state.h"

Move predictedMove;
int ponderHit;
Move ponderReply;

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
    ponderHit = 0;
    pondering = 0;
    ponderReply = 0;
    *opponentMove = 0;
    *engineMove = 0;
    predictedMove = searchStack[0].pv[1];

    std::printf("Je suppose le coup : ");
    moveToText(stdout, predictedMove);
    std::printf("\n");
    std::fflush(stdout);

    searchLimits.maxDepth = 64;
    if (applyGameMove(game, moveFrom(predictedMove), moveTo(predictedMove),
                      PieceLetters[movePromotion(predictedMove)])) {
        loadGameIntoPosition(game);
        pondering = 1;
        iterativeDeepening();
        pondering = 0;
        if (ponderHit) *engineMove = searchStack[0].pv[0];
        *opponentMove = ponderReply;
    }

    searchLimits.maxDepth = savedMaxDepth;
    game = savedGame;
    loadGameIntoPosition(game);
    return ponderHit;
}
