#include "search/move_ordering.h"

#include <cstring>

#include "position/attacks.h"
#include "position/scores.h"
#include "position/tables.h"
#include "search/exchange.h"
#include "search/search_state.h"

int32_t sortValue[MoveStackSize];
uint32_t history[2][4096];

namespace {

constexpr Move MoveBits = (1u << 21) - 1;  // the move without its check bit

// A list's values sit at the same offset in sortValue as the list in moveStack.
inline int32_t* valuesOf(Move* p) { return sortValue + (p - moveStack); }

// Greatest-history non-zero entry from the cursor on; the first one wins a tie.
Move* bestByHistory(int side, Move* cursor, Move* end) {
    Move* best = nullptr;
    uint32_t bestValue = 0;
    for (Move* p = cursor; p < end; ++p) {
        if (*p == 0) continue;
        uint32_t h = history[side][*p & 4095];
        if (best == nullptr || h > bestValue) {
            best = p;
            bestValue = h;
        }
    }
    return best;
}

// Takes a move out of its list: the 0 left in its slot is passed over by the later phases.
inline Move take(Move* p) {
    Move m = *p;
    *p = 0;
    return m;
}

}  // namespace

void sortByValue(Move* list, int32_t* values, int n) {
    for (int i = 1; i < n; ++i) {
        Move m = list[i];
        int32_t v = values[i];
        int j = i;
        for (; j > 0 && values[j - 1] < v; --j) {
            list[j] = list[j - 1];
            values[j] = values[j - 1];
        }
        list[j] = m;
        values[j] = v;
    }
}

Move selectMove(int side, int ply, int index) {
    SearchPly& sp = searchStack[ply];
    Move* start = moveListStart[ply];
    // Without the check bit: a move from internal iterative deepening carries it, and it must
    // still be recognised in the capture and quiet lists so that it is not searched twice.
    const Move hashMove = sp.hashMove & MoveBits;
    switch (sp.phase) {
        case PickTableMove:
            endMoveList(ply, start);
            sp.phase = PickPvMove;
            if (hashMove && isMoveValid(ply, side, hashMove)) return hashMove;
            [[fallthrough]];
        case PickPvMove:
            sp.phase = PickCaptures;
            endMoveList(ply, start);
            // Without the check bit: this node need not be the one the line came from, and the
            // move may give check there and not here (the search sets the bit afresh).
            if (searchState.followPv && searchState.previousPv[ply] &&
                isMoveValid(ply, side, searchState.previousPv[ply] & MoveBits))
                return searchState.previousPv[ply] & MoveBits;
            [[fallthrough]];
        case PickCaptures: {
            sp.phase = PickGoodCaptures;
            sp.count = 0;
            Move* end = generateCaptures(ply, side, start);
            endMoveList(ply, end);
            int32_t* values = valuesOf(start);
            int n = int(end - start);
            for (int i = 0; i < n; ++i) {
                Move m = start[i];
                int32_t v;
                if (m == hashMove) {
                    start[i] = 0;
                    v = -ScoreInfinity;
                } else {
                    v = ExchangeValue[moveCaptured(m)] - ExchangeValue[movePiece(m)];
                    if (v < 1) v = staticExchange(moveFrom(m), moveTo(m), side);
                }
                values[i] = v;
                if (v >= 0) ++sp.count;
            }
            sortByValue(start, values, n);
            sp.cursor = start;
        }
            [[fallthrough]];
        case PickGoodCaptures:
            if (sp.count > 0) {
                --sp.count;
                return take(sp.cursor++);
            }
            sp.phase = PickKiller1;
            [[fallthrough]];
        case PickKiller1:
            if (sp.killer1 != hashMove && isMoveValid(ply, side, sp.killer1)) {
                sp.phase = PickKiller2;
                return sp.killer1;
            }
            [[fallthrough]];
        case PickKiller2:
            if (sp.killer2 != hashMove && isMoveValid(ply, side, sp.killer2)) {
                sp.phase = PickQuietList;
                return sp.killer2;
            }
            [[fallthrough]];
        case PickQuietList: {
            // A node started at this phase has no capture list: keep its bounds sane.
            if (moveListStart[ply + 1] < start || sp.cursor < start || sp.cursor > moveListStart[ply + 1]) {
                endMoveList(ply, start);
                sp.cursor = start;
            }
            Move* end = moveListStart[ply + 1];
            endMoveList(ply, generateQuiets(ply, side, end));
        }
            [[fallthrough]];
        case PickQuiets: {
            Move* end = moveListStart[ply + 1];
            const Move k1 = sp.killer1, k2 = sp.killer2;
            for (Move* p = sp.cursor; p < end; ++p)
                if (*p && (*p == hashMove || *p == k1 || *p == k2)) *p = 0;
            sp.count = 4;
            if (Move* best = bestByHistory(side, sp.cursor, end)) {
                sp.phase = PickQuietsByHistory;
                return take(best);
            }
            sp.phase = PickRest;
            break;
        }
        case PickQuietsByHistory: {
            if (Move* best = bestByHistory(side, sp.cursor, moveListStart[ply + 1])) {
                if (--sp.count == 1) sp.phase = PickRest;
                return take(best);
            }
            sp.phase = PickRest;
            break;
        }
        case PickRest:
            break;
        case PickRoot: {
            Move* root = moveListStart[0];
            if (index >= 0 && root + index < moveListStart[1]) return root[index];
            return 0;
        }
        default:
            return 0;
    }
    // PickRest: whatever is left, in list order.
    Move* end = moveListStart[ply + 1];
    while (sp.cursor < end) {
        Move* p = sp.cursor++;
        if (*p) return take(p);
    }
    return 0;
}

