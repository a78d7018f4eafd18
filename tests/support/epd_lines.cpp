#include "support/epd_lines.h"

#include <fstream>

std::vector<std::string> readEpdLines(const char* name, size_t limit) {
    std::vector<std::string> lines;
    std::ifstream in(std::string(TORVIK_TEST_DATA) + "/" + name);
    for (std::string line; lines.size() < limit && std::getline(in, line);)
        if (line.find('/') != std::string::npos) lines.push_back(line);
    return lines;
}
