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

// For each step of the plan, the last step that needs its table, -1 when none does.
std::vector<int> lastUse(const std::vector<PlannedTable>& plan);
