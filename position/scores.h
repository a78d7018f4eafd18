// Scores in centipawns for the side to move, and the values that mark mates, draws and
// tablebase results. Every layer that reads or prints a score uses these names.
#pragma once

// Beyond every score: the fully open window, and the value that sorts a move last.
constexpr int ScoreInfinity = 30001;
// The side to move is mated; a mate given in n plies scores MateScore - n.
constexpr int MateScore = 30000;
// The engine's move has just mated.
constexpr int JustMatedScore = MateScore - 1;
// Beyond this a score is a mate: the table stores it relative to the ply, and a root search
// that finds one better than the last announced settles the move.
constexpr int MateBound = 29800;
// A null-move search that falls below minus this has seen a mate threat.
constexpr int MateThreatBound = 29900;
constexpr int DrawScore = 0;
// A tablebase answer: MateScore minus the distance to mate in plies for a win, DrawScore for a
// draw, the negative for a loss; corrected by the ply where it is found.
constexpr int TablebaseMateScore = MateScore;
