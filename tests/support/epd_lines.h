#pragma once
// Position lines of a file of tests/data/ (an EPD suite): every line holding a placement.
#include <cstddef>
#include <string>
#include <vector>

// The first 'limit' lines of the file that hold a placement, as they are written.
std::vector<std::string> readEpdLines(const char* name, size_t limit = size_t(-1));
