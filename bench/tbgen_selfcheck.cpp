// Self-check of a table made by torvik-tbgen, over every index with White and with Black to
// move. The position is set up on the engine's own board; its stored value, on the search's
// scale, must be the best of its legal moves' values (the engine's move generation, the values
// read from the tables the moves lead to: this table for the other side to move, the smaller
// tables after a capture or promotion), and without a legal move it must be mated (in check) or
// drawn. After a double step beside an enemy pawn the reply may also take en passant. An index
// that stands for no legal position must hold "no information".
//
// Stored wins and losses that agree with their moves this way, down to the mates found by move
// generation, are exact distances to mate: by induction on the distance, a stored win in n
// plies has a move to a stored loss in n - 1 and a stored loss in n has only moves to wins of
// at most n - 1, so each is a real forced mate of that length, and a real forced mate of length
// n is stored as such since every shorter one is.
//   tbgen_selfcheck TABLE_DIR TABLE [PROCESSES]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "egtb/indexing.h"
#include "egtb/material_tree.h"
#include "egtb/probe.h"
#include "position/attacks.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "support/bench_setup.h"
#include "tools/tbgen_store.h"

namespace {

constexpr int NoScore = 99999;
constexpr int MatedScore = -30000;
constexpr int64_t Block = 1 << 16;

struct Tally {
    int64_t indices = 0, legal = 0, mated = 0, stalemated = 0, decisive = 0, wrong = 0;
};

TableStore* store;
int tableId;

// The stored value of the current Position with `side` to move, on the search's scale.
int storedScore(int side) {
    int counts[10], white[SquareListSize], black[SquareListSize];
    positionMaterial(counts, white, black);
    const int found = lookUpMaterial(counts);
    if (found == 0) return popCount(pos.whitePieces | pos.blackPieces) == 2 ? 0 : NoScore;
    const int id = found < 0 ? -found : found, tableSide = found < 0 ? side ^ 1 : side;
    const uint32_t index = found < 0 ? indexFunction[id][tableSide](black, white, NoEpSquare, 1)
                                     : indexFunction[id][tableSide](white, black, NoEpSquare, 0);
    const auto& values = store->values(id, tableSide);
    int score = 0;
    if (index >= values.size() || !tableValueScore(convertStoredByte(values[index]), score)) return NoScore;
    return score;
}

// The score of a move for its mover from the score of its position for the other side.
int scoreOfMove(int child) {
    if (child == NoScore) return NoScore;
    return child > 0 ? -child + 1 : child < 0 ? -child - 1 : 0;
}

// The best score of the side to move by its legal moves, NoScore when a move's value is
// missing.
int bestOfMoves(int side, bool& mated, bool& stalemated) {
    resetMoveStack();
    const int n = generateLegalMoves(side, 0);
    mated = stalemated = false;
    if (n == 0) {
        (isAttacked(kingSquareOf(side), side ^ 1) ? mated : stalemated) = true;
        return mated ? MatedScore : 0;
    }
    int best = -NoScore;
    for (int k = 0; k < n; ++k) {
        const Move m = moveListStart[0][k];
        makeMove(side, 0, m);
        int reply = storedScore(side ^ 1);
        const bool doubleStep =
            movePiece(m) == Pawn && (moveTo(m) - moveFrom(m) == 16 || moveFrom(m) - moveTo(m) == 16);
        if (doubleStep && plyState[1].epSquare != 64 && reply != NoScore) {
            const int replies = generateLegalMoves(side ^ 1, 1);
            for (int r = 0; r < replies; ++r) {
                const Move e = moveListStart[1][r];
                if (movePiece(e) != Pawn || moveTo(e) != plyState[1].epSquare) continue;
                makeMove(side ^ 1, 1, e);
                const int taken = scoreOfMove(storedScore(side));
                unmakeMove(side ^ 1, 1, e);
                reply = taken == NoScore ? NoScore : std::max(reply, taken);
            }
        }
        unmakeMove(side, 0, m);
        const int score = scoreOfMove(reply);
        if (score == NoScore) return NoScore;
        best = std::max(best, score);
    }
    return best;
}

std::string fenOfBoard(int side) {
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int code = pos.board[rank * 8 + file];
            if (code == 0) {
                ++empty;
                continue;
            }
            if (empty) fen += char('0' + empty);
            empty = 0;
            fen += code > 0 ? " PNBRQK"[code] : " pnbrqk"[-code];
        }
        if (empty) fen += char('0' + empty);
        if (rank) fen += '/';
    }
    fen += side == 0 ? " w" : " b";
    if (plyState[0].epSquare != 64)
        fen += std::string(" ") + char('a' + plyState[0].epSquare % 8) + char('1' + plyState[0].epSquare / 8);
    return fen;
}

