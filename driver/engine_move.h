// The engine's move: search (or a move settled by pondering), announce it, test for game end.
#pragma once

// from/to -1 ask for a search; promo is the promotion letter, a space or 0 for none. Returns
// false when nothing was played: the engine resigned, or the search was stopped by the end of the
// session (see inputClosed) or by a command that takes the move away (a new game, a takeback,
// the game's end), which then waits for the command loop.
bool playEngineMove(int from, int to, char promo);