Move selectEvasion(int side, int ply, int index) {
    SearchPly& sp = searchStack[ply];
    Move* start = moveListStart[ply];
    if (sp.phase == PickEvasions) {
        sp.phase = PickRest;
        // Only the legal moves, in generation order, so that the sort below sees only them.
        const int legal = int(generateLegal(ply, side, start) - start);
        int32_t* values = valuesOf(start);
        for (int i = 0; i < legal; ++i) {
            Move m = start[i];
            int to = moveTo(m);
            int32_t v = 0;
            if (movePromotion(m))
                v = PieceValue[movePromotion(m)];
            else if (pos.board[to] != 0)
                v = moveCaptured(m) < movePiece(m) ? staticExchange(moveFrom(m), to, side)
                                                   : ExchangeValue[moveCaptured(m)] - movePiece(m);
            values[i] = v;
        }
        sortByValue(start, values, legal);
        endMoveList(ply, start + legal);
    } else if (sp.phase != PickRest) {
        return 0;
    }
    if (index >= 0 && start + index < moveListStart[ply + 1]) return start[index];
    return 0;
}

void updateKillersHistory(int side, int cutOff, int best, int ply, int depth, Move bestMove) {
    (void)best;
    SearchPly& sp = searchStack[ply];
    Move move = cutOff ? bestMove : sp.pv[ply];
    // The null move (-1) and an empty line leave nothing to learn.
    if (move == 0 || move == Move(-1)) return;
    Move m = move & MoveBits;
    // The two quiet moves that cut most often at this ply, each with its count; the more frequent
    // one is tried first.
    if ((m & MoveCaptureOrPromotion) == 0) {
        if (m == sp.killer1) {
            ++sp.killer1Count;
        } else if (m == sp.killer2) {
            ++sp.killer2Count;
        } else {
            sp.killer2 = m;
            sp.killer2Count = 1;
        }
        if (sp.killer2Count > sp.killer1Count) {
            Move km = sp.killer1;
            sp.killer1 = sp.killer2;
            sp.killer2 = km;
            int32_t kc = sp.killer1Count;
            sp.killer1Count = sp.killer2Count;
            sp.killer2Count = kc;
        }
    }
    // History rewards a move to an empty square by depth squared: deep cut-offs count far more.
    if (pos.board[moveTo(m)] == 0) {
        uint32_t& h = history[side][m & 4095];
        uint64_t sum = uint64_t(h) + uint64_t(int64_t(depth) * depth);
        h = sum > HistoryLimit ? HistoryLimit : uint32_t(sum);
    }
}

