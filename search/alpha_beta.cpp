#include "search/alpha_beta.h"

#include <bit>
#include <cassert>

#include "egtb/probe.h"
#include "platform/input.h"
#include "position/attacks.h"
#include "position/makemove_inline.h"
#include "position/movegen.h"
#include "position/scores.h"
#include "search/margins.h"
#include "search/move_ordering.h"
#include "search/quiescence.h"
#include "search/root_state.h"
#include "search/search_command.h"
#include "search/search_limits.h"
#include "search/search_output.h"
#include "search/search_state.h"
#include "search/time_control.h"
#include "search/transposition.h"

namespace {

// Ranks 2 and 7: a pawn arriving there is one step from promoting.
constexpr Bitboard SeventhRankSquares = 0x00FF00000000FF00ull;

// The node's line ends here with a marker move (-1 for a repetition or a tablebase, the table's
// move for a table cut) and the reason the thinking output shows for it.
inline void setLineEnd(SearchPly& node, int ply, Move marker, int reason) {
    assert(ply >= 0 && ply < MaxPly);
    node.pvLength = ply;
    node.pv[ply] = marker;
    node.exitReason = reason;
}

// The search for one side to move, so that make, unmake and the attack tests of its move loop
// come inline for that colour.
template <int C>
int searchAs(int depth, int ply, int alpha, int beta, int inCheck);

}  // namespace

int isRepetition() {
    if (historyPly - repetitionLastIrreversiblePly > FiftyMovePlies) return 2;
    return keyRecurs(historyPly - 2) ? 1 : 0;
}

int alphaBeta(int side, int depth, int ply, int alpha, int beta, int inCheck) {
    return side == White ? searchAs<White>(depth, ply, alpha, beta, inCheck)
                         : searchAs<Black>(depth, ply, alpha, beta, inCheck);
}

