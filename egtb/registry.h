// Registration of the endgame tablebase files found at start-up, and the cache of decoded
// 8192-byte blocks through which the probe reads them.
#pragma once

#include <cstdint>
#include <string>

struct TablebaseSetUp {
    int men;  // the largest number of men (kings included) of a registered table, 0 when none
    // The "***" message of a file that is there but unusable, or of memory that could not be
    // had: the set-up stopped there and the engine must not go on. Empty when all went well.
    std::string failure;
};

// Registers the tablebases found in the directories of pathList (separated by "," or ";", each
// trimmed of blanks; the first directory holding a table wins) and sets up a block cache of
// cacheBytes.
TablebaseSetUp registerTablebases(const char* pathList, int64_t cacheBytes);

constexpr int TableNotFound = 0;
constexpr int TableRegistered = 1;
constexpr int TableBroken = -1;

// TableRegistered when the table is registered for that side (now or before), TableNotFound
// when no file was found, TableBroken with its "***" message in failure when a file is there
// but unusable (or the memory to register it could not be had).
int examineTableFile(const char* directory, int id, int side, std::string& failure);
// Forgets every registered table and every cached block.
void releaseTablebases();
// 1; 0 when bytes < 32 (then there is no cache and every read answers 127); TableBroken when
// the memory cannot be had (no cache either).
int setTablebaseCache(int64_t bytes);
void closeTablebaseFiles();

bool tableRegistered(int id, int side);
// The file a table side is registered under, "" when none.
const char* registeredTablePath(int id, int side);
// Slots of the block cache.
int tablebaseCacheSlots();

// The stored byte of the table at index, or 127 when no value can be had. A file that cannot
// be opened, read or decoded unregisters that table side.
int readTableValue(int id, int side, uint32_t index);
