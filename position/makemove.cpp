// makeMove / unmakeMove: every derived field of the Position is updated by XOR from the move
// word, so nothing is recomputed; unmake needs only the two saved keys and an en-passant flag.
#include "position/makemove.h"

#include "position/board.h"
#include "position/signatures.h"
#include "position/tables.h"

namespace {

// Whether the pawn capture made at a ply took en passant; unmake cannot tell it from the
// board alone when a position line put a pawn on the en-passant square.
bool enPassantTaken[MaxPly];

template <int C>
struct Own {
    static constexpr int Sign = C == White ? 1 : -1;
    static constexpr int Home = C == White ? E1 : E8;
    static constexpr int CornerA = C == White ? A1 : A8;
    static constexpr int CornerH = C == White ? H1 : H8;
    static constexpr int PushStep = C == White ? 8 : -8;

    static Bitboard& pieces() { return C == White ? pos.whitePieces : pos.blackPieces; }
    static Bitboard& byType(int type) {
        switch (type) {
        case Pawn: return C == White ? pos.whitePawns : pos.blackPawns;
        case Knight: return C == White ? pos.whiteKnights : pos.blackKnights;
        case Bishop: return C == White ? pos.whiteBishops : pos.blackBishops;
        case Rook: return C == White ? pos.whiteRooks : pos.blackRooks;
        default: return C == White ? pos.whiteQueens : pos.blackQueens;
        }
    }
    static int& material() { return C == White ? whiteMaterial : blackMaterial; }
    static int& pawnCount() { return C == White ? whitePawnCount : blackPawnCount; }
    static int& weight() { return C == White ? whitePieceWeight : blackPieceWeight; }
    static int8_t& kingSquare() { return C == White ? pos.whiteKingSquare : pos.blackKingSquare; }
    static uint8_t& castling(int ply) { return C == White ? plyState[ply].whiteCastling : plyState[ply].blackCastling; }
    static HashKey key(int type, int s) { return pieceSquareKeys[C][type][s]; }
    static uint32_t pawnKey(int s) { return C == White ? pawnKeysWhite[s] : pawnKeysBlack[s]; }
};

inline void toggleRotated(int s) {
    pos.occupiedRot90 ^= rot90Mask[s];
    pos.occupiedDiagA8H1 ^= diagA8H1Mask[s];
    pos.occupiedDiagA1H8 ^= diagA1H8Mask[s];
}

// Rook and queen membership in the shared slider sets.
inline void toggleSliderSets(int type, Bitboard b) {
    if (type == Bishop || type == Queen) pos.bishopsQueens ^= b;
    if (type == Rook || type == Queen) pos.rooksQueens ^= b;
}

// The rook of a castling move, from its corner to beside the king; its own inverse.
template <int C>
inline void moveCastlingRook(int from, int to) {
    using O = Own<C>;
    const Bitboard b = bitOf(from) | bitOf(to);
    toggleRotated(from);
    toggleRotated(to);
    O::pieces() ^= b;
    O::byType(Rook) ^= b;
    pos.rooksQueens ^= b;
}

// A piece of colour C of the given (non-king) type leaves or returns to s: every set and
// counter but the board, the colour set and the keys.
template <int C>
inline void toggleCapturedPiece(int type, int s, int sign) {
    using O = Own<C>;
    O::byType(type) ^= bitOf(s);
    toggleSliderSets(type, bitOf(s));
    O::material() -= sign * PieceValue[type];
    if (type == Pawn) O::pawnCount() -= sign;
    else O::weight() -= sign * PieceWeight[type];
}

template <int C>
void make(int ply, Move m) {
    using O = Own<C>;
    using E = Own<C ^ 1>;
    const int from = moveFrom(m), to = moveTo(m), piece = movePiece(m);
    const int captured = moveCaptured(m), promotion = movePromotion(m);

    plyState[ply + 1] = plyState[ply];
    savedHashKey[ply] = pos.hashKey;
    savedPawnKey[ply] = pos.pawnKey;
    int enPassantSquare = NoSquare;

    // 'to' is set, not toggled: after a capture it is occupied either way.
    pos.occupiedRot90 = (pos.occupiedRot90 & rot90ClearMask[from]) | rot90Mask[to];
    pos.occupiedDiagA8H1 = (pos.occupiedDiagA8H1 & diagA8H1ClearMask[from]) | diagA8H1Mask[to];
    pos.occupiedDiagA1H8 = (pos.occupiedDiagA1H8 & diagA1H8ClearMask[from]) | diagA1H8Mask[to];
    pos.board[from] = 0;
    const Bitboard fromTo = bitOf(from) | bitOf(to);
    O::pieces() ^= fromTo;

    if (captured) {
        E::pieces() &= ~bitOf(to);
        if (captured != King) {
            int at = to;
            if (captured == Pawn) {
                enPassantTaken[ply] = pos.board[to] == 0;
                if (enPassantTaken[ply]) {
                    at = to - O::PushStep;
                    E::pieces() ^= bitOf(at);
                    toggleRotated(at);
                    pos.board[at] = 0;
                }
                pos.pawnKey ^= E::pawnKey(at);
            } else if (captured == Rook) {
                if (to == E::CornerA) E::castling(ply + 1) &= CastleKingSide | Castled;
                else if (to == E::CornerH) E::castling(ply + 1) &= CastleQueenSide | Castled;
            }
            toggleCapturedPiece<C ^ 1>(captured, at, 1);
            pos.hashKey ^= E::key(captured, at);
        }
    }

    pos.hashKey ^= O::key(piece, from) ^ O::key(piece, to);
    switch (piece) {
    case Pawn:
        O::byType(Pawn) ^= fromTo;
        pos.board[to] = O::Sign * Pawn;
        pos.pawnKey ^= O::pawnKey(from) ^ O::pawnKey(to);
        if (to - from == 2 * O::PushStep) enPassantSquare = (from + to) / 2;
        if (promotion) {
            toggleCapturedPiece<C>(Pawn, to, 1);
            pos.hashKey ^= O::key(Pawn, to);
            pos.pawnKey ^= O::pawnKey(to);
            toggleCapturedPiece<C>(promotion, to, -1);
            pos.board[to] = int8_t(O::Sign * promotion);
            pos.hashKey ^= O::key(promotion, to);
        }
        break;
    case Rook:
        O::byType(Rook) ^= fromTo;
        pos.rooksQueens ^= fromTo;
        pos.board[to] = O::Sign * Rook;
        if (from == O::CornerA) O::castling(ply + 1) &= CastleKingSide | Castled;
        else if (from == O::CornerH) O::castling(ply + 1) &= CastleQueenSide | Castled;
        break;
    case King:
        O::kingSquare() = int8_t(to);
        pos.board[to] = O::Sign * King;
        if (from == O::Home && (to == O::Home + 2 || to == O::Home - 2)) {
            const int rookFrom = to > from ? O::CornerH : O::CornerA;
            const int rookTo = (from + to) / 2;
            moveCastlingRook<C>(rookFrom, rookTo);
            pos.board[rookFrom] = 0;
            pos.board[rookTo] = O::Sign * Rook;
            pos.hashKey ^= O::key(Rook, rookFrom) ^ O::key(Rook, rookTo);
            O::castling(ply + 1) = Castled;
        } else {
            O::castling(ply + 1) = 0;
        }
        break;
    default:  // knight, bishop, queen
        O::byType(piece) ^= fromTo;
        toggleSliderSets(piece, fromTo);
        pos.board[to] = int8_t(O::Sign * piece);
        break;
    }

    plyState[ply + 1].epSquare = uint8_t(enPassantSquare);
    ++historyPly;
    // The key list has MaxGamePlies slots; a search past them keeps its keys to itself.
    if (unsigned(historyPly) < unsigned(MaxGamePlies)) game.keys[historyPly] = pos.hashKey;
}

template <int C>
void unmake(int ply, Move m) {
    using O = Own<C>;
    using E = Own<C ^ 1>;
    const int from = moveFrom(m), to = moveTo(m), piece = movePiece(m);
    const int captured = moveCaptured(m), promotion = movePromotion(m);

    pos.hashKey = savedHashKey[ply];
    pos.pawnKey = savedPawnKey[ply];
    --historyPly;

    // 'to' stays occupied when a piece is put back on it.
    toggleRotated(from);
    const Bitboard fromTo = bitOf(from) | bitOf(to);
    O::pieces() ^= fromTo;

    switch (piece) {
    case Pawn:
        if (promotion) {
            toggleCapturedPiece<C>(promotion, to, 1);
            toggleCapturedPiece<C>(Pawn, to, -1);
        }
        O::byType(Pawn) ^= fromTo;
        break;
    case Rook:
        O::byType(Rook) ^= fromTo;
        pos.rooksQueens ^= fromTo;
        break;
    case King:
        O::kingSquare() = int8_t(from);
        if (from == O::Home && (to == O::Home + 2 || to == O::Home - 2)) {
            const int rookFrom = to > from ? O::CornerH : O::CornerA;
            const int rookTo = (from + to) / 2;
            moveCastlingRook<C>(rookFrom, rookTo);
            pos.board[rookFrom] = O::Sign * Rook;
            pos.board[rookTo] = 0;
        }
        break;
    default:
        O::byType(piece) ^= fromTo;
        toggleSliderSets(piece, fromTo);
        break;
    }
    pos.board[from] = int8_t(O::Sign * piece);

    if (captured) {
        int at = to;
        if (captured == Pawn && enPassantTaken[ply]) {
            at = to - O::PushStep;
            toggleRotated(at);
            toggleRotated(to);
            pos.board[to] = 0;
        }
        E::pieces() |= bitOf(at);
        pos.board[at] = int8_t(-O::Sign * captured);
        if (captured != King) toggleCapturedPiece<C ^ 1>(captured, at, -1);
    } else {
        toggleRotated(to);
        pos.board[to] = 0;
    }
}

}  // namespace

void makeMove(int side, int ply, Move m) {
    if (side == White) make<White>(ply, m);
    else make<Black>(ply, m);
}

void unmakeMove(int side, int ply, Move m) {
    if (side == White) unmake<White>(ply, m);
    else unmake<Black>(ply, m);
}
