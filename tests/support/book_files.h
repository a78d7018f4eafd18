// Hand-made opening books for the tests, written with the engine's own file formats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "position/types.h"

// The position reached by moves (coordinate words, "e2e4 e7e5") from the initial position,
// with the games that reached it.
struct BookLine {
    std::string moves;
    uint32_t games;
    uint32_t wins;
    uint32_t losses;
};

// Book key of the position after moves; the game record and the Position are left there.
HashKey bookKeyAfter(const std::string& moves);
// The two book files' bytes: one key and one record per line, sorted by key.
void bookFileBytes(const std::vector<BookLine>& lines, std::string& keys, std::string& records);
// Writes Torvik.bib and Zorozavadari.dor into dir.
void writeBook(const std::string& dir, const std::vector<BookLine>& lines);
void writeBytes(const std::string& path, const std::string& bytes);
std::string readBytes(const std::string& path);
// Puts the position after moves in place and fills the ply-0 move list with the legal moves
// of the side to move, as the root search does before it asks the book.
int setUpBookProbe(const std::string& moves);
// A small book for whole games: a few main lines for either colour.
std::vector<BookLine> smallOpeningBook();

// A game under way in the engine, with the small book of dir in tournament play: after the
// engine's 1. e4 from the book, words are sent and a line holding awaited waited for, times
// over; afterwards the clock shows what it showed before and the interface's 1... e5 is
// answered at once from the book with 2. Nf3, with no error on the way.
void expectTheGameGoesOnAfter(const std::string& dir, const std::string& words, const std::string& awaited,
                              int times = 1);
