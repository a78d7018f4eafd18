// Pseudo-legal move generation. Both colours share one body, instantiated per colour, so the
// colour tests fold away at compile time: white walks its sets from the highest square down,
// black from the lowest square up.
#include "position/movegen.h"

#include <cassert>

#include "position/attacks.h"
#include "position/makemove.h"
#include "position/tables.h"

namespace {

template <int C>
struct Side {
    static constexpr int Them = C ^ 1;
    static constexpr int BackRank = C == White ? 0 : 7;
    static constexpr int HomeSquare = BackRank * 8 + 4;  // e1 / e8
    static constexpr Bitboard SecondRank = C == White ? 0x00FF000000000000ull : 0x000000000000FF00ull;
    static constexpr Bitboard LastRank = C == White ? 0x00000000000000FFull : 0xFF00000000000000ull;

    static Bitboard own() { return C == White ? pos.whitePieces : pos.blackPieces; }
    static Bitboard enemy() { return C == White ? pos.blackPieces : pos.whitePieces; }
    static Bitboard pawns() { return C == White ? pos.whitePawns : pos.blackPawns; }
    static Bitboard enemyPawns() { return C == White ? pos.blackPawns : pos.whitePawns; }
    static Bitboard knights() { return C == White ? pos.whiteKnights : pos.blackKnights; }
    static Bitboard bishops() { return C == White ? pos.whiteBishops : pos.blackBishops; }
    static Bitboard rooks() { return C == White ? pos.whiteRooks : pos.blackRooks; }
    static Bitboard queens() { return C == White ? pos.whiteQueens : pos.blackQueens; }
    static int kingSquare() { return C == White ? pos.whiteKingSquare : pos.blackKingSquare; }
    static int castling(int ply) {
        return int8_t(C == White ? plyState[ply].whiteCastling : plyState[ply].blackCastling);
    }

    // One square toward the enemy's back rank (a shift of 8 bits in our bit order).
    static Bitboard forward(Bitboard b) { return C == White ? b >> 8 : b << 8; }
    // Capture toward the a-file (white +7, black -9) and toward the h-file (white +9, black -7).
    static Bitboard towardA(Bitboard b) { return C == White ? (b & notFileA) >> 7 : (b & notFileA) << 9; }
    static Bitboard towardH(Bitboard b) { return C == White ? (b & notFileH) >> 9 : (b & notFileH) << 7; }
    static constexpr int PushStep = C == White ? 8 : -8;
    static constexpr int TowardAStep = C == White ? 7 : -9;
    static constexpr int TowardHStep = C == White ? 9 : -7;

