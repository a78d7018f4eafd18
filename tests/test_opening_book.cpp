// The opening book on hand-made books: key search, records, the weighted choice and its
// edge cases, damaged files, and the book answering for the root search.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "book/opening_book.h"
#include "driver/engine_state.h"
#include "position/board.h"
#include "position/movegen.h"
#include "search/root_search.h"
#include "search/search_limits.h"
#include "search/search_state.h"
#include "support/book_files.h"
#include "support/capture_output.h"
#include "support/engine_process.h"
#include "support/move_lists.h"
#include "support/search_setup.h"

namespace {

std::string dir;

void openQuietly(int tournament = 0) {
    StdoutCapture captured;
    openBook(dir.c_str(), tournament);
}

// The moves the book gives for the position after moves, over many seeds ("" for none).
std::set<std::string> choices(const std::string& moves, int seeds = 400) {
    std::set<std::string> seen;
    for (int seed = 0; seed < seeds; ++seed) {
        const int side = setUpBookProbe(moves);
        seedBookRandom(seed * 7919);
        const Move m = probeBook(side);
        seen.insert(m ? moveText(m) : "");
    }
    return seen;
}

class OpeningBook : public ::testing::Test {
   protected:
    void SetUp() override { dir = makeTempDir(); }
    void TearDown() override { closeBook(); }
};

}  // namespace

