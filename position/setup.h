// Putting a position into the game record: new game, restart, side changes, board editing,
// the check that a set-up position can be played, and room for a long game.
#pragma once

#include "position/board.h"

void gameSetBoard(GameRecord& g, const int32_t board[64], int side);
void gameRestart(GameRecord& g);
void gameSetSide(GameRecord& g, int side);
void gameEngineTakesSide(GameRecord& g);
// The xboard edit dialogue: reads words until one begins with ".", then restarts the game from
// the edited board with the side to move the game had. A board that cannot be played is
// refused with one line, and the game stays as it was; returns whether the board was taken.
bool editBoard(GameRecord& g);

// Why a board with `side` to move cannot be played, or nullptr when it can: exactly one king
// of each colour, no pawn on the first or last rank, kings not side by side, the side not to
// move not in check. Every set-up from outside (FEN/EPD lines, the board editor) asks it.
const char* positionRefusal(const int32_t board[64], int side);
// The line that says a set-up position was refused and why (the interface shows it).
void reportRefusedPosition(const char* reason);

// Plies kept free at the end of the record for a search, the engine's move and the replies.
constexpr int GameRoomPlies = MaxPly + 4;
// When fewer than GameRoomPlies slots are left, drops the plies that can no longer matter
// from the front of the record: those before the last capture, pawn move or lost castling
// right (nothing before it can repeat), keeping at most the last FiftyMovePlies + 2 plies so
// that a game past the fifty-move limit stays past it. The caller reloads the Position.
void gameMakeRoom(GameRecord& g);
// Takes the last `plies` plies back (the engine keeps its colour); false, the game unchanged,
// when the record holds fewer (a long game's dropped plies cannot be taken back). The caller
// reloads the Position.
bool gameTakeBack(GameRecord& g, int plies);