namespace {

template <int C>
int searchAs(int depth, int ply, int alpha, int beta, int inCheck) {
    constexpr int side = C;
    ++searchState.nodeCount;
    SearchPly& node = searchStack[ply];
    if (ply + 1 >= MaxPly) {
        // An empty line here: a row never written would give the parent a length below its ply.
        node.pvLength = ply;
        return beta;
    }
    SearchPly& child = searchStack[ply + 1];
    child.extFlags = 0;
    const int entryAlpha = alpha;

    // A repetition is a draw at once; the root itself always gets a move.
    if (ply > 0 && isRepetition() == 1) {
        setLineEnd(node, ply, Move(-1), ExitRepetition);
        return 0;
    }

    // The tables are asked only where the material has just changed (or at the first ply): a
    // capture or promotion that leaves five men or fewer.
    if (searchLimits.tablebasePieces != 0 && ply > 0 &&
        (ply == 1 || (uint32_t(searchStack[ply - 1].move) & MoveCaptureOrPromotion) != 0) &&
        std::popcount(pos.whitePieces | pos.blackPieces) <= 5) {
        int score = 0;
        if (probeTablebase(score, side)) {
            setLineEnd(node, ply, Move(-1), ExitTablebase);
            // A table's mate distance counts from here: the root sees it ply plies further away.
            return score > 0 ? score - ply : score < 0 ? score + ply : 0;
        }
    }

    const int ownMaterial = side == White ? whiteMaterial : blackMaterial;
    const int balance = ownMaterial - (side == White ? blackMaterial : whiteMaterial);

    int mateThreat = 0;
    int probeResult = ProbeMiss;
    node.hashMove = 0;
    if (searchLimits.hashEnabled && ply > 0) {
        int score = 0;
        Move tableMove = 0;
        probeResult = probeTable(side, score, beta, tableMove, depth, ply, mateThreat);
        node.hashMove = tableMove;
        bool cut = probeResult == ProbeExact;
        if (probeResult == ProbeLowerBound) {
            if (entryAlpha <= score) alpha = score;
            cut = alpha >= beta;
        } else if (probeResult == ProbeUpperBound) {
            if (beta >= score) beta = score;
            cut = alpha >= beta;
        }
        if (cut) {
            setLineEnd(node, ply, node.hashMove, ExitTable);
            return score;
        }
    }

    // Every pollInterval nodes: the clock, then whatever the interface has sent meanwhile.
    if (searchState.pollCountdown-- < 0) {
        searchState.pollCountdown = searchState.pollInterval;
        if (timeUp(0)) searchState.stopSearch = 1;
        if (inputPending()) handleSearchCommand();
    }
    if (searchState.stopSearch) return 0;

    const int pawns = std::popcount(side == White ? pos.whitePawns : pos.blackPawns);
    const int nonPawn = ownMaterial - 100 * pawns;
    if (probeResult != ProbeNullUseless && !mateThreat && ply > 0 && node.afterNull == 0 && !inCheck &&
        !(nonPawn <= NullMoveEndgameMaterial && depth >= NullMoveEndgameDepth) &&
        balance > beta - NullMoveMargin) {
        const int reduction = nullMoveReduction(searchLimits.nullMoveR) +
                              (depth > NullMoveDeepDepth && nonPawn > NullMoveDeepMaterial ? OnePly : 0);
        const int nullDepth = depth - reduction;
        // The other side's slots of this placement, wanted by the null move's child.
        if (nullDepth >= 0) prefetchTable(side ^ 1);
        const int savedFollowPv = searchState.followPv;
        passTurn(ply);
        moveListStart[ply + 1] = moveListStart[ply];
        child.afterNull = 1;
        node.move = -1;
        node.captureWeight = 0;
        node.promotion = 0;

        const int nullScore = nullDepth < 0 ? -quiescenceAs<C ^ 1>(ply + 1, -beta, 1 - beta, 0)
                                            : -searchAs<C ^ 1>(nullDepth, ply + 1, -beta, 1 - beta, 0);

        takeBackPass();
        searchState.followPv = savedFollowPv;
        child.afterNull = 0;
        if (searchState.stopSearch) return 0;
        if (nullScore >= beta) {
            setLineEnd(node, ply, Move(-1), ExitNullMove);
            storeTable(side, entryAlpha, beta, nullScore, 0, depth, ply, mateThreat);
            return nullScore;
        }
        if (nullScore < -MateThreatBound) mateThreat = 1;
    }

    if (ply > 0 && !inCheck && !mateThreat && depth > IidMinDepth && alpha + 1 != beta &&
        node.hashMove == 0) {
        const int savedFollowPv = searchState.followPv;
        searchAs<C>(depth - IidReduction, ply, alpha, beta, 0);
        searchState.followPv = savedFollowPv;
        if (searchState.stopSearch) return 0;
        node.hashMove = node.pv[ply];
    }

    node.phase = inCheck ? PickEvasions : (ply == 0 ? PickRoot : PickTableMove);
    int best = -ScoreInfinity;
    int legal = 0;
    int index = 0;
    Move bestMove = 0;
    int cutOff = 0;
    // The kings: the mover's must not stand attacked after the move, the other's gives the check.
    const int8_t& ownKing = C == White ? pos.whiteKingSquare : pos.blackKingSquare;
    const int8_t& enemyKing = C == White ? pos.blackKingSquare : pos.whiteKingSquare;
    moveupdate::keep(ply);

    for (;;) {
        Move move = inCheck ? selectEvasion(side, ply, index) : selectMove(side, ply, index);
        if (move == 0) break;

        RootMove* record = nullptr;
        uint64_t nodesBefore = 0;
        if (ply == 0) {
            record = &rootState.moves[index];
            if (record->searched) {
                ++legal;
                ++index;
                continue;
            }
            record->searched = 1;
            record->nodes = 0;
            nodesBefore = searchState.nodeCount;
            if (timeUp(1)) {
                searchState.stopSearch = 1;
                return 0;
            }
        }

        ++index;
        const int target = moveTo(move);
        const int victim = pos.board[target];
        node.captureWeight = CaptureWeight[victim < 0 ? -victim : victim];
        node.promotion = movePromotion(move);
        moveupdate::makeKept<C>(ply, move);
        // Only a child that may be a full node probes the table.
        if (depth + MaxExtension >= OnePly) prefetchTable(side ^ 1);

        if (!inCheck && isAttackedBy<C ^ 1>(ownKing)) {
            moveupdate::unmake<C>(ply, move);
            continue;
        }

        ++legal;
        node.extFlags &= InCheckFlag;
        if (legal == 2) {
            searchState.followPv = 0;
            if (ply == 0) searchState.firstMoveAlone = 0;
        }

        const int givesCheck = isAttackedBy<C>(enemyKing);
        if (givesCheck) move |= MoveGivesCheck;
        node.move = int32_t(move);

        int extension = 0;
        if (ply > 0) {
            const SearchPly& parent = searchStack[ply - 1];
            if (parent.captureWeight != 0 && parent.captureWeight == node.captureWeight &&
                target == moveTo(Move(parent.move)) && !(parent.extFlags & RecaptureExtension)) {
                extension += RecaptureExtensionDepth;
                node.extFlags |= RecaptureExtension;
            }
        }
        if (movePiece(move) == Pawn && (bitOf(target) & SeventhRankSquares)) {
            extension += SeventhRankExtensionDepth;
            node.extFlags |= SeventhRankExtension;
        }
        if (inCheck && ply <= searchState.iterationDepth + 4 && selectEvasion(side, ply, 1) == 0) {
            extension += SingleReplyExtensionDepth;
            node.extFlags |= SingleReplyExtension;
        }
        if (mateThreat) extension += MateThreatExtensionDepth;
        if (givesCheck) {
            extension += CheckExtensionDepth;
            child.extFlags |= InCheckFlag;
        } else {
            child.extFlags &= ~InCheckFlag;
        }
        if (ply > 2 * searchState.iterationDepth) extension /= 2;
        if (extension > MaxExtension) extension = MaxExtension;
        const int newDepth = depth + extension - OnePly;

        int score;
        if (legal == 1) {
            score = newDepth < 0 ? -quiescenceAs<C ^ 1>(ply + 1, -beta, -alpha, givesCheck)
                                 : -searchAs<C ^ 1>(newDepth, ply + 1, -beta, -alpha, givesCheck);
        } else {
            score = newDepth < 0 ? -quiescenceAs<C ^ 1>(ply + 1, -alpha - 1, -alpha, givesCheck)
                                 : -searchAs<C ^ 1>(newDepth, ply + 1, -alpha - 1, -alpha, givesCheck);
            if (score > alpha && score < beta) {
                if (ply == 0 && timeUp(1)) {
                    searchState.stopSearch = 1;
                    moveupdate::unmake<C>(ply, move);
                    return 0;
                }
                score = newDepth < 0 ? -quiescenceAs<C ^ 1>(ply + 1, -beta, -alpha, givesCheck)
                                     : -searchAs<C ^ 1>(newDepth, ply + 1, -beta, -alpha, givesCheck);
            }
        }

        moveupdate::unmake<C>(ply, move);
        if (record) record->nodes = uint32_t(searchState.nodeCount - nodesBefore);
        if (searchState.stopSearch) return 0;

        if (score > best) {
            best = score;
            bestMove = move;
            node.exitReason = child.exitReason;
            node.pv[ply] = move;
            const int end = child.pvLength;
            for (int i = ply + 1; i < end; ++i) node.pv[i] = child.pv[i];
            // A child that left its row unwritten (every reply beyond the ply limit) still
            // leaves this move as a line of one.
            node.pvLength = end > ply + 1 ? end : ply + 1;
            assert(node.pvLength <= MaxPly);
            if (ply == 0) {
                searchState.rootScore = score;
                rootToFront(legal);
                extendPvFromTable(0, rootSide);
                printRootLine(searchState.iterationDepth, score);
            }
        }

        if (ply == 0 && best <= entryAlpha && !searchState.fullRootWidth) return best;
        if (best > alpha) alpha = best;
        if (best >= beta) {
            cutOff = 1;
            break;
        }
    }

    if (best != -ScoreInfinity && legal > 0) updateKillersHistory(side, cutOff, best, ply, depth, bestMove);

    if (searchLimits.hashEnabled && legal > 0 && ply > 0) {
        const Move stored = cutOff ? bestMove : node.pv[ply];
        // A move this node could play, or the marker of a line that ended here (-1).
        assert(stored == 0 || stored == Move(-1) || isMoveValid(ply, side, stored));
        storeTable(side, entryAlpha, beta, best, stored, depth, ply, mateThreat);
    }

    if (legal == 0) {
        node.pvLength = ply;
        if (inCheck) {
            node.exitReason = ExitNone;
            return ply - MateScore;
        }
        node.exitReason = ExitStalemate;
        return 0;
    }
    return best;
}

}  // namespace
