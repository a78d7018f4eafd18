#include "search/ponder.h"

// There is no search yet, so never a prediction to ponder on.
bool ponderPredictionAvailable() { return false; }

int ponder(Move* opponentMove, Move* engineMove) {
    *opponentMove = 0;
    *engineMove = 0;
    return 0;
}
