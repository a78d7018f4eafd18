// FEN and EPD position lines into the start fields of the game record.
#pragma once

// Reads one FEN/EPD line into the start fields of `game`. A line that gives no side to move
// or not exactly one king of each colour is refused with a message; the start fields then
// keep the previous position and the result is false. The caller restarts the game
// (gameRestart, loadGameIntoPosition) only after a true result.
bool readPositionLine(const char* text);
