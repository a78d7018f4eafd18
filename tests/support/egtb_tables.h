// Tablebases written for the tests by torvik-tbgen from the Gaviota oracle.
#pragma once

#include <string>

#include "egtb/indexing.h"

// The folder of the generated tables, "" when the tool is not built here.
std::string generatedTablesDir();
// Both files of a table are in that folder.
bool generatedTablePresent(const char* name);
// FEN of a table position (first side White) with that side to move.
std::string fenOfPlacement(int id, const TablePlacement& p, int side);
