#include "search/alpha_beta.h"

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
#include "search/root_search.h"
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

// The move-count test comes first, so 2 is returned even if the position also recurs. searchAs
// ends a node only on 1.
int isRepetition() {
    if (historyPly - repetitionLastIrreversiblePly > FiftyMovePlies) return 2;
    return keyRecurs(historyPly - 2) ? 1 : 0;
}

int alphaBeta(int side, int depth, int ply, int alpha, int beta, int inCheck) {
    return side == White ? searchAs<White>(depth, ply, alpha, beta, inCheck)
                         : searchAs<Black>(depth, ply, alpha, beta, inCheck);
}

namespace {

// What one node's steps share: its window, its place, what the table and the null move said.
struct NodeFrame {
    SearchPly& node;
    SearchPly& child;
    int depth, ply, alpha, beta, inCheck;
    int entryAlpha;  // alpha as the node was entered, before the table narrowed it
    int mateThreat;  // the table or the null move saw a mate threat against the side to move
    int probeResult;
};

// The child's search: quiescence below depth zero.
template <int C>
[[gnu::always_inline]] inline int searchChild(int newDepth, int ply, int alpha, int beta, int givesCheck) {
    return newDepth < 0 ? -quiescenceAs<C ^ 1>(ply + 1, -beta, -alpha, givesCheck)
                        : -searchAs<C ^ 1>(newDepth, ply + 1, -beta, -alpha, givesCheck);
}

// Before the node's moves: a repetition, a tablebase, the table, the interface and the clock may
// settle it. True, with its value in score, when the node ends here; the table may narrow the
// window.
template <int C>
[[gnu::always_inline]] inline bool settledBeforeMoves(NodeFrame& f, int& score) {
    constexpr int side = C;
    SearchPly& node = f.node;
    const int ply = f.ply;
    // A repetition is a draw at once; the root itself always gets a move.
    if (ply > 0 && isRepetition() == 1) {
        setLineEnd(node, ply, Move(-1), ExitRepetition);
        score = 0;
        return true;
    }

    // The tables are asked only where the material has just changed (or at the first ply): a
    // capture or promotion that leaves TablebaseProbeMen men or fewer.
    if (searchLimits.tablebasePieces != 0 && ply > 0 &&
        (ply == 1 || (uint32_t(searchStack[ply - 1].move) & MoveCaptureOrPromotion) != 0) &&
        popCount(pos.whitePieces | pos.blackPieces) <= TablebaseProbeMen) {
        int tableScore = 0;
        if (probeTablebase(tableScore, side)) {
            setLineEnd(node, ply, Move(-1), ExitTablebase);
            // A table's mate distance counts from here: the root sees it ply plies further away.
            score = tableScore > 0 ? tableScore - ply : tableScore < 0 ? tableScore + ply : 0;
            return true;
        }
    }

    f.mateThreat = 0;
    f.probeResult = ProbeMiss;
    node.hashMove = 0;
    if (searchLimits.hashEnabled && ply > 0) {
        int tableScore = 0;
        Move tableMove = 0;
        f.probeResult = probeTable(side, tableScore, f.beta, tableMove, f.depth, ply, f.mateThreat);
        node.hashMove = tableMove;
        bool cut = f.probeResult == ProbeExact;
        if (f.probeResult == ProbeLowerBound) {
            if (f.entryAlpha <= tableScore) f.alpha = tableScore;
            cut = f.alpha >= f.beta;
        } else if (f.probeResult == ProbeUpperBound) {
            if (f.beta >= tableScore) f.beta = tableScore;
            cut = f.alpha >= f.beta;
        }
        if (cut) {
            setLineEnd(node, ply, node.hashMove, ExitTable);
            score = tableScore;
            return true;
        }
    }

    // Every pollInterval nodes: the clock, then whatever the interface has sent meanwhile.
    if (searchState.pollCountdown-- < 0) {
        searchState.pollCountdown = searchState.pollInterval;
        if (timeUp(0)) searchState.stopSearch = 1;
        if (inputPending()) handleSearchCommand();
    }
    score = 0;
    return searchState.stopSearch != 0;
}

// The null move: the other side moves twice; if that still reaches beta, so does the node. True,
// with the value in score, when it cuts the node (or the search was stopped); it may also reveal
// a mate threat.
template <int C>
[[gnu::always_inline]] inline bool nullMoveCuts(NodeFrame& f, int ownMaterial, int balance, int& score) {
    constexpr int side = C;
    SearchPly& node = f.node;
    const int ply = f.ply, depth = f.depth;
    const int pawns = popCount(side == White ? pos.whitePawns : pos.blackPawns);
    const int nonPawn = ownMaterial - 100 * pawns;
    if (f.probeResult == ProbeNullUseless || f.mateThreat || ply == 0 || node.afterNull != 0 || f.inCheck ||
        (nonPawn <= NullMoveEndgameMaterial && depth >= NullMoveEndgameDepth) ||
        balance <= f.beta - NullMoveMargin)
        return false;
    const int reduction = nullMoveReduction(searchLimits.nullMoveR) +
                          (depth > NullMoveDeepDepth && nonPawn > NullMoveDeepMaterial ? OnePly : 0);
    const int nullDepth = depth - reduction;
    // The other side's slots of this placement, wanted by the null move's child.
    if (nullDepth >= 0) prefetchTable(side ^ 1);
    const int savedFollowPv = searchState.followPv;
    passTurn(ply);
    endMoveList(ply, moveListStart[ply]);
    f.child.afterNull = 1;
    node.move = -1;
    node.captureWeight = 0;
    node.promotion = 0;

    const int nullScore = searchChild<C>(nullDepth, ply, f.beta - 1, f.beta, 0);

    takeBackPass();
    searchState.followPv = savedFollowPv;
    f.child.afterNull = 0;
    score = 0;
    if (searchState.stopSearch) return true;
    if (nullScore >= f.beta) {
        setLineEnd(node, ply, Move(-1), ExitNullMove);
        storeTable(side, f.entryAlpha, f.beta, nullScore, 0, depth, ply, f.mateThreat);
        score = nullScore;
        return true;
    }
    if (nullScore < -MateThreatBound) f.mateThreat = 1;
    return false;
}

// Without a table move in a wide window: a shallower search of the node finds one. False when
// the search was stopped meanwhile.
template <int C>
[[gnu::always_inline]] inline bool deepenForAMove(NodeFrame& f) {
    if (f.ply == 0 || f.inCheck || f.mateThreat || f.depth <= IidMinDepth || f.alpha + 1 == f.beta ||
        f.node.hashMove != 0)
        return true;
    const int savedFollowPv = searchState.followPv;
    searchAs<C>(f.depth - IidReduction, f.ply, f.alpha, f.beta, 0);
    searchState.followPv = savedFollowPv;
    if (searchState.stopSearch) return false;
    f.node.hashMove = f.node.pv[f.ply];
    return true;
}

// The depth a move's child gets beyond one ply less: a recapture, a pawn reaching the seventh
// rank, the only reply to a check, a mate threat and a check extend it, at most a ply in all and
// half as much far from the root. Marks the kinds in the node's and the child's flags.
template <int C>
[[gnu::always_inline]] inline int extensionOf(NodeFrame& f, Move move, int target, int givesCheck) {
    constexpr int side = C;
    SearchPly& node = f.node;
    const int ply = f.ply;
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
    if (f.inCheck && ply <= searchState.iterationDepth + SingleReplyPlyReach &&
        selectEvasion(side, ply, 1) == 0) {
        extension += SingleReplyExtensionDepth;
        node.extFlags |= SingleReplyExtension;
    }
    if (f.mateThreat) extension += MateThreatExtensionDepth;
    if (givesCheck) {
        extension += CheckExtensionDepth;
        f.child.extFlags |= InCheckFlag;
    } else {
        f.child.extFlags &= ~InCheckFlag;
    }
    if (ply > ExtensionHalvingFactor * searchState.iterationDepth) extension /= 2;
    return extension > MaxExtension ? MaxExtension : extension;
}

// The node's moves, best first as the selectors give them, the first with the full window and
// the others with a null window, searched again when they land inside it.
template <int C>
[[gnu::always_inline]] inline int searchMoves(NodeFrame& f) {
    constexpr int side = C;
    SearchPly& node = f.node;
    const int ply = f.ply;
    node.phase = f.inCheck ? PickEvasions : (ply == 0 ? PickRoot : PickTableMove);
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
        Move move = f.inCheck ? selectEvasion(side, ply, index) : selectMove(side, ply, index);
        if (move == 0) break;

        uint64_t nodesBefore = 0;
        if (ply == 0) {
            const RootMoveStart start = startRootMove(index);
            if (start == RootMoveStart::Searched) {
                ++legal;
                ++index;
                continue;
            }
            if (start == RootMoveStart::TimeUp) return 0;
            nodesBefore = searchState.nodeCount;
        }
        const int rootIndex = index;

        ++index;
        const int target = moveTo(move);
        const int victim = pos.board[target];
        node.captureWeight = CaptureWeight[victim < 0 ? -victim : victim];
        node.promotion = movePromotion(move);
        moveupdate::makeKept<C>(ply, move);
        // Only a child that may be a full node probes the table.
        if (f.depth + MaxExtension >= OnePly) prefetchTable(side ^ 1);

        if (!f.inCheck && isAttackedBy<C ^ 1>(ownKing)) {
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
        const int newDepth = f.depth + extensionOf<C>(f, move, target, givesCheck) - OnePly;

        int score;
        if (legal == 1) {
            score = searchChild<C>(newDepth, ply, f.alpha, f.beta, givesCheck);
        } else {
            score = searchChild<C>(newDepth, ply, f.alpha, f.alpha + 1, givesCheck);
            if (score > f.alpha && score < f.beta) {
                if (ply == 0 && rootTimeUp()) {
                    moveupdate::unmake<C>(ply, move);
                    return 0;
                }
                score = searchChild<C>(newDepth, ply, f.alpha, f.beta, givesCheck);
            }
        }

        moveupdate::unmake<C>(ply, move);
        if (ply == 0) finishRootMove(rootIndex, nodesBefore);
        if (searchState.stopSearch) return 0;

        if (score > best) {
            best = score;
            bestMove = move;
            node.exitReason = f.child.exitReason;
            node.pv[ply] = move;
            const int end = f.child.pvLength;
            for (int i = ply + 1; i < end; ++i) node.pv[i] = f.child.pv[i];
            // A child that left its row unwritten (every reply beyond the ply limit) still
            // leaves this move as a line of one.
            node.pvLength = end > ply + 1 ? end : ply + 1;
            assert(node.pvLength <= MaxPly);
            if (ply == 0) newBestRootMove(legal, score);
        }

        if (ply == 0 && best <= f.entryAlpha && !searchState.fullRootWidth) return best;
        if (best > f.alpha) f.alpha = best;
        if (best >= f.beta) {
            cutOff = 1;
            break;
        }
    }

    if (best != -ScoreInfinity && legal > 0) updateKillersHistory(side, cutOff, best, ply, f.depth, bestMove);

    if (searchLimits.hashEnabled && legal > 0 && ply > 0) {
        const Move stored = cutOff ? bestMove : node.pv[ply];
        // A move this node could play, or the marker of a line that ended here (-1).
        assert(stored == 0 || stored == Move(-1) || isMoveValid(ply, side, stored));
        storeTable(side, f.entryAlpha, f.beta, best, stored, f.depth, ply, f.mateThreat);
    }

    if (legal == 0) {
        node.pvLength = ply;
        if (f.inCheck) {
            node.exitReason = ExitNone;
            return ply - MateScore;
        }
        node.exitReason = ExitStalemate;
        return 0;
    }
    return best;
}

// One node: its prologue (repetition, tablebase, table, input and clock, null move, internal
// deepening), then its moves.
template <int C>
int searchAs(int depth, int ply, int alpha, int beta, int inCheck) {
    ++searchState.nodeCount;
    SearchPly& node = searchStack[ply];
    if (ply + 1 >= MaxPly) {
        // An empty line here: a row never written would give the parent a length below its ply.
        node.pvLength = ply;
        return beta;
    }
    SearchPly& child = searchStack[ply + 1];
    child.extFlags = 0;
    NodeFrame f{node, child, depth, ply, alpha, beta, inCheck, alpha, 0, ProbeMiss};

    int score;
    if (settledBeforeMoves<C>(f, score)) return score;
    const int ownMaterial = C == White ? whiteMaterial : blackMaterial;
    const int balance = ownMaterial - (C == White ? blackMaterial : whiteMaterial);
    if (nullMoveCuts<C>(f, ownMaterial, balance, score)) return score;
    if (!deepenForAMove<C>(f)) return 0;
    return searchMoves<C>(f);
}

}  // namespace
