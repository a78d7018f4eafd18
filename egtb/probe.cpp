#include "egtb/probe.h"

#include "egtb/indexing.h"
#include "egtb/material_tree.h"
#include "egtb/registry.h"
#include "position/board.h"
#include "position/tables.h"

namespace {

// The 16-bit value of a position the table cannot tell (a stored 127, or a read that failed).
constexpr int NoInformation = 32767;

// Entries of kppkp with Black to move that the public table gets wrong; they are answered
// without reading the file.
constexpr uint32_t MendedKppkpIndices[] = {56802428, 56811076, 56849992, 56858640,
                                           59592489, 67775659, 71071628};
// Scored -29746 by tableValueScore: a loss, far from mate.
constexpr int MendedKppkpValue = -32639;

// Square list and counts of one colour from its bitboards (at most four men of a type are
// listed; more find no table anyway).
void fillSquares(int king, const Bitboard* men, int* squares, int* counts) {
    for (int i = 0; i < SquareListSize; ++i) squares[i] = 0;
    squares[0] = king;
    for (int type = 1; type <= 5; ++type) {
        int n = 0;
        for (Bitboard bb = men[type - 1]; bb; ++n) {
            const int s = firstSquare(bb);  // lowest square first
            bb &= ~bitOf(s);
            if (n < 4) squares[4 * type + n] = s;
        }
        counts[type - 1] = n;
    }
}

}  // namespace

int convertStoredByte(int stored) {
    if (stored == 0) return 0;
    if (stored == 127) return NoInformation;
    // -128 and -127 stand for the win and the loss whose b would be 0 (0 itself is the draw).
    if (stored == -127) return -32640;
    if (stored == -128) return 32640;
    return stored > 0 ? stored + 32640 : stored - 32640;
}

int convertTableValue(int id, int side, uint32_t index) {
    // Side 1: Black to move.
    static const int kppkp = tableIdOfName("kppkp");
    if (id == kppkp && side == 1)
        for (uint32_t mended : MendedKppkpIndices)
            if (index == mended) return MendedKppkpValue;
    return convertStoredByte(readTableValue(id, side, index));
}

int probeTable(const int counts[10], const int* whiteSquares, const int* blackSquares, int side, int epSquare,
               int& scoreOut) {
    const int found = lookUpMaterial(counts);
    if (found == 0) return 0;
    // A material found with colours exchanged: Black's men play the table's first side, and
    // the table of the other side to move answers.
    const bool swapped = found < 0;
    const int id = swapped ? -found : found;
    const int tableSide = swapped ? side ^ 1 : side;
    if (!tableRegistered(id, tableSide)) return 0;
    const int* first = swapped ? blackSquares : whiteSquares;
    const int* second = swapped ? whiteSquares : blackSquares;
    const uint32_t index =
        indexFunction[id][tableSide](first, second, epSquare == 0 ? NoEpSquare : epSquare, swapped);
    // An index past the stored part stands for no legal position (the table ends at the last one).
    if (int64_t(index) >= tablePositions(id, tableSide)) return 0;
    return tableValueScore(convertTableValue(id, tableSide, index), scoreOut) ? 1 : 0;
}

bool tableValueScore(int v, int& scoreOut) {
    if (v == NoInformation) return false;
    // A win in n moves scores MateScore - (2n - 1) plies; a loss in n moves -(MateScore - 2n).
    scoreOut = v == 0 ? 0 : v > 0 ? 2 * v - 35533 : 2 * v + 35532;
    return true;
}

void positionMaterial(int counts[10], int* whiteSquares, int* blackSquares) {
    const Bitboard white[5] = {pos.whitePawns, pos.whiteKnights, pos.whiteBishops, pos.whiteRooks,
                               pos.whiteQueens};
    const Bitboard black[5] = {pos.blackPawns, pos.blackKnights, pos.blackBishops, pos.blackRooks,
                               pos.blackQueens};
    fillSquares(pos.whiteKingSquare, white, whiteSquares, counts);
    fillSquares(pos.blackKingSquare, black, blackSquares, counts + 5);
}

int probeTablebase(int& scoreOut, int side) {
    int counts[10];
    int whiteSquares[SquareListSize], blackSquares[SquareListSize];
    positionMaterial(counts, whiteSquares, blackSquares);
    return probeTable(counts, whiteSquares, blackSquares, side, 0, scoreOut);
}
