// Middlegame piece terms, centre and castling, king danger and the king zone.
#include "eval/pieces.h"

#include "eval/evaluate.h"
#include "position/attacks.h"

namespace {

inline Bitboard pawnsOf(int c) { return c == White ? pos.whitePawns : pos.blackPawns; }
inline Bitboard knightsOf(int c) { return c == White ? pos.whiteKnights : pos.blackKnights; }
inline Bitboard rooksOf(int c) { return c == White ? pos.whiteRooks : pos.blackRooks; }
inline FileSet weakFilesOf(int c) { return c == White ? pawnInfo.whiteWeakFiles : pawnInfo.blackWeakFiles; }

// Pawns and bishops around the king, counted as cover: a pawn one step forward diagonally or
// beside the king 1 each, a bishop beside it 1, a pawn in front 2 and a bishop there 1; and if
// a pawn stands in front or diagonally in front, or a bishop in front, 2 more and 1 more for a
// pawn two steps in front. None for a king on the two ranks farthest from home. As masks by
// colour and king square, so that the count is a few population counts.
struct ShelterMasks {
    Bitboard pawns;     // counted once
    Bitboard bishops;   // counted once
    Bitboard front;     // the square in front: a pawn there counts twice
    Bitboard close;     // pawns here, or a bishop in front, bring the 2 more
    Bitboard twoAhead;  // a pawn here then counts 1 more
};

constexpr ShelterMasks shelterMasks(int colour, int k) {
    ShelterMasks m{};
    const int rank = colour == White ? rankOf(k) : 7 - rankOf(k);
    if (rank >= 6) return m;
    const int up = colour == White ? 8 : -8;
    const bool left = fileOf(k) != 0, right = fileOf(k) != 7;
    if (left) {
        m.pawns |= bitOf(k + up - 1) | bitOf(k - 1);
        m.bishops |= bitOf(k - 1);
        m.close |= bitOf(k + up - 1);
    }
    if (right) {
        m.pawns |= bitOf(k + up + 1) | bitOf(k + 1);
        m.bishops |= bitOf(k + 1);
        m.close |= bitOf(k + up + 1);
    }
    m.bishops |= bitOf(k + up);
    m.front = bitOf(k + up);
    m.close |= bitOf(k + up);
    m.twoAhead = bitOf(k + 2 * up);
    return m;
}

struct ShelterTable {
    ShelterMasks bySquare[2][64];
};

constexpr ShelterTable buildShelterTable() {
    ShelterTable t{};
    for (int colour = White; colour <= Black; ++colour)
        for (int k = 0; k < 64; ++k) t.bySquare[colour][k] = shelterMasks(colour, k);
    return t;
}
constexpr ShelterTable Shelter = buildShelterTable();

int shelterCount(int colour, int k) {
    const ShelterMasks& m = Shelter.bySquare[colour][k];
    const Bitboard p = pawnsOf(colour), b = colour == White ? pos.whiteBishops : pos.blackBishops;
    int n = popCount(p & m.pawns) + popCount(b & m.bishops) + 2 * popCount(p & m.front);
    if ((p & m.close) | (b & m.front)) n += 2 + popCount(p & m.twoAhead);
    return n;
}

// Direct attacks of one colour on the two king zones: how many it makes on the enemy king's
// zone, the squares it attacks once or more and twice or more, those its men (every piece but
// the king) attack and those its queens attack. Walking the pieces once costs less than
// asking who attacks each of the sixteen zone squares.
struct ZoneAttacks {
    int onEnemyZone = 0;
    Bitboard attacked = 0, several = 0, byMen = 0, byQueens = 0;

