// The attack test for callers that hold the colour as a value.
#include "position/attacks.h"

int isAttacked(int s, int by) { return by == White ? isAttackedBy<White>(s) : isAttackedBy<Black>(s); }
