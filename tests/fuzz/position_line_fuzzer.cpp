// The position-line reader as "setboard" and problem lines use it, then everything the engine
// does with a position it accepted: move generation, make/unmake of every move (the derived
// fields must match a rebuild after make and come back exactly after unmake), evaluation and
// a depth-2 search.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "book/position_line.h"
#include "driver/engine_state.h"
#include "eval/evaluate.h"
#include "platform/input.h"
#include "position/attacks.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/setup.h"
#include "position/signatures.h"
#include "position/tables.h"
#include "search/root_search.h"
#include "search/search_limits.h"
#include "search/time_control.h"
#include "search/transposition.h"

namespace {

// The search-side fields that make/unmake keep up to date incrementally.
struct Snapshot {
    Position position;
    int whiteMaterial, blackMaterial, whitePawnCount, blackPawnCount, whitePieceWeight, blackPieceWeight;
};

Snapshot snapshot() {
    return {pos,
            whiteMaterial,
            blackMaterial,
            whitePawnCount,
            blackPawnCount,
            whitePieceWeight,
            blackPieceWeight};
}

bool same(const Snapshot& a, const Snapshot& b) {
    return std::memcmp(&a.position, &b.position, sizeof a.position) == 0 &&
           a.whiteMaterial == b.whiteMaterial && a.blackMaterial == b.blackMaterial &&
           a.whitePawnCount == b.whitePawnCount && a.blackPawnCount == b.blackPawnCount &&
           a.whitePieceWeight == b.whitePieceWeight && a.blackPieceWeight == b.blackPieceWeight;
}

void setUpOnce() {
    resetEngineState();
    if (!allocateTranspositionTable(12)) std::abort();
    // Thinking lines and messages go nowhere; libFuzzer reports on standard error.
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    close(devNull);
    // An open, empty standard input: the search's poll sees neither a word nor the end.
    static int ends[2];
    if (pipe(ends) != 0) std::abort();
    dup2(ends[0], 0);
    resetInputReader();
}

// Every pseudo-legal move of the side to move, made and taken back.
void makeEveryMove(int side) {
    resetMoveStack();
    generateMoves(side, 0);
    const Snapshot before = snapshot();
    for (Move* m = moveListStart[0]; m < moveListStart[1]; ++m) {
        makeMove(side, 0, *m);
        // Taking a king (possible only when the line left the side not to move in check)
        // leaves a board that no rebuild describes.
        if (moveCaptured(*m) != King) {
            const Snapshot made = snapshot();
            rebuildPosition();
            if (!same(made, snapshot())) __builtin_trap();  // incremental fields drifted
        }
        isAttacked(kingSquareOf(side), side ^ 1);
        unmakeMove(side, 0, *m);
        if (!same(before, snapshot())) __builtin_trap();  // unmake did not restore the position
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        setUpOnce();
        ready = true;
    }
    // "setboard" hands over at most one line of 511 characters.
    if (size > 511) return 0;
    const std::string line(reinterpret_cast<const char*>(data), size);
    if (!readPositionLine(line.c_str(), game)) return 0;
    gameRestart(game);
    gameEngineTakesSide(game);
    loadGameIntoPosition(game);

    const int side = game.sideToMove;
    makeEveryMove(side);
    makeEveryMove(side ^ 1);

    prepareEvaluation();
    int lazyMargin = StartLazyMargin;
    evaluate(White, -30001, 30001, 0, lazyMargin);
    evaluate(Black, -30001, 30001, 0, lazyMargin);

    searchLimits.hashEnabled = 1;
    gameClock.fixedTimeMode = 1;
    gameClock.fixedMoveTime = 1 << 30;
    searchLimits.ponderEnabled = 0;
    searchLimits.bookState = 0;
    searchLimits.tablebasePieces = 0;
    searchLimits.maxDepth = 3;  // iterations 1 and 2
    forgetEarlierSearches();
    iterativeDeepening();
    return 0;
}
