#include "book/saved_game.h"

#include <cstring>

#include "position/board.h"
#include "position/movegen.h"

namespace {

// Everything the move generator, make/unmake and the set-up write besides the caller's own
// records: making a move also writes the game's key list. The move lists point into the move
// stack, a global array, so their pointers stay good.
struct Region {
    void* at;
    size_t bytes;
};
const Region Regions[] = {
    {&game, sizeof game},
    {&pos, sizeof pos},
    {&whiteMaterial, sizeof whiteMaterial},
    {&blackMaterial, sizeof blackMaterial},
    {&whitePawnCount, sizeof whitePawnCount},
    {&blackPawnCount, sizeof blackPawnCount},
    {&whitePieceWeight, sizeof whitePieceWeight},
    {&blackPieceWeight, sizeof blackPieceWeight},
    {&rootSide, sizeof rootSide},
    {&rootOpponent, sizeof rootOpponent},
    {&historyPly, sizeof historyPly},
    {&repetitionLastIrreversiblePly, sizeof repetitionLastIrreversiblePly},
    {plyState, sizeof plyState},
    {moveStack, sizeof moveStack},
    {moveListStart, sizeof moveListStart},
};

}  // namespace

// Every region's bytes, one after the other, in the table's order.
SavedGame::SavedGame() {
    for (const Region& r : Regions) {
        const auto* from = static_cast<const unsigned char*>(r.at);
        bytes_.insert(bytes_.end(), from, from + r.bytes);
    }
}

SavedGame::~SavedGame() {
    const unsigned char* from = bytes_.data();
    for (const Region& r : Regions) {
        std::memcpy(r.at, from, r.bytes);
        from += r.bytes;
    }
}
