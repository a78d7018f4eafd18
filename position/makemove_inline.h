// makeMove / unmakeMove bodies, one instance per colour, inline so that the hot callers (perft,
// search) pay neither a call nor a colour test. makeMove updates every derived field by XOR
// from the move word, the piece type indexing tables instead of choosing a branch, so the
// common move runs straight through and only captures, promotions, castling and en passant
// branch. unmakeMove puts back the copy of the Position kept before the move (a few wide moves,
// cheaper than reversing the XORs; the copy holds hashKey and pawnKey, so the separate
// saved-key slots are not needed) and reverses the counters outside it from the move word.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>

#include "position/board.h"
#include "position/signatures.h"
#include "position/tables.h"

namespace moveupdate {

// Kings have no set of their own; their share of the per-type updates lands here.
inline Bitboard kingSetSink;

// Slider-set membership by piece type, as masks so that the update needs no branch.
constexpr Bitboard DiagonalSlider[7] = {0, 0, 0, ~Bitboard(0), 0, ~Bitboard(0), 0};
constexpr Bitboard StraightSlider[7] = {0, 0, 0, 0, ~Bitboard(0), ~Bitboard(0), 0};

// Castling byte kept (ANDed) when a piece of a colour leaves a square (moving) or is taken on
// it (taken): a king move drops both rights, a rook leaving or lost on its corner drops one;
// the Castled bit survives the rook cases.
struct CastlingKeep {
    uint8_t moving[7][64];
    uint8_t taken[7][64];
};

constexpr CastlingKeep castlingKeep(int colour) {
    CastlingKeep keep{};
    const int cornerA = colour == White ? A1 : A8, cornerH = colour == White ? H1 : H8;
    for (int type = 0; type < 7; ++type)
        for (int s = 0; s < 64; ++s) {
            uint8_t k = 0xFF;
            if (type == Rook && s == cornerA) k = CastleKingSide | Castled;
            if (type == Rook && s == cornerH) k = CastleQueenSide | Castled;
            keep.taken[type][s] = k;
            keep.moving[type][s] = type == King ? 0 : k;
        }
    return keep;
}
constexpr CastlingKeep CastlingKeepBy[2] = {castlingKeep(White), castlingKeep(Black)};

template <int C>
struct Own {
    static constexpr int Sign = C == White ? 1 : -1;
    static constexpr int CornerA = C == White ? A1 : A8;
    static constexpr int CornerH = C == White ? H1 : H8;
    static constexpr int PushStep = C == White ? 8 : -8;
    static constexpr const CastlingKeep& Keep = CastlingKeepBy[C];