    // Next square in this side's visiting order, removed from the set.
    static int pop(Bitboard& b) {
        if constexpr (C == White) {
            int s = 63 - __builtin_ctzll(b);
            b &= b - 1;
            return s;
        } else {
            int s = __builtin_clzll(b);
            b ^= bitOf(s);
            return s;
        }
    }
};

// The piece type on s, whatever its colour; 0 when empty.
inline int typeOn(int s) {
    int code = pos.board[s];
    return code < 0 ? -code : code;
}

template <int C, int Piece, bool Captures>
inline Move* pieceMoves(Bitboard pieces, Bitboard targets, Move* out) {
    using S = Side<C>;
    while (pieces) {
        int from = S::pop(pieces);
        Bitboard attacks;
        if constexpr (Piece == Knight)
            attacks = knightAttacks[from];
        else if constexpr (Piece == Bishop)
            attacks = bishopAttacksFrom(from);
        else if constexpr (Piece == Rook)
            attacks = rookAttacksFrom(from);
        else if constexpr (Piece == Queen)
            attacks = queenAttacksFrom(from);
        else
            attacks = kingAttacks[from];
        attacks &= targets;
        const Move base = Move(from) | Move(Piece) << 12;
        while (attacks) {
            int to = S::pop(attacks);
            Move m = base | Move(to) << 6;
            if constexpr (Captures) m |= Move(typeOn(to)) << 15;
            *out++ = m;
        }
    }
    return out;
}

// Knights, bishops, rooks, queens, then the king, onto the squares of 'targets'.
template <int C, bool Captures>
inline Move* pieceMovesOnto(Bitboard targets, Move* out) {
    using S = Side<C>;
    out = pieceMoves<C, Knight, Captures>(S::knights(), targets, out);
    out = pieceMoves<C, Bishop, Captures>(S::bishops(), targets, out);
    out = pieceMoves<C, Rook, Captures>(S::rooks(), targets, out);
    out = pieceMoves<C, Queen, Captures>(S::queens(), targets, out);
    return pieceMoves<C, King, Captures>(squareMask[S::kingSquare()], targets, out);
}

// Pawn moves onto the squares of 'targets', each coming from to - step, in this side's square
// order; 'emit' writes what one destination gives (a push, a capture, three under-promotions).
template <int C, typename Emit>
inline Move* pawnMoves(Bitboard targets, int step, Move* out, Emit emit) {
    while (targets) {
        const int to = Side<C>::pop(targets);
        out = emit(out, to, Move(to - step) | Move(to) << 6 | Move(Pawn) << 12);
    }
    return out;
}

template <int C>
inline Move* pawnPushes(Bitboard targets, int step, Move* out, Move extra = 0) {
    return pawnMoves<C>(targets, step, out, [extra](Move* o, int, Move m) {
        *o++ = m | extra;
        return o;
    });
}

// A capture on the en-passant square takes a pawn; one onto the last rank promotes to a queen.
template <int C>
inline Move* pawnCaptures(Bitboard targets, int step, int ep, Move* out) {
    return pawnMoves<C>(targets, step, out, [ep](Move* o, int to, Move m) {
        const int captured = to == ep && pos.board[to] == 0 ? int(Pawn) : typeOn(to);
        m |= Move(captured) << 15;
        if (Side<C>::LastRank & bitOf(to)) m |= Move(Queen) << 18;
        *o++ = m;
        return o;
    });
}

template <int C>
inline Move* underPromotions(Bitboard targets, int step, Move* out, bool captures) {
    return pawnMoves<C>(targets, step, out, [captures](Move* o, int to, Move m) {
        if (captures) m |= Move(typeOn(to)) << 15;
        *o++ = m | Move(Rook) << 18;
        *o++ = m | Move(Bishop) << 18;
        *o++ = m | Move(Knight) << 18;
        return o;
    });
}

// Captures of the men in victims (enemy men), en passant when asked; promotions, by a push or
// a capture of any man, whatever the victims.
template <int C>
Move* captures(int ply, Move* out, Bitboard victims, bool enPassant) {
    using S = Side<C>;
    const Bitboard enemy = S::enemy();
    const Bitboard empty = ~(pos.whitePieces | pos.blackPieces);
    out = pieceMovesOnto<C, true>(victims, out);

    const Bitboard pawns = S::pawns();
    out = pawnPushes<C>(S::forward(pawns) & empty & S::LastRank, S::PushStep, out, Move(Queen) << 18);
    // squareMask[64] is empty, so "no en-passant square" adds no target. The square must be
    // empty with an enemy pawn just past it, so a stray square from a position line cannot
    // turn into a capture that removes something else.
    const int ep = plyState[ply].epSquare;
    const Bitboard epTarget =
        enPassant ? squareMask[ep < 64 ? ep : 64] & empty & S::forward(S::enemyPawns()) : Bitboard(0);
    const Bitboard targets = victims | (enemy & S::LastRank) | epTarget;
    out = pawnCaptures<C>(S::towardA(pawns) & targets, S::TowardAStep, ep, out);
    out = pawnCaptures<C>(S::towardH(pawns) & targets, S::TowardHStep, ep, out);
    return out;
}

template <int C>
Move* quiets(int ply, Move* out) {
    using S = Side<C>;
    const Bitboard occupied = pos.whitePieces | pos.blackPieces;
    const Bitboard empty = ~occupied;

    // The castling bits stand for king and rook on their squares; only emptiness and the
    // attacked squares the king stands on, crosses or reaches are checked.
    const int rights = S::castling(ply);
    if (rights > 0) {
        constexpr int e = S::HomeSquare;
        if ((rights & CastleKingSide) && !(occupied & (bitOf(e + 1) | bitOf(e + 2))) &&
            !isAttackedBy<S::Them>(e) && !isAttackedBy<S::Them>(e + 1) && !isAttackedBy<S::Them>(e + 2))
            *out++ = makeMoveWord(e, e + 2, King);
        if ((rights & CastleQueenSide) && !(occupied & (bitOf(e - 1) | bitOf(e - 2) | bitOf(e - 3))) &&
            !isAttackedBy<S::Them>(e - 2) && !isAttackedBy<S::Them>(e - 1) && !isAttackedBy<S::Them>(e))
            *out++ = makeMoveWord(e, e - 2, King);
    }

    out = pieceMovesOnto<C, false>(empty, out);

    const Bitboard pawns = S::pawns();
    const Bitboard singles = S::forward(pawns) & empty;
    out = pawnPushes<C>(S::forward(S::forward(pawns & S::SecondRank) & empty) & empty, 2 * S::PushStep, out);
    out = underPromotions<C>(singles & S::LastRank, S::PushStep, out, false);
    out = pawnPushes<C>(singles & ~S::LastRank, S::PushStep, out);
    const Bitboard enemyOnLastRank = S::enemy() & S::LastRank;
    out = underPromotions<C>(S::towardA(pawns) & enemyOnLastRank, S::TowardAStep, out, true);
    out = underPromotions<C>(S::towardH(pawns) & enemyOnLastRank, S::TowardHStep, out, true);
    return out;
}

}  // namespace

Move* generateCaptures(int ply, int side, Move* out) {
    assert(moveListFits(out));
    return side == White ? captures<White>(ply, out, pos.blackPieces, true)
                         : captures<Black>(ply, out, pos.whitePieces, true);
}

Move* generateCapturesOf(int ply, int side, Move* out, Bitboard victims, bool enPassant) {
    assert(moveListFits(out));
    return side == White ? captures<White>(ply, out, victims, enPassant)
                         : captures<Black>(ply, out, victims, enPassant);
}

Move* generateQuiets(int ply, int side, Move* out) {
    assert(moveListFits(out));
    return side == White ? quiets<White>(ply, out) : quiets<Black>(ply, out);
}

void generateMoves(int side, int ply) {
    Move* out = moveListStart[ply];
    assert(moveListFits(out));
    if (side == White) {
        out = captures<White>(ply, out, pos.blackPieces, true);
        out = quiets<White>(ply, out);
    } else {
        out = captures<Black>(ply, out, pos.whitePieces, true);
        out = quiets<Black>(ply, out);
    }
    moveListStart[ply + 1] = out;
}

int generateLegalMoves(int side, int ply) {
    generateMoves(side, ply);
    Move* list = moveListStart[ply];
    int legal = 0;
    for (Move* m = list; m < moveListStart[ply + 1]; ++m) {
        makeMove(side, ply, *m);
        if (!isAttacked(kingSquareOf(side), side ^ 1)) list[legal++] = *m;
        unmakeMove(side, ply, *m);
    }
    moveListStart[ply + 1] = list + legal;
    return legal;
}
