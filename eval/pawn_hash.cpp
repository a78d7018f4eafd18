#include "eval/pawn_hash.h"

#include <cstdlib>

PawnState pawnState;

namespace {

PawnHashEntry* pawnHashTable = nullptr;

}  // namespace

bool allocatePawnHashTable() {
    releasePawnHashTable();
    pawnHashTable = static_cast<PawnHashEntry*>(std::calloc(PawnHashEntries, sizeof(PawnHashEntry)));
    if (!pawnHashTable) return false;
    clearPawnHash();
    return true;
}

void releasePawnHashTable() {
    std::free(pawnHashTable);
    pawnHashTable = nullptr;
    invalidateLastPawnKey();
}

void clearPawnHash() {
    invalidateLastPawnKey();
    if (!pawnHashTable) return;
    for (uint32_t i = 0; i < PawnHashEntries; ++i) {
        // Pawn file sets go too, so a key-0 hit can never bring back old files.
        pawnHashTable[i] = PawnHashEntry{};
    }
}

PawnHashEntry* pawnHashSlot(uint32_t key) {
    return pawnHashTable ? &pawnHashTable[key & (PawnHashEntries - 1)] : nullptr;
}
