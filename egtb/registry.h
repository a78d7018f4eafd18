// Registration of the endgame tablebase files found at start-up, and the cache of decoded
// 8192-byte blocks through which the probe reads them.
#pragma once

#include <cstdint>
#include <string>

// Registers the tablebases found in the directories of pathList (separated by "," or ";", each
// trimmed of blanks; the first directory holding a table wins) and sets up a block cache of
// cacheBytes. Returns the largest number of men (kings included) of a registered table, 0 when
// none. A file that is there but unusable ends the program with exit status 1 after its "***"
// message.
int registerTablebases(const char* pathList, int64_t cacheBytes);

constexpr int TableNotFound = 0;
constexpr int TableRegistered = 1;
constexpr int TableBroken = -1;

// 1 when the table is registered for that side (now or before), 0 when no file was found; a
// broken file ends the program with its message.
int registerTableFile(const char* directory, int id, int side);
// The same, but a broken file gives TableBroken and its message in failure, and the program
// goes on.
int examineTableFile(const char* directory, int id, int side, std::string& failure);
// Forgets every registered table and every cached block.
void releaseTablebases();
// 1, or 0 when bytes < 32 (then there is no cache and every read answers 127).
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
