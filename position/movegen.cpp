// Move generation, pseudo-legal and legal. Both colours share one body, instantiated per colour,
// so the colour tests fold away at compile time: white walks its sets from the highest square
// down, black from the lowest square up. The legal lists come from the same body with the
// destinations cut by the check and the pins, so they keep the pseudo-legal order.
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

// What decides whether a move of the side to move is legal, worked out once before its moves
// are generated: the squares a man other than the king must land on (every square out of
// check; the checker and the squares between it and the king against one check; none against
// two), and the men pinned to the king, each with the squares of its line it may move to.
struct Legality {
    Bitboard answers;
    Bitboard pinned;
    Bitboard pinLine[64];  // written for the pinned men only
};

// Fills 'legal' for side C. False when the position is outside what the cut lists handle (a
// king off the board, or the side not to move in check): the caller then filters by making
// every move.
template <int C>
bool findLegality(Legality& legal) {
    using S = Side<C>;
    const Position& p = pos;
    const int king = S::kingSquare();
    const int enemyKing = C == White ? p.blackKingSquare : p.whiteKingSquare;
    if (unsigned(king) >= 64 || unsigned(enemyKing) >= 64 || isAttackedBy<C>(enemyKing)) return false;
    const Bitboard occupied = p.whitePieces | p.blackPieces;
    const Bitboard enemy = S::enemy();
    const Bitboard enemyKnights = C == White ? p.blackKnights : p.whiteKnights;
    Bitboard checkers = (knightAttacks[king] & enemyKnights) |
                        ((C == White ? pawnSourceBlack[king] : pawnSourceWhite[king]) & S::enemyPawns());
    Bitboard checkLine = 0;
    legal.pinned = 0;
    Bitboard snipers = ((bishopRays[king] & p.bishopsQueens) | (rookRays[king] & p.rooksQueens)) & enemy;
    for (; snipers; snipers &= snipers - 1) {
        const int sniper = lastSquare(snipers);
        const Bitboard line = between[king][sniper];
        const Bitboard inside = line & occupied;
        if (!inside) {
            checkers |= bitOf(sniper);
            checkLine |= line;
        } else if (!(inside & (inside - 1)) && (inside & S::own())) {
            legal.pinned |= inside;
            legal.pinLine[lastSquare(inside)] = line | bitOf(sniper);
        }
    }
    legal.answers = !checkers ? ~Bitboard(0) : (checkers & (checkers - 1)) ? 0 : checkers | checkLine;
    return true;
}

// The squares of 'steps' (king steps) that leave the king of C unattacked: the sliders see
// through the square it leaves (a man it takes never attacked his own square).
template <int C>
inline Bitboard safeKingSteps(int king, Bitboard steps) {
    const Bitboard occupied = (pos.whitePieces | pos.blackPieces) ^ bitOf(king);
    const Bitboard enemy = Side<C>::enemy();
    for (Bitboard b = steps; b; b &= b - 1) {
        const int to = lastSquare(b);
        if (attackedOn<C ^ 1>(to, occupied, enemy)) steps ^= bitOf(to);
    }
    return steps;
}

// An en-passant capture empties two squares of one rank: whether it leaves the king of C
// attacked is worked out on the board it makes.
template <int C>
inline bool enPassantIsLegal(int from, int to) {
    const int taken = to - Side<C>::PushStep;
    const Bitboard occupied = (pos.whitePieces | pos.blackPieces) ^ bitOf(from) ^ bitOf(to) ^ bitOf(taken);
    return !attackedOn<C ^ 1>(Side<C>::kingSquare(), occupied, Side<C>::enemy() ^ bitOf(taken));
}

