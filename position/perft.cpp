// Leaf counting of the legal move tree.
#include "position/perft.h"

#include <cstdio>

#include "platform/clock.h"
#include "position/board.h"
#include "position/makemove_inline.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/setup.h"

namespace {

// The deepest chain of the widest pseudo-legal lists must fit the shared move stack, and the
// ply records end at MaxPly; nobody waits for a count this deep anyway.
constexpr int MaxPerftDepth = 24;

inline uint64_t hundredths() { return tickMilliseconds() / 10; }

// Every legal move is made and taken back, the leaves' too: the count checks generation and
// make/unmake together, and its timing measures exactly that work. The list is legal as
// generated, so no move is tested after it is made. One instance per colour, so that make and
// unmake come inline without a colour test.
// LastPly: the node is one ply above the leaves and not the root, so each move only counts
// (the child would only count itself) and nothing is printed; its loop is kept apart so that
// it carries nothing else.
template <int C, bool LastPly>
uint64_t countNode(int depth, int ply) {
    Move* const start = moveListStart[ply];
    Move* const end = generateLegal(ply, C, start);
    endMoveList(ply, end);
    uint64_t leaves = 0;
    const moveupdate::NodeStart node = moveupdate::keepNode(ply);
    for (Move* m = start; m < end; ++m) {
        const Move move = *m;
        moveupdate::makeKept<C>(node, move);
        if constexpr (LastPly) {
            ++leaves;
        } else {
            if (ply == 0) {
                moveToText(stdout, move);
                fputs("\n", stdout);
            }
            if (depth == 1)
                ++leaves;
            else if (depth == 2)
                leaves += countNode<C ^ 1, true>(1, ply + 1);
            else
                leaves += countNode<C ^ 1, false>(depth - 1, ply + 1);
        }
        moveupdate::unmake<C>(node, move);
    }
    return leaves;
}

}  // namespace

uint64_t perftNode(int side, int depth, int ply) {
    if (depth <= 0) return 1;
    return side == White ? countNode<White, false>(depth, ply) : countNode<Black, false>(depth, ply);
}

uint64_t perft(int depth) {
    if (depth < 0 || depth > MaxPerftDepth) {
        std::printf("Profondeur de perft impossible : %d\n", depth);
        std::fflush(stdout);
        return 0;
    }
    const uint64_t t0 = hundredths();
    // The game goes back to its recorded start, and White moves first whatever that position says.
    gameRestart(game);
    loadGameIntoPosition(game);
    resetMoveStack();
    const uint64_t leaves = perftNode(White, depth, 0);
    const uint64_t t = hundredths() - t0;
    printf("Nombre noeud : %llu T : %.2fs\n", (unsigned long long)leaves, double(t) / 100);
    if (t != 0) printf("%llu noeuds/seconde\n", (unsigned long long)(leaves * 100 / t));
    fflush(stdout);
    return leaves;
}
