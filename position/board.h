// The two views of the chess position: the game as played (GameRecord) and the search-side
// Position that generation, make/unmake, the attack test and the evaluation work on.
#pragma once

#include <cstddef>

#include "position/types.h"

// Three cache lines exactly, aligned to them: make and unmake copy it whole. The sliders read
// their lines from the union of the colour sets (see tables.h), so no rotated copies of the
// occupancy are kept.
struct alignas(64) Position {
    Bitboard whitePieces;
    Bitboard blackPieces;
    Bitboard rooksQueens;
    Bitboard bishopsQueens;
    Bitboard whitePawns, whiteKnights, whiteBishops, whiteRooks, whiteQueens;
    Bitboard blackPawns, blackKnights, blackBishops, blackRooks, blackQueens;
    HashKey hashKey;   // piece placement only
    uint32_t pawnKey;  // pawn placement only
    int8_t whiteKingSquare, blackKingSquare;
    int8_t board[64];
};
static_assert(sizeof(Position) == 192);

struct PlyState {
    uint8_t epSquare;  // 64 = none
    uint8_t whiteCastling;
    uint8_t blackCastling;
    int32_t lastIrreversiblePly;
};
// make builds the next entry as one 64-bit word, en-passant square in the low byte.
static_assert(sizeof(PlyState) == 8 && offsetof(PlyState, epSquare) == 0);

constexpr int MaxGamePlies = 512;
constexpr int MaxPly = 64;

struct GameRecord {
    int32_t board[64];
    uint8_t epSquare;
    uint8_t whiteCastling, blackCastling;
    int32_t lastIrreversiblePly;
    int32_t sideToMove;
    int32_t startBoard[64];
    uint8_t startEpSquare, startWhiteCastling, startBlackCastling;
    int32_t startLastIrreversiblePly;
    int32_t startSideToMove;
    uint32_t moves[MaxGamePlies];  // from, to, piece and promotion in the bits of a Move
    HashKey keys[MaxGamePlies];    // keys[n] = key after n plies; the search appends beyond plyCount
    int32_t plyCount;
    int32_t engineSide;
    // The position at ply basePly of the record (the start; or where a long game's dropped
    // plies end, or where "white"/"black" changed the side to move): taking moves back
    // replays the record from here, and cannot go further back.
    int32_t basePly;
    int32_t baseBoard[64];
    uint8_t baseEpSquare, baseWhiteCastling, baseBlackCastling;
    int32_t baseLastIrreversiblePly;
    int32_t baseSideToMove;
    // Plies of a long game dropped from the front of moves and keys (gameMakeRoom); they still
    // count in the move numbers.
    int32_t droppedPlies;
};

// Number of the move that ply `ply` of the record belongs to, counted from the game's start.
inline int gameMoveNumber(const GameRecord& g, int ply) { return (g.droppedPlies + ply) / 2 + 1; }

// One stack for the move lists of every ply: each list starts where the one of the ply before
// ends.
constexpr int MoveStackSize = 8192;

// The search side: the position being searched and everything that moves with it, one record.
// position/ alone writes it (make and unmake, the null move, loading a game, set-up, the move
// lists' frames); the layers above read it by the names below.
struct SearchBoard {
    Position pos;
    int whiteMaterial, blackMaterial;
    int whitePawnCount, blackPawnCount;
    int whitePieceWeight, blackPieceWeight;  // knight and bishop 3, rook 5, queen 10
    int rootSide = Black, rootOpponent = White;
    int historyPly;
    int repetitionLastIrreversiblePly;  // copy kept beside the key list for the repetition test
    PlyState plyState[MaxPly];
    // The game's keys up to its current ply, copied when the game is loaded, then the keys of
    // the moves the search makes. The game record is never written by it.
    HashKey keyHistory[MaxGamePlies];
    // The position before the move made at each ply: unmake copies it back.
    Position positionBeforeMove[MaxPly];
    // The list of ply p runs from moveListStart[p] to moveListStart[p + 1].
    Move* moveListStart[MaxPly + 1];
    Move moveStack[MoveStackSize];
};
extern SearchBoard searchBoard;

// The record's parts by the names the search, the evaluation and the book use.
inline constexpr Position& pos = searchBoard.pos;
inline constexpr int& whiteMaterial = searchBoard.whiteMaterial;
inline constexpr int& blackMaterial = searchBoard.blackMaterial;
inline constexpr int& whitePawnCount = searchBoard.whitePawnCount;
inline constexpr int& blackPawnCount = searchBoard.blackPawnCount;
inline constexpr int& whitePieceWeight = searchBoard.whitePieceWeight;
inline constexpr int& blackPieceWeight = searchBoard.blackPieceWeight;
inline constexpr int& rootSide = searchBoard.rootSide;
inline constexpr int& rootOpponent = searchBoard.rootOpponent;
inline constexpr int& historyPly = searchBoard.historyPly;
inline constexpr int& repetitionLastIrreversiblePly = searchBoard.repetitionLastIrreversiblePly;
inline constexpr PlyState (&plyState)[MaxPly] = searchBoard.plyState;
inline constexpr HashKey (&keyHistory)[MaxGamePlies] = searchBoard.keyHistory;
inline constexpr Position (&positionBeforeMove)[MaxPly] = searchBoard.positionBeforeMove;
inline constexpr Move* (&moveListStart)[MaxPly + 1] = searchBoard.moveListStart;
inline constexpr Move (&moveStack)[MoveStackSize] = searchBoard.moveStack;

// The game side.
extern GameRecord game;

// The initial array, a1 first.
extern const int32_t InitialBoard[64];

// Plies without a capture or pawn move after which the game is drawn (the fifty-move rule).
constexpr int FiftyMovePlies = 100;

// Whether the current position's key occurs in the search's key list at plies from, from - 2,
// ... down to the last irreversible move (keys past the end of the list were never recorded and
// are skipped): the search's repetition test. The keys hold the placement alone, so the test
// ignores castling and en-passant rights.
inline bool keyRecurs(int from) {
    const int last = repetitionLastIrreversiblePly;
    const HashKey key = pos.hashKey;
    int i = from;
    while (i >= MaxGamePlies) i -= 2;
    for (; i >= last && i >= 0; i -= 2)
        if (keyHistory[i] == key) return true;
    return false;
}

// Square of the king of a colour.
inline int kingSquareOf(int colour) { return colour == White ? pos.whiteKingSquare : pos.blackKingSquare; }

// Derives the piece sets, king squares, keys and material of pos from pos.board alone.
void rebuildPosition();
// Pawn counts and piece weights from the piece sets; make and unmake keep them up to date from
// there (the evaluation's root preparation calls it).
void recountPieceWeights();
// nullptr when every field of pos that rebuildPosition derives from its board (sets, king
// squares, keys, material) agrees with it; otherwise the first field that does not. Debug
// builds check it after every move made and taken back.
const char* positionInconsistency();
// The game's current position into pos: the ply-0 state, the key history the repetition test
// reads, and the engine's colour as the root side. A change to g reaches pos only through this.
void loadGameIntoPosition(const GameRecord& g);
// The initial position into pos alone (the game record is left as it is), the engine as Black.
void setStartPosition();
