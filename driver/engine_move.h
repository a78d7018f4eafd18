// The engine's move: search (or a move settled by pondering), announce it, test for game end.
#pragma once

// from/to -1 ask for a search; promo is the promotion letter, a space or 0 for none. A search
// that the end of the session stops plays nothing (see inputClosed).
void playEngineMove(int from, int to, char promo);
