// Finished tables held in memory while others are made from them: the tables that a capture or
// a promotion leads to, read from their files or kept from this run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/tbgen_board.h"

// The index, move and material tables the generator reads; only the first call builds them.
void prepareTableLookups();

class TableStore {
   public:
    TableStore();

    // Keeps both sides of a table (moved in).
    void keep(int id, std::vector<int8_t> white, std::vector<int8_t> black);
    // Reads both sides of a table from dir, raw or compressed under any of the engine's names.
    // False with the reason when a file is missing, of the wrong size or unreadable.
    bool load(const std::string& dir, int id, std::string& failure);
    bool holds(int id) const { return !values_[id][0].empty(); }
    void forget(int id);
    const std::vector<int8_t>& values(int id, int side) const { return values_[id][side]; }
    // Bytes held.
    int64_t bytes() const;

    // The outcome for the side to move of a position whose table is held (two bare kings are a
    // draw), UnknownOutcome when its table is not held or holds no value for it.
    int outcomeOf(const GenBoard& b) const;

   private:
    std::vector<int8_t> values_[TableCount + 1][2];
};

// The tables one capture or one promotion leads to from table id (bare kings left out).
std::vector<int> conversionTargets(int id);
// The file of a table side in dir when one of the engine's three names is there, "" when none.
std::string tableFileIn(const std::string& dir, int id, int side);
// Both sides of the table are in dir with the table's length (raw, or by a compressed header);
// false with the reason.
bool tableFilesUsable(const std::string& dir, int id, std::string& failure);
