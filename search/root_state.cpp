#include "search/root_state.h"

int lastMateScore = 0;
