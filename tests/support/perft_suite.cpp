/*
 * Reads the perft suite line by line, cutting each at its semicolons into a position and its
 * counts.
 */
#include "support/perft_suite.h"

#include <cstdio>
#include <fstream>

std::vector<PerftLine> readPerftSuite() {
    std::vector<PerftLine> lines;
    std::ifstream in(std::string(TORVIK_TEST_DATA) + "/perft.epd");
    std::string text;
    while (std::getline(in, text)) {
        size_t cut = text.find(';');
        if (cut == std::string::npos) continue;
        PerftLine line{text.substr(0, cut), {}};
        while (cut != std::string::npos) {
            unsigned depth = 0;
            unsigned long long count = 0;
            // A field counts only when its depth is the next in sequence: after D1 and D2 a D4 is
            // dropped, so counts[d - 1] always belongs to depth d.
            if (std::sscanf(text.c_str() + cut, ";D%u %llu", &depth, &count) == 2 &&
                depth == line.counts.size() + 1)
                line.counts.push_back(count);
            cut = text.find(';', cut + 1);
        }
        lines.push_back(line);
    }
    return lines;
}