TEST_F(OpeningBook, WeightingRules) {
    struct Case {
        const char* name;
        std::vector<BookLine> book;
        int tournament;
        std::set<std::string> expected;  // exactly the moves that come out over many seeds
    };
    const std::vector<Case> cases = {
        {"5 of 100 games is at the 9% threshold: never chosen",
         {{"e2e4", 95, 40, 30}, {"d2d4", 5, 5, 0}},
         0,
         {"e2e4"}},
        {"10 of 100 games passes the threshold",
         {{"e2e4", 90, 40, 30}, {"d2d4", 10, 8, 0}},
         0,
         {"e2e4", "d2d4"}},
        {"games without a win weigh nothing", {{"e2e4", 50, 0, 10}, {"d2d4", 50, 10, 30}}, 0, {"d2d4"}},
        {"games without a win weigh nothing in tournament play",
         {{"e2e4", 50, 0, 10}, {"d2d4", 50, 10, 30}},
         1,
         {"d2d4"}},
        {"no move with a win: no book move, even in tournament play",
         {{"e2e4", 50, 0, 10}, {"d2d4", 50, 0, 0}},
         1,
         {""}},
        {"tournament play takes the largest weight",
         {{"e2e4", 50, 20, 20}, {"d2d4", 50, 30, 10}},
         1,
         {"d2d4"}},
        {"wins and losses beyond the games: a damaged record weighs nothing",
         {{"e2e4", 50, 40, 40}, {"d2d4", 50, 10, 10}},
         0,
         {"d2d4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBook(dir, c.book);
        openQuietly(c.tournament);
        EXPECT_EQ(choices(""), c.expected);
    }
}

TEST_F(OpeningBook, TournamentTieGoesToTheEarlierRootMove) {
    writeBook(dir, {{"g1f3", 40, 10, 10}, {"e2e4", 40, 10, 10}, {"d2d4", 40, 10, 10}});
    openQuietly(1);
    setUpBookProbe("");
    std::string first;
    for (Move* m = moveListStart[0]; m < moveListStart[1] && first.empty(); ++m) {
        const std::string t = moveText(*m);
        if (t == "g1f3" || t == "e2e4" || t == "d2d4") first = t;
    }
    EXPECT_EQ(choices(""), std::set<std::string>{first});
}

TEST_F(OpeningBook, WeightsFollowTheResults) {
    // 3:1 in points gives 27:1 in weight: the weaker move comes out now and then only.
    writeBook(dir, {{"e2e4", 100, 75, 25}, {"d2d4", 100, 25, 75}});
    openQuietly();
    int strong = 0;
    const int seeds = 2000;
    for (int seed = 0; seed < seeds; ++seed) {
        const int side = setUpBookProbe("");
        seedBookRandom(seed);
        if (moveText(probeBook(side)) == "e2e4") ++strong;
    }
    EXPECT_GT(strong, seeds * 90 / 100);
    EXPECT_LT(strong, seeds);
}

TEST_F(OpeningBook, OnlyBookPositionsAreAnswered) {
    writeBook(dir, smallOpeningBook());
    openQuietly();
    EXPECT_EQ(choices("e2e4"), (std::set<std::string>{"e7e5", "c7c5"}));
    EXPECT_EQ(choices("e2e4 e7e5"), std::set<std::string>{"g1f3"});
    // Not in the book, though a move from it would lead into the book by transposition.
    EXPECT_EQ(choices("g1f3 g8f6"), std::set<std::string>{""});
    EXPECT_EQ(choices("a2a3"), std::set<std::string>{""});
}

TEST_F(OpeningBook, TheStartPositionIsAlwaysInTheBook) {
    // Only the positions after the first moves are stored, not the start position itself.
    writeBook(dir, {{"e2e4", 10, 5, 2}});
    openQuietly();
    EXPECT_EQ(choices(""), std::set<std::string>{"e2e4"});
}

TEST_F(OpeningBook, KeySearchAndRecords) {
    const std::vector<BookLine> book = smallOpeningBook();
    writeBook(dir, book);
    openQuietly();
    std::string keys, records;
    bookFileBytes(book, keys, records);
    for (const BookLine& line : book) {
        SCOPED_TRACE(line.moves);
        const int64_t index = findBookKey(bookKeyAfter(line.moves));
        ASSERT_GE(index, 0);
        BookRecord r;
        ASSERT_TRUE(readBookRecord(index, r));
        EXPECT_EQ(HashKey(r.keyHigh) << 32 | r.keyLow, bookKeyAfter(line.moves));
        EXPECT_EQ(r.games, line.games);
        EXPECT_EQ(r.wins, line.wins);
        EXPECT_EQ(r.losses, line.losses);
    }
    EXPECT_EQ(findBookKey(bookKeyAfter("h2h4")), -1);
    EXPECT_EQ(findBookKey(0), -1);
    EXPECT_EQ(findBookKey(~0ull), -1);
    BookRecord r;
    EXPECT_FALSE(readBookRecord(int64_t(book.size()), r));
    EXPECT_FALSE(readBookRecord(-1, r));
    closeBook();
    EXPECT_EQ(findBookKey(bookKeyAfter("e2e4")), -1);
}

TEST_F(OpeningBook, AnnotationChangesOnlyItsField) {
    const std::vector<BookLine> book = smallOpeningBook();
    writeBook(dir, book);
    openQuietly();
    const std::string path = dir + "/" + BookStatisticsFileName;
    const std::string before = readBytes(path);
    const int64_t index = findBookKey(bookKeyAfter("d2d4 d7d5 c2c4"));
    ASSERT_GE(index, 0);
    writeBookAnnotation(index, 2 | 16);
    std::string expected = before;
    const size_t field = size_t(index) * BookRecordBytes + 20;
    expected[field] = char(18);
    EXPECT_EQ(readBytes(path), expected);
    BookRecord r;
    ASSERT_TRUE(readBookRecord(index, r));
    EXPECT_EQ(r.annotation, 18u);

    // Indices outside the file change nothing and add nothing.
    writeBookAnnotation(int64_t(book.size()), 1);
    writeBookAnnotation(-1, 1);
    EXPECT_EQ(readBytes(path), expected);
    // Without a statistics file there is nothing to annotate, and none is created.
    std::remove(path.c_str());
    writeBookAnnotation(index, 1);
    EXPECT_EQ(readBytes(path), "");
    EXPECT_FALSE(readBookRecord(index, r));
}

TEST_F(OpeningBook, DamagedFilesGiveNoMoveAndNeverCrash) {
    std::string keys, records;
    bookFileBytes(smallOpeningBook(), keys, records);
    std::string reversed;
    for (size_t i = keys.size(); i >= 8; i -= 8) reversed += keys.substr(i - 8, 8);
    // Cut inside the first record that a reply to 1.e4 needs.
    auto indexOf = [&](const char* moves) {
        const HashKey k = bookKeyAfter(moves);
        std::string entry;  // low word first, both little-endian
        for (int b = 0; b < 8; ++b) entry += char(k >> (8 * b));
        size_t i = 0;
        while (i < keys.size() && keys.compare(i, 8, entry) != 0) i += 8;
        return i / 8;
    };
    const size_t cut = std::min(indexOf("e2e4 e7e5"), indexOf("e2e4 c7c5")) * BookRecordBytes + 17;
    std::string swapped = records;  // the records of the first two keys exchanged
    swapped.replace(0, 80, records.substr(40, 40) + records.substr(0, 40));
    std::string otherKeys, otherRecords;  // another book of as many positions, none in common
    std::vector<BookLine> other;
    const char* const replies[] = {"a7a6", "b7b6", "c7c6", "d7d6", "e7e6", "f7f6", "g7g6", "h7h6",
                                   "a7a5", "b7b5", "c7c5", "d7d5", "e7e5", "f7f5", "g7g5", "h7h5"};
    for (size_t i = 0; i < keys.size() / 8; ++i)
        other.push_back({std::string("a2a3 ") + replies[i % 16] + (i < 16 ? "" : " h2h3"), 10, 5, 5});
    bookFileBytes(other, otherKeys, otherRecords);
    const std::string positions = std::to_string(keys.size() / 8);
    struct Case {
        const char* name;
        std::string keys, records;
        bool keyFile, opened;
        std::string problem;             // the second line when the book is refused
        std::set<std::string> expected;  // after 1.e4
    };
    // A key file that cannot be read is only reported; one that is there but does not fit its
    // statistics file is refused with the reason.
    const std::vector<Case> cases = {
        {"the book as written", keys, records, true, true, "", {"e7e5", "c7c5"}},
        {"no key file", "", records, false, false, "", {""}},
        {"an empty key file", "", records, true, true, "", {""}},
        {"a key file of less than one entry", keys.substr(0, 5), records, true, true, "", {""}},
        {"trailing bytes after the last key are ignored",
         keys + "abc",
         records,
         true,
         true,
         "",
         {"e7e5", "c7c5"}},
        {"keys in descending order",
         reversed,
         records,
         true,
         false,
         "Torvik.bib n'est pas trié (entrée 1)",
         {""}},
        {"no statistics file",
         keys,
         "",
         true,
         false,
         "Zorozavadari.dor illisible (No such file or directory)",
         {""}},
        {"a statistics file cut short",
         keys,
         records.substr(0, cut),
         true,
         false,
         "Zorozavadari.dor a " + std::to_string(cut) + " octets, " + std::to_string(records.size()) +
             " attendus pour les " + positions + " positions de Torvik.bib",
         {""}},
        {"a key file cut inside an entry",
         keys.substr(0, keys.size() - 3),
         records,
         true,
         false,
         "Zorozavadari.dor a " + std::to_string(records.size()) + " octets, " +
             std::to_string(records.size() - 40) + " attendus pour les " +
             std::to_string(keys.size() / 8 - 1) + " positions de Torvik.bib",
         {""}},
        {"records that belong to other keys",
         keys,
         swapped,
         true,
         false,
         "l'enregistrement 0 de Zorozavadari.dor n'est pas celui de Torvik.bib",
         {""}},
        {"the statistics file of another book",
         keys,
         otherRecords,
         true,
         false,
         "l'enregistrement 0 de Zorozavadari.dor n'est pas celui de Torvik.bib",
         {""}},
    };
    ASSERT_NE(otherRecords.substr(0, 8), records.substr(0, 8));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((dir + "/" + BookKeyFileName).c_str());
        std::remove((dir + "/" + BookStatisticsFileName).c_str());
        if (c.keyFile) writeBytes(dir + "/" + BookKeyFileName, c.keys);
        if (!c.records.empty()) writeBytes(dir + "/" + BookStatisticsFileName, c.records);
        StdoutCapture captured;
        EXPECT_EQ(openBook(dir.c_str(), 0), c.opened);
        const std::string line = captured.text();
        EXPECT_EQ(line, std::string(c.opened ? "" : "ERREUR : ") + "Bibliothèque d'ouverture (" + dir +
                            ")\n" +
                            (c.problem.empty() ? "" : "ERREUR : livre inutilisable, " + c.problem + "\n"));
        const std::set<std::string> seen = choices("e2e4", 50);
        for (const std::string& m : seen) EXPECT_TRUE(c.expected.count(m)) << m;
    }
}

// The files change after the book was opened (the statistics file is read at every probe):
// a move whose record is now missing, or carries another key, is not a book move; the others
// still are.
TEST_F(OpeningBook, RecordsChangedAfterOpeningKeepOnlyThoseMovesOut) {
    const std::vector<BookLine> book = {{"e2e4", 50, 20, 10}, {"d2d4", 50, 20, 10}};
    writeBook(dir, book);
    std::string keys, records;
    bookFileBytes(book, keys, records);
    const bool e4First = bookKeyAfter("e2e4") < bookKeyAfter("d2d4");
    openQuietly();
    EXPECT_EQ(choices(""), (std::set<std::string>{"e2e4", "d2d4"}));
    writeBytes(dir + "/" + BookStatisticsFileName, records.substr(0, BookRecordBytes));
    EXPECT_EQ(choices(""), std::set<std::string>{e4First ? "e2e4" : "d2d4"});
    writeBytes(dir + "/" + BookStatisticsFileName,
               records.substr(BookRecordBytes) + records.substr(0, BookRecordBytes));
    EXPECT_EQ(choices(""), std::set<std::string>{""});
}

// The root search asks the book while its counter is 1 to 4: a book move resets it to 1 and
// is played at once with score 0 and no expected reply; every search without one counts up.
TEST_F(OpeningBook, RootSearchCountsSearchesWithoutABookMove) {
    setUpSearchSuite();
    writeBook(dir, smallOpeningBook());
    openQuietly(1);
    startFreshSearch();
    searchLimits.maxDepth = 3;
    struct Step {
        const char* fen;
        int stateBefore, stateAfter;
        bool bookMove;
    };
    const char* const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const char* const outOfBook = "rnbqkbnr/pppppppp/8/8/8/P7/1PPPPPPP/RNBQKBNR b KQkq - 0 1";
    const std::vector<Step> steps = {
        {start, 1, 1, true},      {outOfBook, 1, 2, false}, {start, 3, 1, true},
        {outOfBook, 4, 5, false}, {start, 5, 6, false},     {start, 0, 1, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.fen) + " state " + std::to_string(s.stateBefore));
        setPositionEngineToMove(s.fen);
        searchLimits.bookState = s.stateBefore;
        StdoutCapture captured;
        const int score = iterativeDeepening();
        EXPECT_EQ(searchLimits.bookState, s.stateAfter);
        if (s.bookMove) {
            EXPECT_EQ(score, 0);
            EXPECT_EQ(moveText(searchStack[0].pv[0]), "e2e4");
            EXPECT_EQ(searchStack[0].pv[1], 0);
            EXPECT_EQ(captured.text(), "");
        } else {
            EXPECT_NE(captured.text(), "");  // searched: thinking lines
        }
    }
}

