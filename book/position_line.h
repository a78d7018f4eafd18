// FEN and EPD position lines into the start fields of the game record.
#pragma once

#include <cstdint>

#include "position/board.h"

// A position line as read: placement, side, the castling rights its pieces allow, and an
// en-passant square only where an enemy pawn has just passed over it.
struct PositionLine {
    int32_t board[64];
    int side;
    uint8_t whiteCastling, blackCastling;
    uint8_t epSquare;
};

// Reads one FEN/EPD line into the start fields of the game record g. A line that gives no side to move
// or a position that cannot be played (positionRefusal) is refused with a message; the start
// fields then keep the previous position and the result is false. The caller restarts the game
// (gameRestart, loadGameIntoPosition) only after a true result.
bool readPositionLine(const char* text, GameRecord& g);

// The reading alone, without judging the position: false only for a line that gives no side
// to move. Squares the placement does not name are empty; nothing is written to the game.
bool parsePositionLine(const char* text, PositionLine& line);
// Puts a line's position into the start fields of g, as an accepted readPositionLine does.
void takePositionLine(const PositionLine& line, GameRecord& g);
