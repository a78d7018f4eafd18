// Positions for the evaluation tests, prepared as a search start would prepare them.
#pragma once

// Puts the FEN/EPD line in place as if plies moves had been played in the game, then
// prepares the evaluation with an empty pawn hash table (allocated on first use).
void setUpEvaluation(const char* fen, int plies = 0);
// The evaluation as the first one of a search sees it (the start's lazy margin, 200).
int evaluateAtStart(int side, int alpha, int beta, int ply);
