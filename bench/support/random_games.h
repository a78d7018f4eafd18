// Random legal games for the book builder's benchmark: each move drawn evenly from the legal
// moves by a seeded generator (the same seed gives the same games), written in SAN as the
// engine writes it, with random ratings and results. Uses the engine's game record and
// position; the start-up tables must be built.
#pragma once

#include <cstdint>
#include <cstdio>

// False when a write fails.
bool writeRandomGames(std::FILE* out, long games, int plies, uint64_t seed);
