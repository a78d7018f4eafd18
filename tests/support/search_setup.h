// Set-up for tests that run whole searches: tables, a small transposition table, and every
// search starting from nothing remembered.
#pragma once

// Once per suite: start-up tables, default engine settings and a table of 2^16 entries.
void setUpSearchSuite();
// Before each search test: a quiet standard input, the table on, a search bounded by depth
// only (no clock, no pondering, no book), and nothing left from earlier searches.
void startFreshSearch();
// Puts a FEN/EPD line in place with the engine playing its side to move.
void setPositionEngineToMove(const char* fen);
