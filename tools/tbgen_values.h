// Values of positions while tables are made: the stored signed byte, and the same as an
// outcome for the side to move that orders like the choice of a player (a quicker mate above a
// slower one, any win above a draw, a draw above any loss, a slower loss above a quicker one).
//
// The byte: a win in m moves is 127 - m (m up to 126) and -128 for m = 127; a loss in m moves
// (0: mated now) is -126 + m (m up to 125) and -127 for m = 126; 0 a draw; 127 no information.
#pragma once

#include <cstdint>

constexpr int8_t NoInformationByte = 127;
constexpr int8_t DrawByte = 0;

// Outcomes: MateOutcome - plies for a win in that many plies, plies - MateOutcome for a loss,
// 0 for a draw.
constexpr int MateOutcome = 1000;
constexpr int UnknownOutcome = -2 * MateOutcome;  // not settled (yet)

// The longest distances the byte holds: a win in 127 moves, a loss in 126.
constexpr int LongestWinPlies = 253;
constexpr int LongestLossPlies = 252;

inline int8_t byteOfPlies(int plies) {
    const int moves = (plies + 1) / 2;
    if (plies % 2) return int8_t(moves == 127 ? -128 : 127 - moves);
    return int8_t(moves == 126 ? -127 : -126 + moves);
}

// Plies to mate of a stored win or loss byte, -1 for a draw or no information.
inline int pliesOfByte(int b) {
    if (b >= 1 && b <= 126) return 2 * (127 - b) - 1;
    if (b == -128) return LongestWinPlies;
    if (b == -127) return LongestLossPlies;
    if (b <= -1) return 2 * (b + 126);
    return -1;
}

inline int outcomeOfPlies(int plies) { return plies % 2 ? MateOutcome - plies : plies - MateOutcome; }
// Plies to mate of a decisive outcome.
inline int pliesOfOutcome(int outcome) { return MateOutcome - (outcome > 0 ? outcome : -outcome); }

inline int outcomeOfByte(int b) {
    const int plies = pliesOfByte(b);
    if (plies >= 0) return outcomeOfPlies(plies);
    return b == DrawByte ? 0 : UnknownOutcome;
}

inline int8_t byteOfOutcome(int outcome) {
    return outcome == 0 ? DrawByte : byteOfPlies(pliesOfOutcome(outcome));
}

// The outcome for the side that moves into a position of this outcome for its opponent.
inline int outcomeOfMove(int child) {
    if (child == UnknownOutcome) return UnknownOutcome;
    return -child + (child > 0) - (child < 0);
}
