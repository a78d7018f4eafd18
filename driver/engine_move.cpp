#include "driver/engine_move.h"

// The search is not built yet: the engine does not move.
void playEngineMove(int, int, char) {}
