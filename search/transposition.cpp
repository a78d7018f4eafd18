#include "search/transposition.h"

#include <cstdlib>
#include <initializer_list>
#include <new>

#include "eval/pawn_hash.h"

namespace {

TranspositionEntry* depthTable = nullptr;
TranspositionEntry* secondTable = nullptr;
uint32_t indexMask = 0;

}  // namespace

bool allocateTranspositionTable(int sizeLog2) {
    releaseTranspositionTable();
    // Index is 32 bits of the key: more than 2^32 entries could never be addressed.
    if (sizeLog2 < 0 || sizeLog2 > 32) return false;
    size_t entries = size_t(1) << sizeLog2;
    depthTable = static_cast<TranspositionEntry*>(std::calloc(entries, sizeof(TranspositionEntry)));
    secondTable = static_cast<TranspositionEntry*>(std::calloc(entries, sizeof(TranspositionEntry)));
    if (!depthTable || !secondTable || !allocatePawnHashTable()) {
        releaseTranspositionTable();
        return false;
    }
    indexMask = uint32_t(entries - 1);
    // calloc already gave cleared slots; clearing again would touch every page up front.
    return true;
}

void releaseTranspositionTable() {
    std::free(depthTable);
    std::free(secondTable);
    depthTable = secondTable = nullptr;
    indexMask = 0;
    releasePawnHashTable();
}

void clearTranspositionTable() {
    if (!depthTable) return;
    for (uint64_t i = 0; i <= indexMask; ++i) {
        for (TranspositionEntry* t : {depthTable, secondTable}) {
            t[i].keyLow = t[i].keyHigh = 0;
            t[i].flags = t[i].depth = 0;
        }
    }
}
