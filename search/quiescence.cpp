#include "search/quiescence.h"

#include <cstdio>

#include "eval/evaluate.h"
#include "position/attacks.h"
#include "position/makemove_inline.h"
#include "position/movegen.h"
#include "search/exchange.h"
#include "search/margins.h"
#include "search/move_ordering.h"
#include "search/search_state.h"

int quiescence(int side, int ply, int alpha, int beta, int inCheck) {
    return side == White ? quiescenceAs<White>(ply, alpha, beta, inCheck)
                         : quiescenceAs<Black>(ply, alpha, beta, inCheck);
}

template <int C>
int quiescenceAs(int ply, int alpha, int beta, int inCheck) {
    constexpr int side = C;
    (void)inCheck;  // a side in check still stands pat and looks only at captures
    // 1. Bookkeeping and the ply limit.
    ++searchState.nodeCount;
    --searchState.pollCountdown;
    SearchPly& sp = searchStack[ply];
    sp.exitReason = ExitNone;
    sp.pvLength = ply;
    if (ply + 1 >= MaxPly) return beta;

    // 2. Stand pat.
    int best = evaluateInSearch(side, alpha, beta, ply, searchState.lazyMargin);
    if (best > alpha) {
        if (best >= beta) return best;
        alpha = best;
    }

    // 3. Victims below this value cannot lift the score to alpha, even with a pawn to spare.
    const int balance = side == White ? whiteMaterial - blackMaterial : blackMaterial - whiteMaterial;
    const int threshold = alpha - balance - DeltaMargin;

    // 4. Captures and promotions, best first.
    sp.phase = PickCaptures;
    const int8_t& ownKing = C == White ? pos.whiteKingSquare : pos.blackKingSquare;
    for (int index = 0;;) {
        Move move = selection_coup_quiescence(side, ply, threshold, index);
        if (move == 0) return best;
        // Many nodes here try no capture at all: the Position is kept at the first.
        if (index++ == 0) moveupdate::keep(ply);
        moveupdate::makeKept<C>(ply, move);
        if (isAttackedBy<C ^ 1>(ownKing)) {
            moveupdate::unmake<C>(ply, move);
            continue;
        }
        sp.move = int32_t(move);
        int score = -quiescenceAs<C ^ 1>(ply + 1, -beta, -alpha, 0);
        moveupdate::unmake<C>(ply, move);
        if (searchState.stopSearch) return 0;
        if (score > best) {
            best = score;
            if (best > alpha) alpha = best;
            if (best >= beta) return best;
        }
    }
}

template int quiescenceAs<White>(int, int, int, int);
template int quiescenceAs<Black>(int, int, int, int);

Move selection_coup_quiescence(int side, int ply, int threshold, int index) {
    SearchPly& sp = searchStack[ply];
    Move* start = moveListStart[ply];
    if (sp.phase == PickCaptures) {
        sp.phase = PickGoodCaptures;
        // Victims worth less than the threshold would be dropped below: they are not even
        // generated (promotions come all the same).
        Bitboard victims = side == White ? pos.blackPieces : pos.whitePieces;
        const Position& p = pos;
        if (ExchangeValue[Pawn] < threshold) victims &= ~(p.whitePawns | p.blackPawns);
        if (ExchangeValue[Knight] < threshold) victims &= ~(p.whiteKnights | p.blackKnights);
        if (ExchangeValue[Bishop] < threshold) victims &= ~(p.whiteBishops | p.blackBishops);
        if (ExchangeValue[Rook] < threshold) victims &= ~(p.whiteRooks | p.blackRooks);
        if (ExchangeValue[Queen] < threshold) victims &= ~(p.whiteQueens | p.blackQueens);
        if (ExchangeValue[King] < threshold) victims = 0;
        Move* end = generateCapturesOf(ply, side, start, victims, ExchangeValue[Pawn] >= threshold);
        int32_t* values = sortValue + (start - moveStack);
        const int n = int(end - start);
        for (int i = 0; i < n; ++i) {
            const Move m = start[i];
            const int captured = moveCaptured(m);
            int32_t v;
            if (movePromotion(m))
                v = ExchangeValue[movePromotion(m)];
            else if (ExchangeValue[captured] < threshold)
                v = -1;
            else if (movePiece(m) >= captured)
                v = staticExchange(moveFrom(m), moveTo(m), side);
            else
                v = ExchangeValue[captured];
            values[i] = v;
        }
        // Hopeless victims and losing exchanges are dropped, the rest sorted highest first.
        int kept = 0;
        for (int i = 0; i < n; ++i) {
            if (values[i] < 0) continue;
            start[kept] = start[i];
            values[kept++] = values[i];
        }
        sortByValue(start, values, kept);
        endMoveList(ply, start + kept);
    } else if (sp.phase != PickGoodCaptures) {
        if (FILE* f = std::fopen("Test.txt", "a+")) {
            std::fputs("ERREUR : Phase inconnu dans selection_coup_quiescence\n", f);
            std::fclose(f);
        }
        return 0;
    }
    if (index >= 0 && start + index < moveListStart[ply + 1]) return start[index];
    return 0;
}
