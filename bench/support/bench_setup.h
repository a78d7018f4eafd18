// Set-up shared by the benchmark programs: start-up tables, positions from FEN/EPD lines, and
// standard input and output kept out of the way while the engine works.
#pragma once

// Puts a FEN/EPD line into the game record and the search-side Position; with engineToMove
// the engine plays the side to move of the line. False when the line is refused.
bool loadBenchPosition(const char* line, bool engineToMove);
// Thinking lines go nowhere between silenceOutput() and restoreOutput().
void silenceOutput();
void restoreOutput();
// Standard input becomes an empty pipe that stays open, so the search's poll never sees a
// word (nor the end of input, which would end the process).
void quietInput();
