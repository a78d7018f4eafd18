// makeMove / unmakeMove for callers that hold the side as a value; the bodies live in
// makemove_inline.h so that the hot loops can take them inline for one colour.
#include "position/makemove.h"

#include "position/makemove_inline.h"

void makeMove(int side, int ply, Move m) {
    if (side == White)
        moveupdate::make<White>(ply, m);
    else
        moveupdate::make<Black>(ply, m);
}

void keepPositionForMoves(int ply) { moveupdate::keep(ply); }

void makeMoveFromKept(int side, int ply, Move m) {
    if (side == White)
        moveupdate::makeKept<White>(ply, m);
    else
        moveupdate::makeKept<Black>(ply, m);
}

void unmakeMove(int side, int ply, Move m) {
    if (side == White)
        moveupdate::unmake<White>(ply, m);
    else
        moveupdate::unmake<Black>(ply, m);
}
