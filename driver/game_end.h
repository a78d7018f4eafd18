// The end of the game: mates, stalemates and the draw rules, announced with result lines.
#pragma once

#include "position/board.h"

// mode 1 after an engine move, 0 as soon as the search returns; score of the engine's side
// (JustMatedScore: it has just mated); side = the engine's colour. Prints at most one result line.
void checkGameEnd(int mode, int score, int side);
// 1 when more than 100 plies of the game have passed since its last irreversible move; the
// number of occurrences when its current position has occurred at least three times; else 0.
int drawRuleCheck(const GameRecord& g);