    void add(Bitboard a, Bitboard enemyZone) {
        onEnemyZone += popCount(a & enemyZone);
        several |= attacked & a;
        attacked |= a;
    }
};

template <int C>
ZoneAttacks zoneAttacks(Bitboard zones, Bitboard enemyZone) {
    const Position& p = pos;
    ZoneAttacks z;
    const Bitboard pawns = C == White ? p.whitePawns : p.blackPawns;
    // A white pawn takes towards higher squares, a black one towards lower; a square is one
    // bit lower per square higher. Two pawns may take on the same square, one from each side.
    if (C == White) {
        z.add(((pawns & notFileH) >> 9) & zones, enemyZone);
        z.add(((pawns & notFileA) >> 7) & zones, enemyZone);
    } else {
        z.add(((pawns & notFileH) << 7) & zones, enemyZone);
        z.add(((pawns & notFileA) << 9) & zones, enemyZone);
    }
    for (Bitboard b = C == White ? p.whiteKnights : p.blackKnights; b; b &= b - 1)
        z.add(knightAttacks[lastSquare(b)] & zones, enemyZone);
    const Bitboard own = C == White ? p.whitePieces : p.blackPieces;
    const Bitboard queens = C == White ? p.whiteQueens : p.blackQueens;
    for (Bitboard b = p.bishopsQueens & own & ~queens; b; b &= b - 1) {
        const int s = lastSquare(b);
        if (bishopRays[s] & zones) z.add(bishopAttacksFrom(s) & zones, enemyZone);
    }
    for (Bitboard b = p.rooksQueens & own & ~queens; b; b &= b - 1) {
        const int s = lastSquare(b);
        if (rookRays[s] & zones) z.add(rookAttacksFrom(s) & zones, enemyZone);
    }
    for (Bitboard b = queens; b; b &= b - 1) {
        const int s = lastSquare(b);
        if (!((bishopRays[s] | rookRays[s]) & zones)) continue;
        const Bitboard a = queenAttacksFrom(s) & zones;
        z.byQueens |= a;
        z.add(a, enemyZone);
    }
    // Every man has been added: the king comes last.
    z.byMen = z.attacked;
    z.add(kingAttacks[C == White ? p.whiteKingSquare : p.blackKingSquare] & zones, enemyZone);
    return z;
}

// Enemy pressure on the squares around a king: per square, the number of enemy attackers,
// one more when no man of the king's side covers it, two more for two or more attackers with
// a queen among them.
int kingAttackCount(Bitboard zone, const ZoneAttacks& enemy, const ZoneAttacks& own) {
    return enemy.onEnemyZone + popCount(zone & enemy.attacked & ~own.byMen) +
           QueenZoneAttackWeight * popCount(zone & enemy.several & enemy.byQueens);
}

inline int centreSide(int ply, int colour) {
    const int root = colour == White ? plyState[0].whiteCastling : plyState[0].blackCastling;
    if (root == 0) return 0;
    const Bitboard p = pawnsOf(colour);
    const Bitboard occupied = pos.whitePieces | pos.blackPieces;
    const Bitboard minors =
        colour == White ? pos.whiteKnights | pos.whiteBishops : pos.blackKnights | pos.blackBishops;
    // Squares seen from White; Black's are the same ranks counted from the other side.
    const int flip = colour == White ? 0 : 56;
    int v = 0;
    if ((p & squareMask[D4 ^ flip]) && !(p & squareMask[E4 ^ flip]) && (p & squareMask[C2 ^ flip]) &&
        (minors & squareMask[C3 ^ flip]))
        v += QueenPawnCentreBonus;
    if (((p & squareMask[D2 ^ flip]) && (occupied & squareMask[D3 ^ flip])) ||
        ((p & squareMask[E2 ^ flip]) && (occupied & squareMask[E3 ^ flip])))
        v += CentrePawnAtHomeBonus;
    if (root & (CastleKingSide | CastleQueenSide)) {
        const int now = colour == White ? plyState[ply].whiteCastling : plyState[ply].blackCastling;
        if (now & Castled) {
            int kingside = colour == White ? pawnInfo.whiteKingsideShelter : pawnInfo.blackKingsideShelter;
            int queenside = colour == White ? pawnInfo.whiteQueensideShelter : pawnInfo.blackQueensideShelter;
            bool kingOnQueenside = fileOf(kingSquareOf(colour)) <= 3;
            if (kingside < queenside ? kingOnQueenside : !kingOnQueenside) v -= CastledWeakWingPenalty;
        } else if (now == 0) {
            v -= CastlingLostPenalty;
        }
    }
    return v;
}

int kingDangerOf(int colour) {
    const int k = kingSquareOf(colour);
    const int flip = colour == White ? 0 : 56;
    const Bitboard p = pawnsOf(colour);
    const Bitboard b = colour == White ? pos.whiteBishops : pos.blackBishops;
    int d = KingDangerTable[colour == White ? k : 63 - k];
    if (fileOf(k) <= 3) {
        d += colour == White ? pawnInfo.whiteQueensideShelter : pawnInfo.blackQueensideShelter;
        // Fianchetto with the pawn pushed and the bishop still on its long diagonal's corner.
        if (!(p & squareMask[B2 ^ flip]) && (p & squareMask[B3 ^ flip]) &&
            chebyshevDistance(k, B2 ^ flip) == 1 &&
            (b & (squareMask[A1 ^ flip] | squareMask[B2 ^ flip] | squareMask[C1 ^ flip])))
            d -= FianchettoRelief;
    } else {
        d += colour == White ? pawnInfo.whiteKingsideShelter : pawnInfo.blackKingsideShelter;
        if (!(p & squareMask[G2 ^ flip]) && (p & squareMask[G3 ^ flip]) &&
            chebyshevDistance(k, G2 ^ flip) == 1 &&
            (b & (squareMask[F1 ^ flip] | squareMask[G2 ^ flip] | squareMask[H1 ^ flip])))
            d -= FianchettoRelief;
    }
    const int f = fileOf(k);
    if (f == 3 || f == 4) {
        const Bitboard pawns = pos.whitePawns | pos.blackPawns;
        for (int x = f - 1; x <= f + 1; ++x)
            if (!(pawns & fileMask[x])) d += OpenFileNearCentralKing;
    }
    return d;
}

}  // namespace

