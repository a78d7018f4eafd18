// Shared set-up for the unit tests: the start-up tables and positions from FEN lines.
#pragma once

// Puts a FEN/EPD line into the game record and the search-side Position; the side to move
// of the line is game.sideToMove. Fails the calling test when the line gives no side to move or
// the engine would refuse the position (a king that can be taken, kings side by side...).
void setPositionFromFen(const char* fen);
// The same for a position no game reaches, set up on purpose to test a guard against it (the
// generator's king captures, the refusal of a remembered move that takes a king).
void setUnjudgedPositionFromFen(const char* fen);
// Replaces standard input (file descriptor 0) with the given text followed by the end of
// input, and makes the engine's reader start afresh from it.
void feedStandardInput(const char* text);
// Standard input becomes an open pipe with nothing in it: the search's poll sees no word and
// no end of input.
void quietStandardInput();
