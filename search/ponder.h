// Thinking on the opponent's time: the engine searches the position after the reply it
// expects, and the opponent's real move, read during that search, decides what happens next.
#pragma once

#include "position/board.h"
#include "position/movegen.h"
#include "position/types.h"

// What pondering expects and what the opponent did. Written by the search (ponder and the
// words read during a search); the driver reads the outcome through ponder().
struct PonderState {
    Move predictedMove;  // the reply the engine expects (line entry 1 when pondering starts)
    int ponderHit;       // the opponent played predictedMove during pondering
    Move ponderReply;    // the opponent's move read during a search (from, to, promotion), or 0
    // The opponent's legal moves in the real position, listed before the ponder search puts
    // the expected reply on the board: a move typed during pondering must be one of them.
    Move legalReplies[MaxPositionMoves];
    int legalReplyCount;
    int ownMaxDepth;      // the depth limit of the engine's own searches, back in force after a hit
    int replyMoveNumber;  // the number of the opponent's move in the game, echoed with it
    // The reply the engine's last move expects, for a "hint" while the game is still where that
    // move left it (its ply and placement); 0 when the search left none.
    Move expectedReply;
    int expectedReplyPly;
    HashKey expectedReplyKey;
};
extern PonderState ponderState;

// After the engine's move: the reply its search expects becomes the hint while the game stays at
// ply gamePly with the placement key (the driver calls it).
void rememberExpectedReply(int gamePly, HashKey key);
// The hint for the game at ply gamePly with the placement key, 0 when there is none.
Move expectedReplyAt(int gamePly, HashKey key);

// True when the last search left an expected reply to ponder on.
bool ponderPredictionAvailable();
// Ponders on the expected reply to the game's last move, on a copy of the game (the game itself
// is left as it is); returns 1 on a ponder hit. opponentMove gets the opponent's move read
// during the search (0 if none), engineMove the settled answer on a hit.
int ponder(const GameRecord& played, Move* opponentMove, Move* engineMove);
