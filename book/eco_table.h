// The opening-classification table built from "eco.pgn": the final position of each line in a
// compact form with the number of its entry in "eco.txt".
#pragma once

#include <cstdint>
#include <cstdio>

#include "position/board.h"

constexpr int EcoTableSize = 8192;

struct EcoRecord {
    uint8_t position[28];
    uint32_t entry;
};
static_assert(sizeof(EcoRecord) == 32, "32-byte classification records");

// Compact form of a game position with side to move: occupancy, one 4-bit piece code per
// occupied square, castling and side flags, and the en-passant square when it can be used.
void compactPosition(const GameRecord& g, int side, uint8_t out[28]);
// Sorts the records by position (bytes compared unsigned) and writes them to out; false when a
// write fails.
bool writeEcoTable(EcoRecord* records, int count, std::FILE* out);
