#include "egtb/probe.h"

// No tablebase reader yet: every position is unknown.
int probeTablebase(int& scoreOut, int) {
    scoreOut = 0;
    return 0;
}
