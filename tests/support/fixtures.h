// Shared set-up for the unit tests: the start-up tables and positions from FEN lines.
#pragma once

// Puts a FEN/EPD line into the game record and the search-side Position; the side to move
// of the line is game.sideToMove. The position is not judged (some tests set up positions no
// game reaches, such as a king that can be taken); fails the calling test when the line gives
// no side to move.
void setPositionFromFen(const char* fen);
// Replaces standard input (file descriptor 0) with the given text followed by the end of
// input, and makes the engine's reader start afresh from it.
void feedStandardInput(const char* text);
// Standard input becomes an open pipe with nothing in it: the search's poll sees no word and
// no end of input.
void quietStandardInput();