int centreAndCastling(int ply) { return centreSide(ply, White) - centreSide(ply, Black); }

int kingDanger() {
    const int white = kingDangerOf(White), black = kingDangerOf(Black);
    evalScratch.whiteKingDanger = white;
    evalScratch.blackKingDanger = black;
    return (blackPieceWeight * black - whitePieceWeight * white) >> KingDangerShift;
}

int kingZoneTerm() {
    const int wk = pos.whiteKingSquare, bk = pos.blackKingSquare;
    const Bitboard whiteZone = kingAttacks[wk], blackZone = kingAttacks[bk];
    const ZoneAttacks byWhite = zoneAttacks<White>(whiteZone | blackZone, blackZone);
    const ZoneAttacks byBlack = zoneAttacks<Black>(whiteZone | blackZone, whiteZone);
    const int aw = kingAttackCount(whiteZone, byBlack, byWhite);
    const int ab = kingAttackCount(blackZone, byWhite, byBlack);
    const int dw = aw - shelterCount(White, wk) / ShelterPerAttack;
    const int db = ab - shelterCount(Black, bk) / ShelterPerAttack;
    return KingZoneAttackWeight * (ab - aw) + db * db - dw * dw;
}

int evaluateKnight(int s, int colour) {
    const int enemy = colour ^ 1;
    const Bitboard enemyPawns = pawnsOf(enemy);
    int v = pieceSquareTable[colour][Knight][s] + kingNearness.knight[kingSquareOf(enemy)][s];
    const int outpost = outpostTable[colour][s];
    const Bitboard span = colour == White ? adjacentFilesAhead[s] : adjacentFilesBehind[s];
    if (outpost && !(enemyPawns & span)) {
        v += KnightOutpostWeight * outpost;
        const Bitboard defenders =
            colour == White ? pawnSourceWhite[s] & pos.whitePawns : pawnSourceBlack[s] & pos.blackPawns;
        if (defenders) v += KnightOutpostDefendedBonus;
    }
    const Bitboard attacks = knightAttacks[s];
    if (attacks & enemyPawns & filesMask[weakFilesOf(enemy)]) v += KnightOnWeakPawnBonus;
    if (attacks & knightsOf(colour)) v += KnightsGuardingBonus;
    return v + blockadeBonus(s, colour);
}

int evaluateBishop(int s, int colour) {
    const int enemy = colour ^ 1;
    const int k = kingSquareOf(enemy);
    // The two diagonals' squares, counted together: the lines meet only at s.
    const int mobility = popCount(bishopAttacksFrom(s));
    int v = pieceSquareTable[colour][Bishop][s] + BishopMobilityWeight * mobility;
    v += kingNearness.bishop[k][s];
    const bool sameDiagonal = (bishopRays[s] & squareMask[k]) != 0;
    if (sameDiagonal && !(between[s][k] & pawnsOf(enemy))) v += BishopKingDiagonalBonus;
    return v + blockadeBonus(s, colour);
}

