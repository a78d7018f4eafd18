// Root-search state that outlives a single search.
#pragma once

// Root score of the last search that found a mate (above 29800); 0 again at a new game.
extern int lastMateScore;
