// The command loop: protocol commands, console keywords and the opponent's moves, read one
// word at a time until the engine is to move.
#pragma once

void commandLoop();