template <int C, int Piece, bool Captures, bool Legal>
inline Move* pieceMoves(Bitboard pieces, Bitboard targets, Move* out, const Legality* legal) {
    using S = Side<C>;
    while (pieces) {
        int from = S::pop(pieces);
        // A slider with no target on its lines takes nothing: its attacks are not looked up.
        if constexpr (Captures && Piece == Bishop) {
            if (!(bishopRays[from] & targets)) continue;
        } else if constexpr (Captures && Piece == Rook) {
            if (!(rookRays[from] & targets)) continue;
        } else if constexpr (Captures && Piece == Queen) {
            if (!((bishopRays[from] | rookRays[from]) & targets)) continue;
        }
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
        if constexpr (Legal) {
            if constexpr (Piece == King) {
                attacks = safeKingSteps<C>(from, attacks);
            } else {
                attacks &= legal->answers;
                if (legal->pinned & bitOf(from)) attacks &= legal->pinLine[from];
            }
        }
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
template <int C, bool Captures, bool Legal>
inline Move* pieceMovesOnto(Bitboard targets, Move* out, const Legality* legal) {
    using S = Side<C>;
    // Against a double check only the king moves.
    if (!Legal || legal->answers) {
        out = pieceMoves<C, Knight, Captures, Legal>(S::knights(), targets, out, legal);
        out = pieceMoves<C, Bishop, Captures, Legal>(S::bishops(), targets, out, legal);
        out = pieceMoves<C, Rook, Captures, Legal>(S::rooks(), targets, out, legal);
        out = pieceMoves<C, Queen, Captures, Legal>(S::queens(), targets, out, legal);
    }
    return pieceMoves<C, King, Captures, Legal>(squareMask[S::kingSquare()], targets, out, legal);
}

// The squares one kind of pawn move reaches ('reach' maps a set of pawns to their
// destinations); in a legal list the pinned pawns keep to their lines and every destination
// answers the check.
template <int C, bool Legal, typename Reach>
inline Bitboard pawnTargets(Bitboard pawns, Reach reach, const Legality* legal) {
    if constexpr (!Legal) {
        return reach(pawns);
    } else {
        Bitboard targets = reach(pawns & ~legal->pinned);
        for (Bitboard b = pawns & legal->pinned; b; b &= b - 1) {
            const int s = lastSquare(b);
            targets |= reach(bitOf(s)) & legal->pinLine[s];
        }
        return targets & legal->answers;
    }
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
// A legal list keeps the en passant that leaves the king safe.
template <int C, bool Legal>
inline Move* pawnCaptures(Bitboard targets, int step, int ep, Move* out) {
    return pawnMoves<C>(targets, step, out, [ep, step](Move* o, int to, Move m) {
        const bool enPassant = to == ep && pos.board[to] == 0;
        if (Legal && enPassant && !enPassantIsLegal<C>(to - step, to)) return o;
        m |= Move(enPassant ? int(Pawn) : typeOn(to)) << 15;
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
template <int C, bool Legal>
Move* captures(int ply, Move* out, Bitboard victims, bool enPassant, const Legality* legal = nullptr) {
    using S = Side<C>;
    const Bitboard enemy = S::enemy();
    const Bitboard empty = ~(pos.whitePieces | pos.blackPieces);
    out = pieceMovesOnto<C, true, Legal>(victims, out, legal);

    const Bitboard pawns = S::pawns();
    const auto forward = [](Bitboard b) { return S::forward(b); };
    const auto towardA = [](Bitboard b) { return S::towardA(b); };
    const auto towardH = [](Bitboard b) { return S::towardH(b); };
    out = pawnPushes<C>(pawnTargets<C, Legal>(pawns, forward, legal) & empty & S::LastRank, S::PushStep, out,
                        Move(Queen) << 18);
    // squareMask[64] is empty, so "no en-passant square" adds no target. The square must be
    // empty with an enemy pawn just past it, so a stray square from a position line cannot
    // turn into a capture that removes something else. In a legal list en passant is tested
    // on its own: it may answer a check from the pawn it takes, or uncover one along the rank.
    const int ep = plyState[ply].epSquare;
    const Bitboard epTarget =
        enPassant ? squareMask[ep < 64 ? ep : 64] & empty & S::forward(S::enemyPawns()) : Bitboard(0);
    const Bitboard targets = victims | (enemy & S::LastRank) | (Legal ? 0 : epTarget);
    const Bitboard epTargetA = Legal ? towardA(pawns) & epTarget : 0;
    const Bitboard epTargetH = Legal ? towardH(pawns) & epTarget : 0;
    out = pawnCaptures<C, Legal>((pawnTargets<C, Legal>(pawns, towardA, legal) & targets) | epTargetA,
                                 S::TowardAStep, ep, out);
    out = pawnCaptures<C, Legal>((pawnTargets<C, Legal>(pawns, towardH, legal) & targets) | epTargetH,
                                 S::TowardHStep, ep, out);
    return out;
}

template <int C, bool Legal>
Move* quiets(int ply, Move* out, const Legality* legal = nullptr) {
    using S = Side<C>;
    const Bitboard occupied = pos.whitePieces | pos.blackPieces;
    const Bitboard empty = ~occupied;

    // The castling bits stand for king and rook on their squares; only emptiness and the
    // attacked squares the king stands on, crosses or reaches are checked. That makes the move
    // legal too: the rook lands between the king and every line the king's leaving could open.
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

    out = pieceMovesOnto<C, false, Legal>(empty, out, legal);

    const Bitboard pawns = S::pawns();
    const auto forward = [empty](Bitboard b) { return S::forward(b) & empty; };
    const auto forwardTwice = [empty](Bitboard b) {
        return S::forward(S::forward(b & S::SecondRank) & empty) & empty;
    };
    const auto towardA = [](Bitboard b) { return S::towardA(b); };
    const auto towardH = [](Bitboard b) { return S::towardH(b); };
    const Bitboard singles = pawnTargets<C, Legal>(pawns, forward, legal);
    out = pawnPushes<C>(pawnTargets<C, Legal>(pawns, forwardTwice, legal), 2 * S::PushStep, out);
    out = underPromotions<C>(singles & S::LastRank, S::PushStep, out, false);
    out = pawnPushes<C>(singles & ~S::LastRank, S::PushStep, out);
    const Bitboard enemyOnLastRank = S::enemy() & S::LastRank;
    out = underPromotions<C>(pawnTargets<C, Legal>(pawns, towardA, legal) & enemyOnLastRank, S::TowardAStep,
                             out, true);
    out = underPromotions<C>(pawnTargets<C, Legal>(pawns, towardH, legal) & enemyOnLastRank, S::TowardHStep,
                             out, true);
    return out;
}

// The moves of the list from 'start' to 'end' that leave side's king unattacked, kept in place
// in their order, each made and taken back; returns the new end.
Move* keepMovesMadeLegal(int side, int ply, Move* start, Move* end) {
    Move* kept = start;
    for (Move* m = start; m < end; ++m) {
        makeMove(side, ply, *m);
        if (!isAttacked(kingSquareOf(side), side ^ 1)) *kept++ = *m;
        unmakeMove(side, ply, *m);
    }
    return kept;
}

template <int C>
Move* legalMoves(int ply, Move* out) {
    Legality legal;
    if (!findLegality<C>(legal)) {
        Move* end = quiets<C, false>(ply, captures<C, false>(ply, out, Side<C>::enemy(), true));
        return keepMovesMadeLegal(C, ply, out, end);
    }
    out = captures<C, true>(ply, out, Side<C>::enemy(), true, &legal);
    return quiets<C, true>(ply, out, &legal);
}

}  // namespace

Move* generateCaptures(int ply, int side, Move* out) {
    assert(moveListFits(out));
    return side == White ? captures<White, false>(ply, out, pos.blackPieces, true)
                         : captures<Black, false>(ply, out, pos.whitePieces, true);
}

Move* generateCapturesOf(int ply, int side, Move* out, Bitboard victims, bool enPassant) {
    assert(moveListFits(out));
    return side == White ? captures<White, false>(ply, out, victims, enPassant)
                         : captures<Black, false>(ply, out, victims, enPassant);
}

Move* generateQuiets(int ply, int side, Move* out) {
    assert(moveListFits(out));
    return side == White ? quiets<White, false>(ply, out) : quiets<Black, false>(ply, out);
}

void generateMoves(int side, int ply) {
    Move* out = moveListStart[ply];
    assert(moveListFits(out));
    if (side == White) {
        out = captures<White, false>(ply, out, pos.blackPieces, true);
        out = quiets<White, false>(ply, out);
    } else {
        out = captures<Black, false>(ply, out, pos.whitePieces, true);
        out = quiets<Black, false>(ply, out);
    }
    moveListStart[ply + 1] = out;
}

Move* generateLegal(int ply, int side, Move* out) {
    assert(moveListFits(out));
    return side == White ? legalMoves<White>(ply, out) : legalMoves<Black>(ply, out);
}

int generateLegalMoves(int side, int ply) {
    Move* start = moveListStart[ply];
    Move* end = generateLegal(ply, side, start);
    moveListStart[ply + 1] = end;
    return int(end - start);
}
