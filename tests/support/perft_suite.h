#pragma once
// The published perft table of tests/data/perft.epd: each position with its leaf counts.
#include <cstdint>
#include <string>
#include <vector>

struct PerftLine {
    std::string fen;
    std::vector<uint64_t> counts;  // counts[d - 1] for depth d
};

std::vector<PerftLine> readPerftSuite();
