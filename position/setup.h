// Putting a position into the game record: new game, restart, side changes, board editing.
#pragma once

#include "position/board.h"

void gameSetBoard(GameRecord& g, const int32_t board[64], int side);
void gameRestart(GameRecord& g);
void gameSetSide(GameRecord& g, int side);
void gameEngineTakesSide(GameRecord& g);
// The xboard edit dialogue: reads words until one begins with ".", then restarts the game.
void editBoard(GameRecord& g);
