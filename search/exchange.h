// Static exchange: what a capture wins once every recapture on its square has been played.
#pragma once

#include "position/board.h"
#include "position/scores.h"

// Exchange values by piece type; the king is worth more than any window so that taking it ends
// every exchange.
constexpr int ExchangeValue[7] = {0, 100, 300, 300, 500, 900, ScoreInfinity};

// Same value from a signed board code; a black piece counts like the white one, and a code
// outside -6..6 counts as an empty square.
constexpr int exchangeValueOf(int code) {
    const int type = code < 0 ? -code : code;
    return type <= King ? ExchangeValue[type] : 0;
}

// Material gain for side of capturing on to with its piece on from, after the best sequence of
// recaptures, including sliders hidden behind the capturers.
int staticExchange(int from, int to, int side);
