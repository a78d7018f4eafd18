// Protocol 2's words that change nothing of the game, answered alike between moves and during a
// search or an analysis.
#pragma once

#include "position/types.h"

// "ping N": "pong N" (every word before it is done by then).
void answerPing();
// "otim N": the opponent's clock, read and not used.
void readOpponentClock();
// "draw": accepted ("offer draw") when the engine's latest score says it stands worse;
// otherwise nothing, which declines it.
void answerDrawOffer();
// "name ...", "rating ...", "accepted ..." and the like: the rest of the line is dropped.
void skipRestOfLine();
// "Hint: e2e4"; nothing for 0.
void printHint(Move m);
// "bk" when the engine has no book move to show: a line for the interface's window.
void printNoBookMove();
// "." during an analysis: the last analysis search's elapsed hundredths, nodes, depth, and root
// moves left and in all.
void printAnalysisStatus();
