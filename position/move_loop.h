// The timed loop of the "perf" speed test: generation at ply 0, then every move made and taken
// back, with a caller's step in between (nothing, or an evaluation). A template, so that the
// step comes inline as it did when the loop was written out.
#pragma once

#include "position/board.h"
#include "position/makemove_inline.h"
#include "position/movegen.h"

template <int C, class Step>
void generateMakeUnmake(int repetitions, Step step) {
    for (int i = 0; i < repetitions; ++i) {
        generateMoves(C, 0);
        for (Move* m = moveListStart[0]; m < moveListStart[1]; ++m) {
            moveupdate::make<C>(0, *m);
            step();
            moveupdate::unmake<C>(0, *m);
        }
    }
}

template <class Step>
void generateMakeUnmake(int side, int repetitions, Step step) {
    if (side == White)
        generateMakeUnmake<White>(repetitions, step);
    else
        generateMakeUnmake<Black>(repetitions, step);
}