int isMoveValid(int ply, int side, Move move) {
    const int from = moveFrom(move), to = moveTo(move), piece = movePiece(move);
    const int captured = moveCaptured(move), promotion = movePromotion(move);
    if (piece < Pawn || piece > King) return 0;
    if (pos.board[from] != (side == White ? piece : -piece)) return 0;
    const Bitboard occupied = pos.whitePieces | pos.blackPieces;
    const int forward = side == White ? 8 : -8;
    if (piece == Pawn) {
        // A pawn reaching the last rank must promote, and only then.
        const int lastRank = side == White ? 7 : 0;
        if ((rankOf(to) == lastRank) != (promotion >= Knight && promotion <= Queen)) return 0;
        if (captured == 0) {
            if (to == from + forward) return pos.board[to] == 0;
            const int secondRank = side == White ? 1 : 6;
            if (to == from + 2 * forward && rankOf(from) == secondRank)
                return pos.board[from + forward] == 0 && pos.board[to] == 0;
            return 0;
        }
        // Captures go one square diagonally forward.
        if (to - from - forward != 1 && to - from - forward != -1) return 0;
        if (fileOf(to) - fileOf(from) != 1 && fileOf(to) - fileOf(from) != -1) return 0;
        if (pos.board[to] == 0) {
            // Only en passant lands on an empty square.
            return captured == Pawn && to == plyState[ply].epSquare &&
                   pos.board[to - forward] == (side == White ? -Pawn : Pawn);
        }
    } else {
        if (promotion) return 0;
        if (piece == King && (to - from == 2 || from - to == 2)) {
            const int home = side == White ? E1 : E8;
            if (from != home || captured) return 0;
            const int castling = side == White ? plyState[ply].whiteCastling : plyState[ply].blackCastling;
            const int enemy = side ^ 1;
            if (to == home + 2) {
                if (!(castling & CastleKingSide)) return 0;
                if (pos.board[home + 1] || pos.board[home + 2]) return 0;
                return !isAttacked(home, enemy) && !isAttacked(home + 1, enemy) &&
                       !isAttacked(home + 2, enemy);
            }
            if (!(castling & CastleQueenSide)) return 0;
            if (pos.board[home - 1] || pos.board[home - 2] || pos.board[home - 3]) return 0;
            return !isAttacked(home - 2, enemy) && !isAttacked(home - 1, enemy) && !isAttacked(home, enemy);
        }
        switch (piece) {
            case Knight:
                if (!(knightAttacks[from] & squareMask[to])) return 0;
                break;
            case King:
                if (!(kingAttacks[from] & squareMask[to])) return 0;
                break;
            default: {
                const int step = direction[from][to];
                const bool straight = step == 1 || step == -1 || step == 8 || step == -8;
                if (step == 0 || (piece == Bishop && straight) || (piece == Rook && !straight)) return 0;
                if (between[from][to] & occupied) return 0;
            }
        }
    }
    if (captured == King) return 0;
    const int target = pos.board[to];
    if (captured == 0) return target == 0;
    return target == (side == White ? -captured : captured);
}

void clearKillers() {
    for (SearchPly& sp : searchStack) {
        sp.killer1 = sp.killer2 = 0;
        sp.killer1Count = sp.killer2Count = 0;
    }
}

void ageHistory() {
    for (auto& row : history)
        for (uint32_t& h : row) h /= 8;
}

void clearHistory() { std::memset(history, 0, sizeof history); }
