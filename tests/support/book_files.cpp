#include "support/book_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "book/opening_book.h"
#include "position/attacks.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/setup.h"
#include "position/signatures.h"
#include "support/engine_process.h"
#include "support/fixtures.h"

HashKey bookKeyAfter(const std::string& moves) {
    gameSetBoard(game, InitialBoard, White);
    std::istringstream words(moves);
    // An empty string applies no move and gives the key of the initial position. A word that is
    // refused is reported, and the replay goes on with the next one.
    std::string word;
    while (words >> word) EXPECT_TRUE(applyTextMove(game, word.c_str())) << word;
    loadGameIntoPosition(game);
    return computeBookKey(0, game.sideToMove);
}

void bookFileBytes(const std::vector<BookLine>& lines, std::string& keys, std::string& records) {
    std::vector<std::pair<HashKey, BookLine>> entries;
    for (const BookLine& line : lines) entries.push_back({bookKeyAfter(line.moves), line});
    // Keys and records are both written from this one sorted list, so entry i of one file belongs
    // to entry i of the other. Lines with equal keys are all kept, in no fixed order.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    keys.clear();
    records.clear();
    for (const auto& [key, line] : entries) {
        BookRecord r;
        // The 64-bit key is stored in halves: 0x1122334455667788 gives keyLow 0x55667788 and
        // keyHigh 0x11223344.
        r.keyLow = uint32_t(key);
        r.keyHigh = uint32_t(key >> 32);
        r.games = line.games;
        r.wins = line.wins;
        r.losses = line.losses;
        unsigned char bytes[BookRecordBytes];
        encodeBookRecord(r, bytes);
        records.append(reinterpret_cast<const char*>(bytes), BookRecordBytes);
        unsigned char entry[BookKeyBytes];
        encodeBookKey(key, entry);
        keys.append(reinterpret_cast<const char*>(entry), BookKeyBytes);
    }
}

void writeBook(const std::string& dir, const std::vector<BookLine>& lines) {
    std::string keys, records;
    bookFileBytes(lines, keys, records);
    writeBytes(dir + "/" + BookKeyFileName, keys);
    writeBytes(dir + "/" + BookStatisticsFileName, records);
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // A failed ASSERT leaves only this function, so the caller still runs on after it.
    ASSERT_TRUE(out.good()) << path;
}

std::string readBytes(const std::string& path) {
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

int setUpBookProbe(const std::string& moves) {
    bookKeyAfter(moves);
    const int side = game.sideToMove;
    resetMoveStack();
    generateLegalMoves(side, 0);
    return side;
}

std::vector<BookLine> smallOpeningBook() {
    // Game counts add up along the moves: the 60 games of e2e4 are the 30 with e7e5 and the 30
    // with c7c5.
    return {
        {"e2e4", 60, 25, 15},
        {"d2d4", 40, 18, 10},
        {"e2e4 e7e5", 30, 10, 10},
        {"e2e4 c7c5", 30, 12, 9},
        {"e2e4 e7e5 g1f3", 30, 12, 8},
        {"e2e4 c7c5 g1f3", 30, 13, 8},
        {"d2d4 d7d5", 25, 8, 9},
        {"d2d4 g8f6", 15, 5, 5},
        {"d2d4 d7d5 c2c4", 25, 11, 6},
        {"d2d4 g8f6 c2c4", 15, 6, 4},
        // Replies to the usual first moves of an opponent.
        {"e2e4 e7e5 g1f3 b8c6", 30, 9, 11},
        {"d2d4 d7d5 c2c4 e7e6", 25, 7, 9},
        {"c2c4", 10, 4, 3},
        {"c2c4 e7e5", 10, 4, 4},
        {"g1f3", 10, 4, 3},
        {"g1f3 d7d5", 10, 4, 4},
        {"b1c3", 5, 2, 2},
        {"b1c3 d7d5", 5, 2, 2},
        {"e2e3", 5, 2, 2},
        {"e2e3 e7e5", 5, 2, 2},
        {"d2d3", 5, 2, 2},
        {"d2d3 e7e5", 5, 2, 2},
    };
}

void expectTheGameGoesOnAfter(const std::string& dir, const std::string& words, const std::string& awaited,
                              int times) {
    writeBook(dir, smallOpeningBook());
    writeBytes(dir + "/Torvik4.ini", "[OpeningBook]\nTournament=1\n");
    EngineSession session({"xboard"}, dir);
    // An increment: every move the engine plays changes the clock.
    session.send("new\nlevel 0 5 10\nsd 3\ngo\n");
    EXPECT_EQ(session.waitForLine(". ... "), "1. ... e2e4");
    session.send("horloge\n");
    const std::string clock = session.waitForLine("Temps restant");
    ASSERT_NE(clock, "") << session.transcript();
    for (int i = 0; i < times; ++i) {
        session.send(words);
        EXPECT_NE(session.waitForLine(awaited), "") << session.transcript();
    }
    session.send("horloge\n");
    // The whole line must be the same text as before the words were sent.
    EXPECT_EQ(session.waitForLine("Temps restant"), clock);
    session.send("e7e5\n");
    EXPECT_EQ(session.waitForLine(". ... "), "2. ... g1f3") << session.transcript();
    // waitForLine starts a new list of skipped lines on each call, so these are the lines between
    // the second clock answer and the engine's reply.
    for (const std::string& line : session.skippedLines())
        EXPECT_TRUE(line.find("Error") == std::string::npos && line.find("Illegal") == std::string::npos)
            << line;
    session.send("quit\n");
    EXPECT_EQ(session.waitForExit(), 0);
}
