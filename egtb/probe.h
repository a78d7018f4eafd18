// Endgame tablebase lookups from the search.
#pragma once

// 1 when the current Position was found in a tablebase: scoreOut gets the value for the side
// to move (TablebaseMateScore minus the distance to mate in plies, DrawScore for a draw), not yet corrected by the
// ply. 0 when no table answers.
int probeTablebase(int& scoreOut, int side);