void checkIndex(int side, uint32_t i, Tally& t) {
    const int8_t stored = store->values(tableId, side)[i];
    ++t.indices;
    TablePlacement p;
    if (!positionOfIndex(tableId, side, i, p)) {
        if (stored != 127) {
            ++t.wrong;
            std::fprintf(stderr, "side %d index %u: no position, stored %d\n", side, i, stored);
        }
        return;
    }
    ++t.legal;
    int counts[10];
    tableMaterial(tableId, counts);
    for (int8_t& square : pos.board) square = 0;
    const int* lists[2] = {p.first, p.second};
    for (int c = 0; c < 2; ++c) {
        const int sign = c == 0 ? 1 : -1;
        pos.board[lists[c][0]] = int8_t(sign * King);
        for (int type = 1; type <= 5; ++type)
            for (int slot = 0; slot < counts[5 * c + type - 1]; ++slot)
                pos.board[lists[c][4 * type + slot]] = int8_t(sign * type);
    }
    plyState[0] = PlyState{uint8_t(p.epSquare == NoEpSquare ? 64 : p.epSquare), 0, 0, 0};
    historyPly = 0;
    rebuildPosition();
    bool mated = false, stalemated = false;
    const int expected = bestOfMoves(side, mated, stalemated);
    int score = NoScore;
    tableValueScore(convertStoredByte(stored), score);
    t.mated += mated;
    t.stalemated += stalemated;
    t.decisive += score != 0 && score != NoScore;
    if (expected == NoScore || score != expected) {
        if (++t.wrong <= 20)
            std::fprintf(stderr, "%s (index %u): stored %d, by its moves %d\n", fenOfBoard(side).c_str(), i,
                         score, expected);
    }
}

// One worker's share: every PROCESSES-th block of indices, both sides.
Tally checkShare(int worker, int workers) {
    Tally t;
    const auto start = std::chrono::steady_clock::now();
    auto lastReport = start;
    for (int side = 0; side < 2; ++side) {
        const int64_t size = int64_t(store->values(tableId, side).size());
        for (int64_t begin = worker * Block; begin < size; begin += workers * Block) {
            const int64_t end = std::min(size, begin + Block);
            for (int64_t i = begin; i < end; ++i) checkIndex(side, uint32_t(i), t);
            const auto now = std::chrono::steady_clock::now();
            if (worker == 0 && now - lastReport > std::chrono::seconds(60)) {
                lastReport = now;
                std::fprintf(stderr, "%s to move: %lld%%\n", side ? "Black" : "White",
                             (long long)(100 * end / size));
            }
        }
    }
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tbgen_selfcheck TABLE_DIR TABLE [PROCESSES]\n");
        return 2;
    }
    static TableStore tables;
    store = &tables;
    tableId = tableIdOfName(argv[2]);
    const int workers = argc > 3 ? std::max(1, std::atoi(argv[3])) : 2;
    std::string failure;
    if (tableId == 0 || !tables.load(argv[1], tableId, failure)) {
        std::fprintf(stderr, "tbgen_selfcheck: %s\n", tableId ? failure.c_str() : "no such table");
        return 2;
    }
    for (int target : conversionTargets(tableId))
        if (!tables.load(argv[1], target, failure)) {
            std::fprintf(stderr, "tbgen_selfcheck: %s\n", failure.c_str());
            return 2;
        }
    const auto start = std::chrono::steady_clock::now();
    Tally total;
    int pipes[64][2];
    for (int w = 0; w < workers && w < 64; ++w) {
        if (pipe(pipes[w]) != 0) return 2;
        if (fork() == 0) {
            const Tally t = checkShare(w, workers);
            (void)!write(pipes[w][1], &t, sizeof t);
            _exit(0);
        }
        close(pipes[w][1]);
    }
    for (int w = 0; w < workers && w < 64; ++w) {
        Tally t;
        if (read(pipes[w][0], &t, sizeof t) != sizeof t) {
            std::fprintf(stderr, "tbgen_selfcheck: worker %d failed\n", w);
            return 2;
        }
        total.indices += t.indices;
        total.legal += t.legal;
        total.mated += t.mated;
        total.stalemated += t.stalemated;
        total.decisive += t.decisive;
        total.wrong += t.wrong;
        wait(nullptr);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "%s: %lld indices, %lld legal positions (%lld mated, %lld stalemated, %lld won or lost), "
        "%lld disagree with their moves; %.0f s\n",
        argv[2], (long long)total.indices, (long long)total.legal, (long long)total.mated,
        (long long)total.stalemated, (long long)total.decisive, (long long)total.wrong, seconds);
    return total.wrong == 0 ? 0 : 1;
}