int evaluateRook(int s, int colour) {
    const int enemy = colour ^ 1;
    const int k = kingSquareOf(enemy);
    const int f = fileOf(s);
    const Bitboard ownPawns = pawnsOf(colour), enemyPawns = pawnsOf(enemy);
    const Bitboard ownRooks = rooksOf(colour);
    int v = pieceSquareTable[colour][Rook][s];
    if (evalRoot.gamePhase != PhaseOpening && (fileOf(k) == f || rankOf(k) == rankOf(s)) &&
        !(between[s][k] & ownPawns))
        v += RookKingLineBonus;
    const Bitboard file = fileMask[f];
    if (!(ownPawns & file)) {
        if (weakFilesOf(enemy) & fileBit(f)) v += RookOnWeakFileBonus;
        if (!(enemyPawns & file))
            v += popCount(ownRooks & file) >= 2 ? RookDoubledOpenFileBonus : RookOpenFileBonus;
        else
            v += RookHalfOpenFileBonus;
    }
    const Bitboard seventh = rankMask[colour == White ? 6 : 1];
    if ((squareMask[s] & seventh) && popCount(ownRooks & seventh) == 2) v += RooksOnSeventhBonus;
    if (evalRoot.gamePhase == PhaseEndgame) {
        // Rooks behind passed pawns, either colour's.
        const Bitboard whiteOnFile = pos.whitePawns & file, blackOnFile = pos.blackPawns & file;
        if (colour == White) {
            if ((pawnInfo.whitePassedFiles & fileBit(f)) && s < firstSquare(whiteOnFile))
                v += RookBehindPasserBonus;
            if ((pawnInfo.blackPassedFiles & fileBit(f)) && s < firstSquare(blackOnFile))
                v += RookBehindPasserBonus;
        } else {
            if ((pawnInfo.whitePassedFiles & fileBit(f)) && s > lastSquare(whiteOnFile))
                v += RookBehindPasserBonus;
            if ((pawnInfo.blackPassedFiles & fileBit(f)) && s > lastSquare(blackOnFile))
                v += RookBehindPasserBonus;
        }
    }
    return v + kingNearness.rook[k][s];
}

int evaluateQueen(int s, int colour) {
    const int enemy = colour ^ 1;
    const int k = kingSquareOf(enemy);
    int v = pieceSquareTable[colour][Queen][s];
    const int ownDanger = colour == White ? evalScratch.whiteKingDanger : evalScratch.blackKingDanger;
    const int enemyDanger = colour == White ? evalScratch.blackKingDanger : evalScratch.whiteKingDanger;
    if (enemyDanger - ownDanger > QueenAttackDangerGap) v += QueenAttackBonus;
    v += kingNearness.queen[k][s];
    if (evalRoot.gamePhase != PhaseOpening && !(between[s][k] & pawnsOf(colour))) v += QueenKingLineBonus;
    if (whitePawnCount + blackPawnCount > QueenFarWingMinPawns) {
        const int qf = fileOf(s), kf = fileOf(k);
        if ((qf <= 1 && kf >= 5) || (qf >= 6 && kf <= 2)) v -= QueenFarWingPenalty;
    }
    return v + blockadeBonus(s, colour);
}

int evaluateKing(int s, int colour, int ply) {
    if (colour == White) {
        if (plyState[ply].whiteCastling & Castled) return 0;
        if ((s == F1 || s == G1) && (pos.whiteRooks & (squareMask[G1] | squareMask[H1])))
            return -KingShutsRookPenalty;
    } else {
        if (plyState[ply].blackCastling & Castled) return 0;
        if ((s == F8 || s == G8) && (pos.blackRooks & (squareMask[G8] | squareMask[H8])))
            return -KingShutsRookPenalty;
    }
    return 0;
}

// One kind of piece's terms summed over its set, lowest square first, and kept by type for the
// trace when it asks.
template <int Colour, int (*Term)(int, int)>
inline int sumTerms(Bitboard bb, int type, int* byType) {
    int v = 0;
    for (; bb; bb &= clearMask[firstSquare(bb)]) v += Term(firstSquare(bb), Colour);
    if (byType) byType[type] = v;
    return v;
}

template <int Colour>
int pieceTermsOf(int ply, int* byType) {
    const Position& p = pos;
    const bool white = Colour == White;
    int total = sumTerms<Colour, evaluateKnight>(white ? p.whiteKnights : p.blackKnights, Knight, byType);
    total += sumTerms<Colour, evaluateBishop>(white ? p.whiteBishops : p.blackBishops, Bishop, byType);
    total += sumTerms<Colour, evaluateRook>(white ? p.whiteRooks : p.blackRooks, Rook, byType);
    total += sumTerms<Colour, evaluateQueen>(white ? p.whiteQueens : p.blackQueens, Queen, byType);
    const int king = evaluateKing(kingSquareOf(Colour), Colour, ply);
    if (byType) byType[King] = king;
    return total + king;
}

template int pieceTermsOf<White>(int, int*);
template int pieceTermsOf<Black>(int, int*);

int bishopPairTerm(int perPawn) {
    int v = 0;
    for (int colour = White; colour <= Black; ++colour) {
        const Bitboard b = colour == White ? pos.whiteBishops : pos.blackBishops;
        const int n = popCount(b);
        int t = 0;
        if (n == 1) {
            const Bitboard shade = (b & LightSquares) ? LightSquares : ~LightSquares;
            t = -perPawn * popCount(pawnsOf(colour) & shade);
        } else if (n == 2) {
            t = BishopPairBonus;
        }
        v += colour == White ? t : -t;
    }
    return v;
}
