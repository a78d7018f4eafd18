// Playing and taking back a move on the search-side Position, every derived field kept exact.
#pragma once

#include "position/types.h"

void makeMove(int side, int ply, Move m);
void unmakeMove(int side, int ply, Move m);
