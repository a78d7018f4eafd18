// The tables of one run: the names on the command line ("krk", or "3", "4", "5" for every table
// of that many men) and, for the tables made, those their captures and promotions lead to.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Table ids of the names, in the order given, each once; false with the reason for a name that
// is no table (or one beyond maxMen men).
bool tablesOfNames(const std::vector<std::string>& names, int maxMen, std::vector<int>& ids,
                   std::string& failure);

struct PlannedTable {
    int id;
    bool make;  // false: read from the output folder, where it already is
};

// The order in which to make the requested tables: every table one needs comes before it, made
// as well unless the output folder already holds it (`available`).
std::vector<PlannedTable> planGeneration(const std::vector<int>& requested,
                                         const std::function<bool(int id)>& available);

// The tables to hold in memory once a step of the plan is done: those the next table to make
// needs. Any other is read again from the folder when a later table needs it (holding every
// five-man table without pawns until the last table with one pawn is made would take 6 GB).
std::vector<int> heldAfter(const std::vector<PlannedTable>& plan, size_t step);