    static Bitboard& pieces() { return C == White ? pos.whitePieces : pos.blackPieces; }
    static Bitboard& byType(int type) {
        static Bitboard* const sets[7] = {
            &kingSetSink,
            C == White ? &pos.whitePawns : &pos.blackPawns,
            C == White ? &pos.whiteKnights : &pos.blackKnights,
            C == White ? &pos.whiteBishops : &pos.blackBishops,
            C == White ? &pos.whiteRooks : &pos.blackRooks,
            C == White ? &pos.whiteQueens : &pos.blackQueens,
            &kingSetSink,
        };
        return *sets[type];
    }
    static int& material() { return C == White ? whiteMaterial : blackMaterial; }
    static int& pawnCount() { return C == White ? whitePawnCount : blackPawnCount; }
    static int& weight() { return C == White ? whitePieceWeight : blackPieceWeight; }
    static int8_t& kingSquare() { return C == White ? pos.whiteKingSquare : pos.blackKingSquare; }
    // The castling byte's place in a ply state read as one word, and the mask that ANDs it
    // with keep and leaves the rest of the word alone.
    static constexpr int CastlingShift =
        8 * (C == White ? offsetof(PlyState, whiteCastling) : offsetof(PlyState, blackCastling));
    static uint64_t keepCastling(uint8_t keep) { return ~(uint64_t(uint8_t(~keep)) << CastlingShift); }
    static HashKey key(int type, int s) { return pieceSquareKeys[C][type][s]; }
    static uint32_t pawnKey(int s) { return C == White ? pawnKeysWhite[s] : pawnKeysBlack[s]; }
    static int8_t code(int type) { return int8_t(Sign * type); }
};

// Whole copies of the Position in 64-byte blocks, never in overlapping pieces: a block read
// back that overlaps two earlier writes cannot be forwarded from them and waits for the cache,
// which made the copy the slowest part of make.
inline void copyPosition(Position& to, const Position& from) {
    static_assert(sizeof(Position) % 64 == 0);
    struct Block {
        uint64_t w[8];
    };
    for (size_t i = 0; i < sizeof(Position); i += 64) {
        Block b;
        std::memcpy(&b, reinterpret_cast<const char*>(&from) + i, 64);
        std::memcpy(reinterpret_cast<char*>(&to) + i, &b, 64);
    }
}

// Material, pawn count and piece weight of colour C as a piece of the given type (not a
// king) is added (sign +1) or taken (sign -1).
template <int C>
inline void changeCounters(int type, int sign) {
    using O = Own<C>;
    O::material() += sign * PieceValue[type];
    O::pawnCount() += sign * (type == Pawn);
    O::weight() += sign * PieceWeight[type];
}

// A piece of colour C and the given type (not a king) appears on or leaves square s: its sets
// and counters, not the board, the colour set or the keys.
template <int C>
inline void togglePiece(int type, int s, int sign) {
    using O = Own<C>;
    const Bitboard b = bitOf(s);
    O::byType(type) ^= b;
    pos.bishopsQueens ^= b & DiagonalSlider[type];
    pos.rooksQueens ^= b & StraightSlider[type];
    changeCounters<C>(type, sign);
}

// The rook of a castling move, from its corner to beside the king (the board squares are set
// by the caller).
template <int C>
inline void moveCastlingRook(int from, int to) {
    using O = Own<C>;
    const Bitboard b = bitOf(from) | bitOf(to);
    O::pieces() ^= b;
    O::byType(Rook) ^= b;
    pos.rooksQueens ^= b;
}

// Only castling moves a king two files.
inline bool isCastling(int from, int to) { return to - from == 2 || from - to == 2; }

// Keeps the Position of the node at ply for unmake to put back. Every move of a node starts
// from the same Position and unmake restores it exactly, so a loop over the node's moves keeps
// it once and makes each move with makeKept.
inline void keep(int ply) { copyPosition(positionBeforeMove[ply], pos); }

// Where the key of a move made past the end of the key list goes: the search keeps it to itself.
inline HashKey keyBeyondTheList;

// What every move of one node starts from besides its Position: the next ply's state as a move
// that changes no castling right leaves it (no en-passant square), the length of the key list
// and the slot the move's key goes to. A loop that holds it makes and takes back its moves
// without working these out again.
struct NodeStart {
    int ply;
    int historyPly;
    uint64_t nextState;
    HashKey* keySlot;
};
inline NodeStart nodeStart(int ply) {
    uint64_t state;
    std::memcpy(&state, &plyState[ply], sizeof state);
    const int next = historyPly + 1;
    HashKey* slot = unsigned(next) < unsigned(MaxGamePlies) ? &keyHistory[next] : &keyBeyondTheList;
    return {ply, historyPly, (state & ~uint64_t(0xFF)) | NoSquare, slot};
}
// keep, returning the node's start for the loop to hold.
inline NodeStart keepNode(int ply) {
    keep(ply);
    return nodeStart(ply);
}

// A move from the Position kept for ply, which must still be the current one. Forced inline:
// the compiler finds it too long to inline by itself, yet the callers that matter run it in
// their innermost loop. The moving piece's type picks the sets it touches, so that a knight's
// step does only a knight's updates.
template <int C>
[[gnu::always_inline]] inline void makeKept(const NodeStart& node, Move m) {
    using O = Own<C>;
    using E = Own<C ^ 1>;
    const int from = moveFrom(m), to = moveTo(m), piece = movePiece(m);
    const int captured = moveCaptured(m);

    // The next ply's state is built in one word and stored once at the end: the en-passant
    // square in its low byte (none unless a pawn moves two squares), the castling bytes above.
    uint64_t next = node.nextState;

    const Bitboard fromTo = bitOf(from) | bitOf(to);
    O::pieces() ^= fromTo;
    HashKey hash = pos.hashKey ^ O::key(piece, from) ^ O::key(piece, to);

    if (captured) {
        E::pieces() &= ~bitOf(to);
        int at = to;
        if (captured == Pawn && pos.board[to] == 0) {
            at = to - O::PushStep;
            E::pieces() ^= bitOf(at);
            pos.board[at] = 0;
        }
        // A king is never taken in legal play; such a move only follows an illegal one.
        if (captured != King) {
            togglePiece<C ^ 1>(captured, at, -1);
            hash ^= E::key(captured, at);
            pos.pawnKey ^= pawnSquareKeys[C ^ 1][captured][at];
            next &= E::keepCastling(E::Keep.taken[captured][to]);
        }
    }

    int8_t arriving = O::code(piece);
    switch (piece) {
        case Pawn:
            O::byType(Pawn) ^= fromTo;
            pos.pawnKey ^= O::pawnKey(from) ^ O::pawnKey(to);
            if (to - from == 2 * O::PushStep) next ^= uint64_t(NoSquare ^ ((from + to) >> 1));
            if (const int promotion = movePromotion(m)) {
                togglePiece<C>(Pawn, to, -1);
                hash ^= O::key(Pawn, to) ^ O::key(promotion, to);
                pos.pawnKey ^= O::pawnKey(to);
                togglePiece<C>(promotion, to, 1);
                arriving = O::code(promotion);
            }
            break;
        case Knight:
            O::byType(Knight) ^= fromTo;
            break;
        case Bishop:
            O::byType(Bishop) ^= fromTo;
            pos.bishopsQueens ^= fromTo;
            break;
        case Rook:
            O::byType(Rook) ^= fromTo;
            pos.rooksQueens ^= fromTo;
            next &= O::keepCastling(O::Keep.moving[Rook][from]);
            break;
        case Queen:
            O::byType(Queen) ^= fromTo;
            pos.bishopsQueens ^= fromTo;
            pos.rooksQueens ^= fromTo;
            break;
        default:
            O::kingSquare() = int8_t(to);
            next &= O::keepCastling(0);
            if (isCastling(from, to)) {
                const int rookFrom = to > from ? O::CornerH : O::CornerA;
                const int rookTo = (from + to) / 2;
                moveCastlingRook<C>(rookFrom, rookTo);
                pos.board[rookFrom] = 0;
                pos.board[rookTo] = O::code(Rook);
                hash ^= O::key(Rook, rookFrom) ^ O::key(Rook, rookTo);
                next |= uint64_t(Castled) << O::CastlingShift;
            }
    }
    pos.hashKey = hash;

    // Byte stores may alias any field, so the board is written after the sets.
    pos.board[from] = 0;
    pos.board[to] = arriving;

    std::memcpy(&plyState[node.ply + 1], &next, sizeof next);
    historyPly = node.historyPly + 1;
    *node.keySlot = hash;
    assert(captured == King || positionInconsistency() == nullptr);
}

template <int C>
[[gnu::always_inline]] inline void makeKept(int ply, Move m) {
    makeKept<C>(nodeStart(ply), m);
}

template <int C>
[[gnu::always_inline]] inline void make(int ply, Move m) {
    keep(ply);
    makeKept<C>(ply, m);
}

template <int C>
[[gnu::always_inline]] inline void unmake(const NodeStart& node, Move m) {
    copyPosition(pos, positionBeforeMove[node.ply]);
    historyPly = node.historyPly;
    if (m & MoveCaptureOrPromotion) {
        const int captured = moveCaptured(m), promotion = movePromotion(m);
        if (captured && captured != King) changeCounters<C ^ 1>(captured, 1);
        if (promotion) {
            changeCounters<C>(promotion, -1);
            changeCounters<C>(Pawn, 1);
        }
    }
    assert(positionInconsistency() == nullptr);
}

// The same for a caller that holds only the ply: the key list is one longer than before the move.
template <int C>
[[gnu::always_inline]] inline void unmake(int ply, Move m) {
    unmake<C>(NodeStart{ply, historyPly - 1, 0, nullptr}, m);
}

}  // namespace moveupdate

// The null move: the same placement with the other side to move and no en-passant square. The
// key list's slot of the passed turn holds the placement, so deeper repetition scans never read
// a key left over from another line.
inline void passTurn(int ply) {
    plyState[ply + 1] = plyState[ply];
    plyState[ply + 1].epSquare = NoSquare;
    ++historyPly;
    if (historyPly < MaxGamePlies) keyHistory[historyPly] = pos.hashKey;
}
// The pass changed nothing of the placement, and every move searched after it was taken back.
inline void takeBackPass() {
    assert(historyPly >= MaxGamePlies || keyHistory[historyPly] == pos.hashKey);
    --historyPly;
}
