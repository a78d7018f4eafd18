// Tablebases written for the tests by torvik-tbgen from the Gaviota oracle, raw and compressed
// by torvik-emd.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "egtb/indexing.h"

// The two folders of test tables: raw files, and a subset of them compressed.
enum class TableFolder { Raw, Compressed };

// The folder of the generated tables in that form, "" when the tools are not built here.
std::string generatedTablesDir(TableFolder folder = TableFolder::Raw);
// Both sides of a table are in the folder, under any of the three file names.
bool tablePresentIn(const std::string& dir, const char* name);
// FEN of a table position (first side White) with that side to move.
std::string fenOfPlacement(int id, const TablePlacement& p, int side);

// Names the parameter of the tests run over both folders.
const char* tableFolderName(TableFolder folder);
void PrintTo(TableFolder folder, std::ostream* os);
std::string tableFolderTestName(const ::testing::TestParamInfo<TableFolder>& info);
