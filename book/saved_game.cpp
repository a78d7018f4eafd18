#include "book/saved_game.h"

#include <cstring>

#include "position/board.h"
#include "position/movegen.h"

// Everything the move generator, make/unmake and the set-up write besides the caller's own
// records: making a move also writes the game's key list.
struct SavedGame::State {
    GameRecord game;
    Position pos;
    int whiteMaterial, blackMaterial, whitePawnCount, blackPawnCount, whitePieceWeight, blackPieceWeight;
    int rootSide, rootOpponent, historyPly, repetitionLastIrreversiblePly;
    PlyState plyState[MaxPly];
    Move moveStack[MoveStackSize];
    ptrdiff_t moveListStart[MaxPly + 1];  // offsets into the move stack, -1 for none yet
};

SavedGame::SavedGame() : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.game = game;
    s.pos = pos;
    s.whiteMaterial = whiteMaterial;
    s.blackMaterial = blackMaterial;
    s.whitePawnCount = whitePawnCount;
    s.blackPawnCount = blackPawnCount;
    s.whitePieceWeight = whitePieceWeight;
    s.blackPieceWeight = blackPieceWeight;
    s.rootSide = rootSide;
    s.rootOpponent = rootOpponent;
    s.historyPly = historyPly;
    s.repetitionLastIrreversiblePly = repetitionLastIrreversiblePly;
    std::memcpy(s.plyState, plyState, sizeof plyState);
    std::memcpy(s.moveStack, moveStack, sizeof moveStack);
    for (int p = 0; p <= MaxPly; ++p)
        s.moveListStart[p] = moveListStart[p] ? moveListStart[p] - moveStack : -1;
}

SavedGame::~SavedGame() {
    const State& s = *state_;
    game = s.game;
    pos = s.pos;
    whiteMaterial = s.whiteMaterial;
    blackMaterial = s.blackMaterial;
    whitePawnCount = s.whitePawnCount;
    blackPawnCount = s.blackPawnCount;
    whitePieceWeight = s.whitePieceWeight;
    blackPieceWeight = s.blackPieceWeight;
    rootSide = s.rootSide;
    rootOpponent = s.rootOpponent;
    historyPly = s.historyPly;
    repetitionLastIrreversiblePly = s.repetitionLastIrreversiblePly;
    std::memcpy(plyState, s.plyState, sizeof plyState);
    std::memcpy(moveStack, s.moveStack, sizeof moveStack);
    for (int p = 0; p <= MaxPly; ++p)
        moveListStart[p] = s.moveListStart[p] < 0 ? nullptr : moveStack + s.moveListStart[p];
}