namespace {

bool isThinkingLine(const std::string& line) {
    int depth = 0, score = 0, seconds = 0;
    long nodes = 0;
    return std::sscanf(line.c_str(), "%d %d %d %ld", &depth, &score, &seconds, &nodes) == 4;
}

// Waits for the engine's next move line; no thinking line may come before it when it is a
// book move.
std::string nextEngineMove(EngineSession& session, bool fromBook) {
    const std::string line = session.waitForLine(". ... ");
    bool thought = false;
    for (const std::string& l : session.skippedLines()) thought = thought || isThinkingLine(l);
    EXPECT_EQ(thought, !fromBook) << session.transcript();
    return line;
}

}  // namespace

// The two installed files in the book folder (here the working directory, in tournament
// play so that the moves are known): the engine plays book moves for either colour at once,
// then searches when the book has nothing.
TEST(BookInTheEngine, PlaysBookMovesWithoutSearching) {
    const std::string dir = makeTempDir();
    writeBook(dir, smallOpeningBook());
    std::ofstream(dir + "/Torvik4.ini") << "[OpeningBook]\nTournament=1\n";
    EngineSession session({"xboard"}, dir);
    EXPECT_EQ(session.waitForLine("Bibliothèque d'ouverture"), "Bibliothèque d'ouverture (" + dir + ")");
    // Pondering on: a book move predicts no reply, so nothing is pondered after it.
    session.send("new\nhard\nsd 3\ngo\n");
    EXPECT_EQ(nextEngineMove(session, true), "1. ... e2e4");
    session.send("e7e5\n");
    EXPECT_EQ(nextEngineMove(session, true), "2. ... g1f3");
    EXPECT_EQ(session.transcript().find("Je suppose"), std::string::npos);
    session.send("easy\nb8c6\n");
    nextEngineMove(session, false);
    // A new game: the engine plays Black and answers from the book again.
    session.send("new\ne2e4\n");
    EXPECT_EQ(nextEngineMove(session, true), "2. ... c7c5");
    session.send("quit\n");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(BookInTheEngine, BookFolderFromTheConfiguration) {
    const std::string dir = makeTempDir();
    const std::string books = dir + "/livres";
    ASSERT_EQ(mkdir(books.c_str(), 0755), 0);
    writeBook(books, {{"d2d4", 10, 5, 1}});
    std::ofstream(dir + "/Torvik4.ini") << "[OpeningBook]\nPath=" << books << "\n";
    EngineSession session({}, dir);
    EXPECT_EQ(session.waitForLine("Bibliothèque d'ouverture"), "Bibliothèque d'ouverture (" + books + ")");
    session.send("go\n");
    EXPECT_EQ(nextEngineMove(session, true), "1. ... d2d4");
    session.send("quit\n");
    EXPECT_EQ(session.waitForExit(), 0);
}

// tests/data/small_book holds the small book for games under the xboard GUI; it must stay
// what the book lines give (TORVIK_WRITE_FIXTURES=1 writes it again).
TEST(SmallBookFixture, MatchesItsLines) {
    std::string keys, records;
    bookFileBytes(smallOpeningBook(), keys, records);
    const std::string dir = std::string(TORVIK_TEST_DATA) + "/small_book";
    if (std::getenv("TORVIK_WRITE_FIXTURES")) writeBook(dir, smallOpeningBook());
    EXPECT_EQ(readBytes(dir + "/" + BookKeyFileName), keys);
    EXPECT_EQ(readBytes(dir + "/" + BookStatisticsFileName), records);
}

// Four searches in a row without a book move give the book up; "new" takes it back.
TEST(BookInTheEngine, NewGameConsultsTheBookAgain) {
    const std::string dir = makeTempDir();
    writeBook(dir, smallOpeningBook());
    EngineSession session({}, dir);
    const std::string outOfBook = "setboard rnbqkbnr/pppppppp/8/8/8/P7/1PPPPPPP/RNBQKBNR w KQkq - 0 1\ngo\n";
    session.send("sd 2\n");
    for (int i = 0; i < 4; ++i) {
        session.send(outOfBook);
        nextEngineMove(session, false);
    }
    session.send("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\ngo\n");
    nextEngineMove(session, false);
    session.send("new\ngo\n");
    nextEngineMove(session, true);
    session.send("quit\n");
    EXPECT_EQ(session.waitForExit(), 0);
}

// A book damaged while the engine was not running: it says so at start-up, with the reason,
// and plays from its search.
TEST(BookInTheEngine, ADamagedBookIsRefusedAtStartUp) {
    std::string keys, records;
    bookFileBytes(smallOpeningBook(), keys, records);
    std::string otherKeys, otherRecords;
    bookFileBytes({{"d2d4", 10, 5, 1}}, otherKeys, otherRecords);
    const struct {
        const char* name;
        std::string keys, records;
        const char* problem;
    } cases[] = {
        {"the key file cut short", keys.substr(0, keys.size() - 5), records, "octets, "},
        {"the statistics file cut short", keys, records.substr(0, records.size() / 2), "octets, "},
        {"the key file of another book", otherKeys, records, "octets, "},
        {"the statistics file of another book", keys, otherRecords, "octets, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = makeTempDir();
        writeBytes(dir + "/" + BookKeyFileName, c.keys);
        writeBytes(dir + "/" + BookStatisticsFileName, c.records);
        std::ofstream(dir + "/Torvik4.ini") << "[OpeningBook]\nTournament=1\n";
        EngineSession session({"xboard"}, dir);
        EXPECT_EQ(session.waitForLine("Bibliothèque d'ouverture"),
                  "ERREUR : Bibliothèque d'ouverture (" + dir + ")");
        EXPECT_NE(session.waitForLine("ERREUR : livre inutilisable, ").find(c.problem), std::string::npos);
        session.send("new\nsd 2\ngo\n");
        nextEngineMove(session, false);
        session.send("quit\n");
        EXPECT_EQ(session.waitForExit(), 0);
    }
}

// The small book and, beside it, every position three plies after 1. a3, 1. a4, 1. h3 or
// 1. h4 (never chosen: no wins): a key file of several pages.
std::vector<BookLine> largeBook() {
    std::vector<BookLine> book = smallOpeningBook();
    std::set<HashKey> keys;
    for (const BookLine& line : book) keys.insert(bookKeyAfter(line.moves));
    for (const char* first : {"a2a3", "a2a4", "h2h3", "h2h4"}) {
        setUpBookProbe(first);
        for (const std::string& second : moveTexts(moveListStart[0], moveListStart[1])) {
            setUpBookProbe(std::string(first) + " " + second);
            for (const std::string& third : moveTexts(moveListStart[0], moveListStart[1])) {
                const std::string moves = std::string(first) + " " + second + " " + third;
                if (keys.insert(bookKeyAfter(moves)).second) book.push_back({moves, 1, 0, 1});
            }
            setUpBookProbe(first);
        }
    }
    return book;
}

// Installing a book by copying its files over the ones the engine has open: the engine goes on
// with the keys it read at start-up, leaves out the records that no longer match them, and
// never falls over (a mapping of the key file would fault at the first probe that touches a
// page past the file's new end).
TEST(BookInTheEngine, ABookCopiedOverTheOneInUseNeverStopsTheEngine) {
    const std::string dir = makeTempDir();
    const std::vector<BookLine> book = largeBook();
    ASSERT_GT(book.size(), 2u * 4096 / 8);  // the first step of a key search is past the first page
    writeBook(dir, book);
    std::ofstream(dir + "/Torvik4.ini") << "[OpeningBook]\nTournament=1\n";
    EngineSession session({"xboard"}, dir);
    session.send("new\nsd 2\ngo\n");
    EXPECT_EQ(nextEngineMove(session, true), "1. ... e2e4");
    // As cp does: the same files, cut to nothing and written again, here smaller.
    writeBook(dir, {{"d2d4", 10, 5, 1}});
    session.send("e7e5\n");
    EXPECT_NE(session.waitForLine("2. ... "), "") << session.transcript();
    session.send("b8c6\n");
    EXPECT_NE(session.waitForLine("3. ... "), "") << session.transcript();
    // The keys in use are still those read at start-up: the new book is for the next start.
    writeBook(dir, book);
    session.send("new\ngo\n");
    EXPECT_EQ(nextEngineMove(session, true), "1. ... e2e4");
    session.send("quit\n");
    EXPECT_EQ(session.waitForExit(), 0) << session.transcript();
}
