// The command loop: protocol commands, console keywords and the opponent's moves, read one
// word at a time until the engine is to move.
#pragma once

enum class LoopEnd { EngineToMove, SessionOver };

// Returns when the engine is to move, or when the session is over: "quit", "quitte", or the
// end of input (then the input is closed).
LoopEnd commandLoop();
// True after a refused "setboard" or "edit" until the next "new", "edit" or "setboard": the
// interface's position is not the engine's, so its moves are refused (and not pondered on).
bool setUpPositionRefused();
