#include "book/eco_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A pawn of side could take on the en-passant square e (the book key's rule).
bool enPassantUsable(const GameRecord& g, int side, int e) {
    if (e < 0 || e >= 64) return false;
    const int pawn = side == White ? 1 : -1;
    const int right = side == White ? e - 7 : e + 9;
    const int left = side == White ? e - 9 : e + 7;
    if (fileOf(e) != 7 && right >= 0 && right < 64 && g.board[right] == pawn) return true;
    return fileOf(e) != 0 && left >= 0 && left < 64 && g.board[left] == pawn;
}

}  // namespace

// Bytes 0..7 the occupancy (bit s for square s, a1 = bit 0, low byte first); 8..23 one nibble
// per occupied square in square order, low nibble first: the piece type 1..6, plus 8 for Black;
// 24 the flags (1 and 2 castling on the king's wing for White and Black, 4 and 8 on the
// queen's, 16 Black to move); 25 zero; 26..27 the usable en-passant square, low byte first, 0 for none.
void compactPosition(const GameRecord& g, int side, uint8_t out[28]) {
    std::memset(out, 0, 28);
    uint64_t occupancy = 0;
    int n = 0;
    for (int s = 0; s < 64; ++s) {
        const int code = g.board[s];
        if (code == 0) continue;
        occupancy |= uint64_t(1) << s;
        const int type = code > 0 ? code : -code;
        const int nibble = (type & 7) | (code < 0 ? 8 : 0);
        if (n < 32) out[8 + n / 2] |= uint8_t(n % 2 == 0 ? nibble : nibble << 4);
        ++n;
    }
    for (int i = 0; i < 8; ++i) out[i] = uint8_t(occupancy >> (8 * i));
    uint8_t flags = 0;
    if (g.whiteCastling & CastleKingSide) flags |= 1;
    if (g.blackCastling & CastleKingSide) flags |= 2;
    if (g.whiteCastling & CastleQueenSide) flags |= 4;
    if (g.blackCastling & CastleQueenSide) flags |= 8;
    if (side == Black) flags |= 16;
    out[24] = flags;
    const int e = enPassantUsable(g, side, g.epSquare) ? g.epSquare : 0;
    out[26] = uint8_t(e);
    out[27] = uint8_t(e >> 8);
}

// Each record is 32 bytes: the compact position, then its entry number, low byte first.
// Equal positions keep the order of the file.
bool writeEcoTable(EcoRecord* records, int count, std::FILE* out) {
    std::stable_sort(records, records + count, [](const EcoRecord& a, const EcoRecord& b) {
        return std::memcmp(a.position, b.position, sizeof a.position) < 0;
    });
    std::printf("Trie effectué\n");
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        uint8_t bytes[32];
        std::memcpy(bytes, records[i].position, 28);
        for (int b = 0; b < 4; ++b) bytes[28 + b] = uint8_t(records[i].entry >> (8 * b));
        ok = std::fwrite(bytes, 1, sizeof bytes, out) == sizeof bytes;
    }
    return ok;
}
