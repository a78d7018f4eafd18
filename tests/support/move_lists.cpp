/*
 * Turns moves and word lists into strings that tests can compare directly.
 */
#include "support/move_lists.h"

#include <cstdio>

std::string moveText(Move m) {
    char text[8];
    // Squares count from a1 along each rank: 12 gives file 12 % 8 = 4, 'e', and rank 1 + 12 / 8 =
    // 2, so "e2".
    std::snprintf(text, sizeof text, "%c%d%c%d", 'a' + moveFrom(m) % 8, 1 + moveFrom(m) / 8,
                  'a' + moveTo(m) % 8, 1 + moveTo(m) / 8);
    std::string s = text;
    if (movePromotion(m)) s += " pnbrqk"[movePromotion(m)];
    return s;
}

std::vector<std::string> moveTexts(const Move* begin, const Move* end) {
    std::vector<std::string> out;
    for (const Move* m = begin; m < end; ++m) out.push_back(moveText(*m));
    return out;
}

std::vector<std::string> split(const std::string& words) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < words.size()) {
        size_t j = words.find(' ', i);
        if (j == std::string::npos) j = words.size();
        // Leading or repeated spaces give no empty words.
        if (j > i) out.push_back(words.substr(i, j - i));
        i = j + 1;
    }
    return out;
}
