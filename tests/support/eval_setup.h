// Positions for the evaluation tests, prepared as a search start would prepare them.
#pragma once

// Puts the FEN/EPD line in place as if plies moves had been played in the game, then
// prepares the evaluation with the first lazy margin at 200 and an empty pawn hash table
// (allocated on first use).
void setUpEvaluation(const char* fen, int plies = 0);
