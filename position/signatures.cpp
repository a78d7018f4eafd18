// Key tables and the position signatures built from them.
#include "position/signatures.h"

namespace {

// Seed of the additive generator; fixed so that book keys stay valid between runs.
constexpr uint32_t GeneratorSeed[55] = {
    0x5414D5F4, 0xB3935330, 0xD0773E27, 0xAC62A182, 0x5DB20C92, 0xC1E618AC, 0xD003926A, 0x171FA3B3,
    0x9AD12101, 0x762172C1, 0xBC5D9DC3, 0x07B72A70, 0x6E5AC890, 0xF7BE54D1, 0x0D6332FA, 0x56BA8FBE,
    0xEBA585EC, 0x571421C5, 0x96B3C079, 0x12EB9B92, 0xC07C0978, 0x0700C5BD, 0x31A43513, 0x74EBA4AA,
    0x4EC55DB5, 0x2C91C2E9, 0x208771F6, 0x304EE204, 0x1E004673, 0xF3AC22F9, 0xA8561FEB, 0xDED13435,
    0xD03E7513, 0xDAE66BC2, 0x01C20BE1, 0x46638997, 0xFB26CE62, 0x01F87FC3, 0xC0016099, 0x44429270,
    0xB04F4481, 0xF31B8AD7, 0x86DD7A46, 0x03E72091, 0x96A22589, 0x74DCB7D4, 0x12D0FC03, 0x474A16E8,
    0x2FF5717C, 0x54BDED92, 0x783A9487, 0xE767978C, 0x3052D5CD, 0x16ECA191, 0x8EAF6D15,
};

// The additive generator: each draw adds the state word 31 places back to the current one.
struct Generator {
    uint32_t state[55];
    int j = 23, k = 54;

    constexpr Generator() : state{} {
        for (int i = 0; i < 55; i++) state[i] = GeneratorSeed[i];
    }
    constexpr uint32_t next32() {
        uint32_t result = state[k] += state[j];
        if (--j < 0) j = 54;
        if (--k < 0) k = 54;
        return result;
    }
    constexpr HashKey next64() {
        HashKey low = next32();
        HashKey high = next32();
        return high << 32 | low;
    }
};

// The draws in their fixed order; book files hold keys made from them.
constexpr SignatureKeys drawSignatureKeys() {
    SignatureKeys keys{};
    Generator random;
    for (int s = 0; s < 64; s++)
        for (int type = Pawn; type <= King; type++) {
            keys.pieceSquare[White][type][s] = random.next64();
            keys.pieceSquare[Black][type][s] = random.next64();
        }
    for (int i = 0; i < 2; i++) {
        keys.castlingWhite[i] = random.next64();
        keys.castlingBlack[i] = random.next64();
    }
    for (int s = 0; s < 64; s++) keys.enPassant[s] = random.next64();
    keys.side[0] = random.next64();
    keys.side[1] = random.next64();
    for (int s = 0; s < 64; s++) {
        keys.pawnWhite[s] = random.next32();
        keys.pawnBlack[s] = random.next32();
        keys.pawnSquare[White][Pawn][s] = keys.pawnWhite[s];
        keys.pawnSquare[Black][Pawn][s] = keys.pawnBlack[s];
    }
    return keys;
}

// Piece-square key of a board code, 0 for empty squares and codes that are no piece.
inline HashKey codeKey(int code, int s) {
    if (code == 0 || code < -King || code > King) return 0;
    return pieceKey(code, s);
}

// Pawn-structure key of a board code: only pawns have one.
inline uint32_t codePawnKey(int code, int s) {
    return code == Pawn ? pawnKeysWhite[s] : code == -Pawn ? pawnKeysBlack[s] : 0;
}

}  // namespace

constexpr SignatureKeys signatureKeys = drawSignatureKeys();

void computePositionKey() {
    HashKey key = 0;
    uint32_t pawns = 0;
    for (int s = 0; s < 64; s++) {
        int code = pos.board[s];
        key ^= codeKey(code, s);
        pawns ^= codePawnKey(code, s);
    }
    pos.hashKey = key;
    pos.pawnKey = pawns;
}

HashKey computeBookKey(int ply, int side) {
    computePositionKey();
    HashKey key = pos.hashKey;
    const PlyState& state = plyState[ply];
    if (state.whiteCastling & CastleKingSide) key ^= castlingKeysWhite[0];
    if (state.blackCastling & CastleKingSide) key ^= castlingKeysBlack[0];
    if (state.whiteCastling & CastleQueenSide) key ^= castlingKeysWhite[1];
    if (state.blackCastling & CastleQueenSide) key ^= castlingKeysBlack[1];
    key ^= sideKeys[side & 1];

    // The en-passant square counts only when a pawn of the side to move could take there.
    int e = state.epSquare;
    if (e >= 64) return key;
    int pawn = side == White ? Pawn : -Pawn;
    int right = side == White ? e - 7 : e + 9;
    int left = side == White ? e - 9 : e + 7;
    bool capturable = (fileOf(e) != 7 && right >= 0 && right < 64 && pos.board[right] == pawn) ||
                      (fileOf(e) != 0 && left >= 0 && left < 64 && pos.board[left] == pawn);
    if (capturable) key ^= enPassantKeys[e];
    return key;
}

HashKey gameBoardKey(const int32_t board[64]) {
    HashKey key = 0;
    for (int s = 0; s < 64; s++) key ^= codeKey(board[s], s);
    pos.hashKey = key;
    return key;
}
