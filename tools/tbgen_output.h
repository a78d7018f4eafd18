// Writing finished tables: every file goes first to a temporary name in its folder and takes
// its real name only once it is whole, so that a failed run never leaves a short or blank
// table where the engine would load it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes both sides of table id into dir, raw (NAME.nbw, NAME.nbb) or compressed (NAME.nbw.emd,
// NAME.nbb.emd), through temporary files that take the final names together once both are
// whole, and removes the table's files of the other names, which the engine could otherwise
// prefer. Adds the bytes written to bytesWritten.
bool writeTableFiles(const std::string& dir, int id, const std::vector<int8_t> values[2], bool compressed,
                     int64_t& bytesWritten, std::string& failure);

// A folder that can be written into, made when it is missing (not its parents).
bool prepareOutputFolder(const std::string& dir, std::string& failure);
