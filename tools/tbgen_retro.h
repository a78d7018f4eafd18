// Distance-to-mate tables by retrograde analysis: from the mates of a table back to its
// longest win, one ply at a time, over both sides to move at once; captures and promotions are
// read from the finished tables they lead to.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/tbgen_store.h"

struct GeneratedTable {
    std::vector<int8_t> values[2];  // the stored bytes, White and Black to move
    int64_t legal = 0;              // legal positions, both sides
    int longestPlies = -1;          // the longest distance to mate, -1 when nothing is mated
};

// done and total are units of work (positions examined, positions settled and taken back);
// total grows a little while the work goes on.
using ProgressReport = std::function<void(int64_t done, int64_t total)>;

// Makes table id from the tables its captures and promotions lead to, which store must hold.
// False with the reason when one is missing or a distance does not fit in the byte.
bool generateTable(int id, const TableStore& store, int threads, GeneratedTable& out,
                   const ProgressReport& progress, std::string& failure);
