// Moves and move lists as text, for comparing generator and picker output with expectations.
#pragma once

#include <string>
#include <vector>

#include "position/types.h"

// "e2e4", with the promotion piece's letter after it ("a7a8q").
std::string moveText(Move m);
// The moves of [begin, end) as texts, in list order.
std::vector<std::string> moveTexts(const Move* begin, const Move* end);
// The words of a space-separated line ("e2e4 d2d4" -> {"e2e4", "d2d4"}).
std::vector<std::string> split(const std::string& words);
