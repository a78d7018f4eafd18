// Pawn-structure information and its two caches: the 32768-entry table and the last result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Set of files: file a is bit 7 (0x80), file h bit 0.
using FileSet = uint8_t;

constexpr FileSet fileBit(int file) { return FileSet(0x80 >> file); }

struct PawnInfo {
    uint32_t key;
    int16_t score;  // static pawn score, White's view (a few hundred at most)
    FileSet whitePassedFiles, blackPassedFiles;
    FileSet whiteWeakFiles, blackWeakFiles;                // isolated or backward pawns
    uint8_t whiteQueensideShelter, blackQueensideShelter;  // files a-c, higher is weaker
    uint8_t whiteKingsideShelter, blackKingsideShelter;    // files f-h
    FileSet whitePawnFiles, blackPawnFiles;
    // The OutsidePasser flags below. Not kept in the table; set only in the current information.
    uint8_t outsidePasserFlags;
};

// An outside passed pawn of a colour, or outside passers on both wings: they draw the enemy
// pieces to one wing while the rest of the board is won, or stretch them over both.
constexpr uint8_t WhiteOutsidePasser = 1, WhiteOutsidePassersBothWings = 2;
constexpr uint8_t BlackOutsidePasser = 4, BlackOutsidePassersBothWings = 8;

// A table entry: the information up to the outside-passer flags, 16 bytes, so that four
// entries share a cache line and the table takes 512 KiB.
struct PawnHashEntry {
    uint32_t key;
    uint8_t rest[12];
};
constexpr size_t PawnHashEntrySize = offsetof(PawnInfo, outsidePasserFlags);
static_assert(sizeof(PawnHashEntry) == 16 && PawnHashEntrySize == sizeof(PawnHashEntry));

constexpr uint32_t PawnHashEntries = 32768;

// The current pawn information and the one-entry cache in front of the table. Written by
// evaluatePawnStructure and evaluatePassedPawns, and by the functions of this header.
struct PawnState {
    PawnInfo info;              // the structure of the last pawn evaluation
    uint32_t lastKey = 0;       // pawnKey of the last evaluatePawnStructure call ...
    bool lastKeyValid = false;  // ... valid only while set
};
extern PawnState pawnState;
// Short name of the record's information; read-only outside the writers above.
inline constexpr PawnInfo& pawnInfo = pawnState.info;

// The next evaluatePawnStructure call computes or looks up its pawns again.
inline void invalidateLastPawnKey() { pawnState.lastKeyValid = false; }
// The information of a board without pawns: no files, no shelter, no flags. The score is left
// as it was; the one-entry cache no longer matches the information.
inline void setPawnlessInfo() {
    PawnInfo& info = pawnState.info;
    info.whitePassedFiles = info.blackPassedFiles = 0;
    info.whiteWeakFiles = info.blackWeakFiles = 0;
    info.whitePawnFiles = info.blackPawnFiles = 0;
    info.whiteQueensideShelter = info.blackQueensideShelter = 0;
    info.whiteKingsideShelter = info.blackKingsideShelter = 0;
    info.outsidePasserFlags = 0;
    invalidateLastPawnKey();
}

// Allocated and released with the transposition table; false when memory is short.
bool allocatePawnHashTable();
void releasePawnHashTable();
// Empties every entry (key 0) and forgets the one-entry cache.
void clearPawnHash();
// Entry for a pawn key, or null when no table is allocated.
PawnHashEntry* pawnHashSlot(uint32_t key);
// The information an entry holds (outside-passer flags clear), and the entry of an information.
inline void readPawnEntry(const PawnHashEntry& entry, PawnInfo& info) {
    std::memcpy(&info, &entry, PawnHashEntrySize);
    info.outsidePasserFlags = 0;
}
inline void writePawnEntry(const PawnInfo& info, PawnHashEntry& entry) {
    std::memcpy(&entry, &info, PawnHashEntrySize);
}
