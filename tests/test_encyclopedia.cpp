// The book builder on real games and hand-made ones: its records are checked against positions
// counted here independently, and its modes, limits and messages on their own cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "book/eco_table.h"
#include "book/encyclopedia.h"
#include "book/opening_book.h"
#include "book/pgn_tokenizer.h"
#include "platform/input.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/setup.h"
#include "position/signatures.h"
#include "support/book_files.h"
#include "support/capture_output.h"
#include "support/engine_process.h"
#include "support/fixtures.h"

namespace fs = std::filesystem;

namespace {

const std::string Fixture = std::string(TORVIK_TEST_DATA) + "/encyclopedia_games.pgn";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

struct Record {
    uint64_t key;
    uint32_t games, wins, losses, annotation;
};

uint32_t word(const std::string& bytes, size_t at) {
    uint32_t w = 0;
    for (int i = 3; i >= 0; --i) w = w << 8 | static_cast<unsigned char>(bytes[at + size_t(i)]);
    return w;
}

// The two book files of a run, read back; every record must repeat its key.
std::vector<Record> readBook(const std::string& stem) {
    const std::string keys = readFile(stem + "_encyclopedie.cle");
    const std::string stats = readFile(stem + "_zorozavadari.dor");
    EXPECT_EQ(keys.size() % 8, 0u);
    EXPECT_EQ(stats.size(), keys.size() / 8 * 40);
    std::vector<Record> records;
    for (size_t i = 0; i < keys.size() / 8 && (i + 1) * 40 <= stats.size(); ++i) {
        const uint64_t key = uint64_t(word(keys, i * 8 + 4)) << 32 | word(keys, i * 8);
        EXPECT_EQ(word(stats, i * 40), word(keys, i * 8));
        EXPECT_EQ(word(stats, i * 40 + 4), word(keys, i * 8 + 4));
        records.push_back({key, word(stats, i * 40 + 8), word(stats, i * 40 + 12), word(stats, i * 40 + 16),
                           word(stats, i * 40 + 20)});
    }
    return records;
}

const int64_t DefaultMemory = EncyclopediaOptions{}.memoryBytes;

EncyclopediaFigures build(const std::string& path, int depth = 20, int64_t memoryBytes = DefaultMemory,
                          std::string* output = nullptr, int mergeFanIn = EncyclopediaOptions{}.mergeFanIn) {
    EncyclopediaOptions options;
    options.depth = depth;
    options.memoryBytes = memoryBytes;
    options.mergeFanIn = mergeFanIn;
    quietStandardInput();
    StdoutCapture capture;
    const EncyclopediaFigures figures = runEncyclopedia(path.c_str(), options);
    const std::string text = capture.text();
    if (output) *output = text;
    return figures;
}

// A second reading of the fixture, independent of the builder's tokenizer and SAN parser:
// whole-line tags, comments and variations removed by hand, each move found by writing every
// legal move in SAN and comparing.
std::string stateText(const GameRecord& g, int side);

struct ReplayCounts {
    std::set<std::string> positions;  // placement, side, castling rights, usable en passant
    int games = 0, whiteWins = 0, blackWins = 0;
    // Passages through a position one move from the start, with their games' results: a game
    // that returns there later passes twice.
    int firstMovePassages = 0, firstMoveWhiteWins = 0, firstMoveBlackWins = 0;
};

// States one move from the start.
std::set<std::string> firstMoveStates() {
    std::set<std::string> states;
    setStartPosition();
    gameSetBoard(game, InitialBoard, White);
    loadGameIntoPosition(game);
    listNotationMoves(0, White, 1);
    std::vector<Move> moves(moveListStart[0], moveListStart[1]);
    for (Move m : moves) {
        gameSetBoard(game, InitialBoard, White);
        applyGameMove(game, moveFrom(m), moveTo(m), ' ');
        states.insert(stateText(game, Black));
    }
    return states;
}

std::string stripMarks(std::string s) {
    while (!s.empty() && std::strchr("+#!?", s.back())) s.pop_back();
    return s;
}

std::string stateText(const GameRecord& g, int side) {
    std::string s;
    for (int sq = 0; sq < 64; ++sq) s += char('A' + g.board[sq] + 6);
    s += char('0' + side);
    s += char('0' + (g.whiteCastling & 3));
    s += char('0' + (g.blackCastling & 3));
    int usable = 64;
    const int e = g.epSquare;
    if (e < 64) {
        const int pawn = side == White ? 1 : -1;
        const int behind = side == White ? e - 8 : e + 8;
        for (int df : {-1, 1}) {
            const int file = fileOf(e) + df;
            if (file >= 0 && file < 8 && g.board[rankOf(behind) * 8 + file] == pawn) usable = e;
        }
    }
    return s + std::to_string(usable);
}

void replayGame(const std::string& moves, int depth, ReplayCounts& counts, bool& anyMove,
                int& firstMovePassages) {
    static const std::set<std::string> firstMoves = firstMoveStates();
    setStartPosition();
    gameSetBoard(game, InitialBoard, White);
    int side = White;
    std::istringstream words(moves);
    for (std::string w; words >> w;) {
        size_t digits = 0;
        while (digits < w.size() && std::isdigit(static_cast<unsigned char>(w[digits]))) ++digits;
        if (digits > 0 && digits < w.size() && w[digits] == '.') {
            w = w.substr(w.find_first_not_of('.', digits) == std::string::npos
                             ? w.size()
                             : w.find_first_not_of('.', digits));
            if (w.empty()) continue;
        }
        if (w[0] == '$' || w == "1-0" || w == "0-1" || w == "1/2-1/2" || w == "*") continue;
        if (game.plyCount >= depth) break;
        loadGameIntoPosition(game);
        listNotationMoves(0, side, 1);
        Move found = 0;
        char text[16];
        for (Move* m = moveListStart[0]; m < moveListStart[1]; ++m) {
            sanWrite(0, *m, text);
            if (stripMarks(text) == stripMarks(w)) found = *m;
        }
        ASSERT_NE(found, 0u) << "move " << w << " in " << moves;
        const int promotion = movePromotion(found);
        applyGameMove(game, moveFrom(found), moveTo(found), promotion ? PieceLetters[promotion] : ' ');
        side ^= 1;
        const std::string state = stateText(game, side);
        counts.positions.insert(state);
        firstMovePassages += int(firstMoves.count(state));
        anyMove = true;
    }
}

std::string withoutCommentsAndVariations(const std::string& text) {
    std::string out;
    int variation = 0;
    bool comment = false, lineComment = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (lineComment) {
            if (c == '\n') lineComment = false, out += ' ';
        } else if (comment) {
            if (c == '}') comment = false;
        } else if (c == '{') {
            comment = true;
        } else if (c == ';') {
            lineComment = true;
        } else if (c == '(') {
            ++variation;
        } else if (c == ')') {
            --variation;
        } else if (variation == 0) {
            out += c;
        }
    }
    return out;
}

ReplayCounts replayFixture(const std::string& path, int depth) {
    ReplayCounts counts;
    std::istringstream lines(readFile(path));
    std::string moves, result;
    bool setUp = false;
    auto finishGame = [&]() {
        if (moves.empty() && result.empty()) return;
        bool anyMove = false;
        int passages = 0;
        if (!setUp) replayGame(withoutCommentsAndVariations(moves), depth, counts, anyMove, passages);
        if (anyMove) {
            ++counts.games;
            counts.whiteWins += result == "1-0";
            counts.blackWins += result == "0-1";
        }
        counts.firstMovePassages += passages;
        counts.firstMoveWhiteWins += result == "1-0" ? passages : 0;
        counts.firstMoveBlackWins += result == "0-1" ? passages : 0;
        moves.clear();
        result.clear();
        setUp = false;
    };
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("[Event", 0) == 0) finishGame();
        if (line[0] == '%') continue;
        if (line[0] == '[') {
            // Tags, possibly several on a line and in either spacing.
            for (size_t at = line.find('['); at != std::string::npos; at = line.find('[', at + 1)) {
                const std::string tag = line.substr(at, line.find(']', at) - at);
                const size_t quote = tag.find('"');
                const std::string name = tag.substr(1, tag.find_first_of(" \"") - 1);
                const std::string value = tag.substr(quote + 1, tag.rfind('"') - quote - 1);
                if (name == "Result") result = value;
                if (name == "FEN") setUp = true;
            }
            const size_t close = line.rfind(']');
            line = line.substr(close + 1);
        }
        moves += line + "\n";
    }
    finishGame();
    return counts;
}

class EncyclopediaBuild : public ::testing::Test {
   protected:
    void SetUp() override {
        folder_ = makeTempDir();
        fs::copy_file(Fixture, folder_ + "/games.pgn");
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string folder_;
};

TEST_F(EncyclopediaBuild, RecordsMatchAnIndependentCountOfTheFixture) {
    std::string output;
    const EncyclopediaFigures figures = build(folder_ + "/games.pgn", 20, DefaultMemory, &output);
    EXPECT_EQ(output.find("PAS OK"), std::string::npos);
    EXPECT_EQ(output.find("Compteur"), std::string::npos);
    EXPECT_EQ(output.find("Problème"), std::string::npos);
    EXPECT_EQ(figures.runs, 0);
    EXPECT_EQ(figures.games, 309);

    const std::vector<Record> records = readBook(folder_ + "/games");
    for (size_t i = 1; i < records.size(); ++i)
        ASSERT_LT(records[i - 1].key, records[i].key) << "keys sorted, one record per key, at " << i;

    const ReplayCounts counts = replayFixture(folder_ + "/games.pgn", 20);
    EXPECT_EQ(records.size(), counts.positions.size());
    EXPECT_EQ(figures.positions, int64_t(counts.positions.size()));
    EXPECT_EQ(figures.recordsWritten, int64_t(counts.positions.size()));

    // Every game with a move passes through exactly one first-move record.
    std::map<uint64_t, Record> byKey;
    for (const Record& r : records) byKey[r.key] = r;
    setStartPosition();
    gameSetBoard(game, InitialBoard, White);
    loadGameIntoPosition(game);
    listNotationMoves(0, White, 1);
    int games = 0, wins = 0, losses = 0;
    for (Move* m = moveListStart[0]; m < moveListStart[1]; ++m) {
        makeMove(White, 0, *m);
        const HashKey key = computeBookKey(1, Black);
        unmakeMove(White, 0, *m);
        const auto it = byKey.find(key);
        if (it == byKey.end()) continue;
        games += int(it->second.games);
        wins += int(it->second.wins);
        losses += int(it->second.losses);
    }
    EXPECT_EQ(games, counts.firstMovePassages);
    EXPECT_EQ(wins, counts.firstMoveWhiteWins);
    EXPECT_EQ(losses, counts.firstMoveBlackWins);
    // Every game but the one set up from a FEN position passes there once; the hand-made game
    // 1. Nf3 Nf6 2. Ng1 Ng8 3. e4 (a 0-1 game) comes back to the position after 1. e4.
    EXPECT_EQ(counts.games, 308);
    EXPECT_EQ(counts.firstMovePassages, counts.games + 1);
    EXPECT_EQ(counts.firstMoveWhiteWins, counts.whiteWins);
    EXPECT_EQ(counts.firstMoveBlackWins, counts.blackWins + 1);
}

TEST_F(EncyclopediaBuild, DepthLimitsThePositionsEntered) {
    for (int depth : {1, 4, 10}) {
        const EncyclopediaFigures figures = build(folder_ + "/games.pgn", depth);
        EXPECT_EQ(figures.positions, int64_t(replayFixture(folder_ + "/games.pgn", depth).positions.size()))
            << depth;
    }
}

// Games whose ratings add up past 2^24 at the positions they share: a float summing them one
// by one would round at every game from there on.
std::string ratedGames(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text +=
            "[Event \"R\"]\n[WhiteElo \"2999\"]\n[BlackElo \"2001\"]\n[Result \"1-0\"]\n\n1. h4 a5 1-0\n\n";
    return text;
}

// A table too small for the collection goes to disk in sorted runs, merged at the end (here in
// several passes of three) into the very bytes of a build in memory. The collection is read
// twice with rated games between, so that the positions after 1. h4 and 1... a5 have counts
// and rating sums in several runs; the sums are exact whatever the order of the additions.
TEST_F(EncyclopediaBuild, ATableTooSmallSpillsAndGivesTheSameBook) {
    const std::string fixture = readFile(Fixture);
    writeFile(folder_ + "/games.pgn", fixture + ratedGames(3500) + fixture + ratedGames(3500));
    const EncyclopediaFigures inMemory = build(folder_ + "/games.pgn", 20);
    EXPECT_EQ(inMemory.runs, 0);
    const std::string keys = readFile(folder_ + "/games_encyclopedie.cle");
    const std::string records = readFile(folder_ + "/games_zorozavadari.dor");
    ASSERT_EQ(int64_t(keys.size()), inMemory.recordsWritten * 8);

    std::string output;
    const EncyclopediaFigures spilled = build(folder_ + "/games.pgn", 20, 16 * 1024, &output, 3);
    EXPECT_GT(spilled.runs, 6) << output;
    EXPECT_NE(output.find("Réserve pleine : "), std::string::npos) << output;
    EXPECT_NE(output.find("Fusion de "), std::string::npos) << output;
    EXPECT_EQ(spilled.recordsWritten, inMemory.recordsWritten);
    EXPECT_GT(spilled.positions, spilled.recordsWritten);  // positions met in several runs
    EXPECT_TRUE(readFile(folder_ + "/games_encyclopedie.cle") == keys);
    EXPECT_TRUE(readFile(folder_ + "/games_zorozavadari.dor") == records);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 3);  // no run left

    // After 1. h4: every rated game, 7000 times 2999 and 2001, exactly.
    const int64_t index = [&] {
        const HashKey key = bookKeyAfter("h2h4");
        for (size_t i = 0; i < keys.size() / 8; ++i)
            if (decodeBookKey(reinterpret_cast<const unsigned char*>(&keys[i * 8])) == key) return int64_t(i);
        return int64_t(-1);
    }();
    ASSERT_GE(index, 0);
    const BookRecord h4 =
        decodeBookRecord(reinterpret_cast<const unsigned char*>(&records[size_t(index) * 40]));
    EXPECT_EQ(h4.games, 7000u);
    EXPECT_EQ(h4.wins, 7000u);
    EXPECT_EQ(h4.moverRatedGames, 7000u);
    EXPECT_EQ(h4.moverRatingSum, 20993000.0f);
    EXPECT_EQ(h4.opponentRatingSum, 14007000.0f);
}

// A game with a move that cannot be read is left out whole (its first moves too), reported
// and counted; the games after it are read. "{" inside a comment is text, so the comment of
// the third game ends at the first "}" and "c" is read as a move.
TEST_F(EncyclopediaBuild, AnUnreadableGameIsLeftOutAndTheReadingGoesOn) {
    writeFile(folder_ + "/bad.pgn",
              "[Event \"E\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n"
              "[Event \"F\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Ke3 Nc6 1-0\n\n"
              "[Event \"B\"]\n[Result \"0-1\"]\n\n1. e4 {a { b } c} e5 0-1\n\n"
              "[Event \"G\"]\n\n1. d4 *\n");
    feedStandardInput("perft 1\n");
    EncyclopediaOptions options;
    StdoutCapture capture;
    const EncyclopediaFigures figures = runEncyclopedia((folder_ + "/bad.pgn").c_str(), options);
    const std::string output = capture.text();
    EXPECT_NE(
        output.find("9 : Ke3 ===> Ligne : 1. e4 e5 2. Ke3 Nc6 1-0\n===========> PAS OK : partie ignorée\n"),
        std::string::npos)
        << output;
    EXPECT_NE(output.find("14 : c ===> Ligne : 1. e4 {a { b } c} e5 0-1\n===========> PAS OK"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("Parties ignorées (coup illisible) : 2\n"), std::string::npos) << output;
    EXPECT_EQ(figures.skippedGames, 2);
    EXPECT_EQ(figures.games, 4);
    EXPECT_EQ(figures.recordsWritten, 5);  // the four positions of the first game and 1. d4
    const std::vector<Record> records = readBook(folder_ + "/bad");
    const auto e4 = std::find_if(records.begin(), records.end(),
                                 [](const Record& r) { return r.key == bookKeyAfter("e2e4"); });
    ASSERT_NE(e4, records.end());
    EXPECT_EQ(e4->games, 1u);  // only the first game's 1. e4
    EXPECT_EQ(e4->wins, 1u);
    char word[32];
    ASSERT_TRUE(readToken(word, sizeof word));
    EXPECT_STREQ(word, "perft");  // the reports took nothing from the input
}

TEST(Encyclopedia, ReadsMovesAsGamesWriteThem) {
    const struct {
        const char* moves;
        int positions;
    } cases[] = {
        {"1.h4 g5 2.hxg5 Nf6 3.g6 e6 4.g7 Qe7 5.gxf8=Q", 9},  // a checking promotion without "+"
        {"1.h4 g5 2.hxg5 Nf6 3.g6 e6 4.g7 Qe7 5.gxf8=Q+", 9},
        {"1.f3 e5 2.g4 Qh4#", 4},
        {"1.e4 e5 2.Nf3 Nf6 3.Bc4 Bc5 4.0-0 0-0", 8},
        {"1.e4 e5 2.Nf3 Nf6 3.Bc4 Bc5 4.O-O+ O-O", 8},
        {"1.e4 d5 2.exd5 c5 3.dxc6 e.p. Nxc6", 6},
    };
    const std::string folder = makeTempDir();
    for (const auto& c : cases) {
        writeFile(folder + "/g.pgn", std::string("[Event \"E\"]\n[Result \"*\"]\n\n") + c.moves + " *\n");
        std::string output;
        const EncyclopediaFigures figures = build(folder + "/g.pgn", 20, DefaultMemory, &output);
        EXPECT_EQ(output.find("PAS OK"), std::string::npos) << c.moves;
        EXPECT_EQ(figures.positions, c.positions) << c.moves;
    }
    fs::remove_all(folder);
}

TEST(Encyclopedia, OutputNamesComeFromTheFileNameWithoutItsExtension) {
    const std::string folder = makeTempDir();
    fs::create_directory(folder + "/sub.dir");
    writeFile(folder + "/sub.dir/games.v2.pgn", "[Event \"E\"]\n[Result \"1-0\"]\n\n1.e4 e5 1-0\n");
    const EncyclopediaFigures figures = build(folder + "/sub.dir/games.v2.pgn");
    EXPECT_EQ(figures.recordsWritten, 2);
    EXPECT_TRUE(fs::exists(folder + "/sub.dir/games_zorozavadari.dor"));
    EXPECT_TRUE(fs::exists(folder + "/sub.dir/games_encyclopedie.cle"));

    // The annotation mode writes into the book in use, never a new one.
    fs::remove(folder + "/sub.dir/games_encyclopedie.cle");
    EncyclopediaOptions annotate;
    annotate.annotate = 1;
    quietStandardInput();
    {
        StdoutCapture quiet;
        EXPECT_EQ(runEncyclopedia((folder + "/sub.dir/games.v2.pgn").c_str(), annotate).recordsWritten, 0);
    }
    EXPECT_FALSE(fs::exists(folder + "/sub.dir/games_encyclopedie.cle"));

    std::string output;
    const EncyclopediaFigures missing = build(folder + "/absent.pgn", 20, DefaultMemory, &output);
    EXPECT_FALSE(missing.opened);
    EXPECT_NE(output.find("ERREUR : fichier illisible"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder + "/absent_encyclopedie.cle"));
    fs::remove_all(folder);
}

// The annotation mode marks, in the book in use, the position each annotated move leads to;
// the keys and the counts of the book stay as they were. The builder's keys are the probe's.
TEST(Encyclopedia, AnnotationModeMarksTheMovesOfTheOpenBook) {
    const std::string folder = makeTempDir();
    writeFile(folder + "/plain.pgn", "[Event \"E\"]\n[Result \"1-0\"]\n\n1.e4 e5 2.Nf3 Nc6 3.Bb5 1-0\n");
    build(folder + "/plain.pgn");
    fs::copy_file(folder + "/plain_encyclopedie.cle", folder + "/" + BookKeyFileName);
    fs::copy_file(folder + "/plain_zorozavadari.dor", folder + "/" + BookStatisticsFileName);
    const std::string keysBefore = readFile(folder + "/" + BookKeyFileName);
    {
        StdoutCapture quiet;
        ASSERT_TRUE(openBook(folder.c_str(), 0));
    }
    writeFile(folder + "/notes.pgn",
              "[Event \"E\"]\n[Result \"1-0\"]\n\n1.e4! e5?? 2.Nf3!? {good} Nc6?! 3.Bb5!! 1-0\n");
    EncyclopediaOptions annotate;
    annotate.annotate = 1;
    quietStandardInput();
    {
        StdoutCapture quiet;
        runEncyclopedia((folder + "/notes.pgn").c_str(), annotate);
    }
    struct Case {
        const char* moves;
        uint32_t flags;
    };
    for (const Case& c : {Case{"e2e4", 2}, Case{"e2e4 e7e5", 8}, Case{"e2e4 e7e5 g1f3", 16},
                          Case{"e2e4 e7e5 g1f3 b8c6", 32}, Case{"e2e4 e7e5 g1f3 b8c6 f1b5", 1}}) {
        const int64_t index = findBookKey(bookKeyAfter(c.moves));
        ASSERT_GE(index, 0) << c.moves;
        BookRecord record;
        ASSERT_TRUE(readBookRecord(index, record)) << c.moves;
        EXPECT_EQ(record.annotation, c.flags) << c.moves;
        EXPECT_EQ(record.games, 1u) << c.moves;
        EXPECT_EQ(record.wins + record.losses, 1u) << c.moves;
    }
    EXPECT_EQ(readFile(folder + "/" + BookKeyFileName), keysBefore);
    closeBook();
    fs::remove_all(folder);
}

TEST(Encyclopedia, ClassificationTableFromTheRealEcoFile) {
    const std::string source = "/usr/share/pgn-extract/eco.pgn";
    if (!fs::exists(source)) {
        GTEST_SKIP() << "pgn-extract is not installed";
    }
    const std::string folder = makeTempDir();
    fs::copy_file(source, folder + "/eco.pgn");
    std::string output;
    const EncyclopediaFigures figures = build(folder + "/eco.pgn", 20, DefaultMemory, &output);
    EXPECT_EQ(output.find("PAS OK"), std::string::npos);
    const std::string text = readFile(source);
    int lines = 0;
    for (size_t at = text.find("*\n"); at != std::string::npos; at = text.find("*\n", at + 1)) ++lines;
    EXPECT_EQ(figures.classifications, lines);
    EXPECT_GT(lines, 2000);
    EXPECT_FALSE(fs::exists(folder + "/eco_encyclopedie.cle"));  // no book in this mode

    const std::string table = readFile(folder + "/eco.bib");
    ASSERT_EQ(table.size(), size_t(lines) * 32);
    std::vector<bool> seen(size_t(lines), false);
    for (size_t i = 0; i < size_t(lines); ++i) {
        if (i > 0) {
            EXPECT_LE(std::memcmp(&table[(i - 1) * 32], &table[i * 32], 28), 0) << i;
        }
        const uint32_t entry = word(table, i * 32 + 28);
        ASSERT_LT(entry, uint32_t(lines));
        seen[entry] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), lines);

    // Entry 0 is "1. b4 *", the Polish opening.
    const std::vector<std::string> entries = splitLines(readFile(folder + "/eco.txt"));
    ASSERT_EQ(entries.size(), size_t(lines) * 3);
    EXPECT_EQ(entries[0], "[ECO \"A00\"]");
    EXPECT_EQ(entries[1], "[Opening \"Polish (Sokolsky) opening\"]");
    EXPECT_EQ(entries[2], "[Variation \"\"]");
    setStartPosition();
    gameSetBoard(game, InitialBoard, White);
    applyGameMove(game, B2, B4, ' ');
    uint8_t polish[28];
    compactPosition(game, Black, polish);
    EXPECT_EQ(polish[24], 1 | 2 | 4 | 8 | 16);  // all castling rights, Black to move
    bool found = false;
    for (size_t i = 0; i < size_t(lines); ++i)
        if (std::memcmp(&table[i * 32], polish, 28) == 0 && word(table, i * 32 + 28) == 0) found = true;
    EXPECT_TRUE(found);
    fs::remove_all(folder);
}

// One reading of a text by the tokenizer: its tokens, what it printed, the game headers seen
// and the bytes it counted.
struct TokenRun {
    std::vector<std::string> words;
    std::string output;
    int eventLines = 0;
    int64_t bytes = 0;
};

TokenRun readTokens(const std::string& text) {
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    auto t = std::make_unique<PgnTokenizer>();
    startPgnTokenizer(*t, f);
    TokenRun run;
    char token[PgnTokenSize];
    quietStandardInput();
    StdoutCapture capture;
    while (nextPgnToken(token, *t, run.bytes)) run.words.push_back(token);
    std::fclose(f);
    run.output = capture.text();
    run.eventLines = t->eventLines;
    return run;
}

// Tokens of a text as the builder sees them.
std::vector<std::string> tokens(const std::string& text) {
    TokenRun run = readTokens(text);
    EXPECT_EQ(run.bytes, int64_t(text.size()));
    return run.words;
}

TEST(PgnTokenizer, ReadsTheFormsFoundInRealFiles) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"1.d4 Nf6 2.c4 e6\n", "1. d4 Nf6 c4 e6"},
        {"1. d4 Nf6 2. c4\n", "1. d4 Nf6 c4"},
        {"12...Nf6 13. Nc3 13... e5\n", "Nf6 Nc3 e5"},
        {"1. e4 {a comment} 1... e5\n", "1. e4 e5"},
        {"1. e4 (1. d4 d5 (1... Nf6 2. c4) 2. c4) 1... e5 2. Nf3\n", "1. e4 e5 Nf3"},
        {"e4 {a comment\nover (two lines} e5\n", "e4 e5"},
        {"e4 $1 e5 $14 Nf3\n", "e4 e5 Nf3"},
        {"e4 ; the rest is a comment e5\nNf3\n", "e4 Nf3"},
        {"% escape line e4\nd4\n", "d4"},
        {"e4{glued}e5(Nf3)Nc6\n", "e4 e5 Nc6"},
        {"[Result \"1-0\"]\n[WhiteElo\"2500\"][BlackElo \"\"]\n",
         "[Result_\"1-0\"] [WhiteElo\"2500\"] [BlackElo_\"\"]"},
        {"[Event \"a ] in a value\"]\n", "[Event_\"a_]_in_a_value\"]"},
        {"[Event \"never closed\n1. e4 1-0\n", "1. e4 1-0"},
        {"exd6 e.p. 1/2-1/2\r\n", "exd6 1/2-1/2"},
        {"\xEF\xBB\xBF[Event \"E\"]\n1. e4 *\n", "[Event_\"E\"] 1. e4 *"},  // a byte-order mark
    };
    for (const auto& c : cases) {
        std::string joined;
        for (std::string t : tokens(c.text)) {
            std::replace(t.begin(), t.end(), ' ', '_');
            joined += (joined.empty() ? "" : " ") + t;
        }
        EXPECT_EQ(joined, c.expected) << c.text;
    }
}

TEST(PgnTokenizer, AGameHeaderClosesACommentLeftOpen) {
    const TokenRun run = readTokens("1. e4 { never closed\n[Event \"Next\"]\n1. d4 *\n");
    EXPECT_NE(run.output.find("\nProblème de balise/commentaire\n2 : [Event \"Next\"]\n"), std::string::npos);
    EXPECT_EQ(run.words, (std::vector<std::string>{"1.", "e4", "[Event \"Next\"]", "1.", "d4", "*"}));
    EXPECT_EQ(run.eventLines, 1);
}

TEST(PgnTokenizer, LongLinesAndWordsNeverSplitAMoveNorOverrun) {
    std::string line;
    for (int i = 0; i < 300; ++i) line += "Nf3 Ng1 ";
    std::vector<std::string> words = tokens(line + "\n");
    ASSERT_EQ(words.size(), 600u);
    for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(words[i], i % 2 ? "Ng1" : "Nf3");

    const std::string giant(5000, 'x');
    words = tokens("e4 " + giant + " e5\n[Event \"" + giant + "\"]\n");
    ASSERT_GE(words.size(), 3u);
    EXPECT_EQ(words.front(), "e4");
    for (const std::string& w : words) EXPECT_LT(w.size(), size_t(PgnTokenSize));
    EXPECT_NE(std::find(words.begin(), words.end(), "e5"), words.end());
}

TEST(EncyclopediaCommand, PromptsReadTheAnswersAndTheEngineSearchesAfterwards) {
    const std::string folder = makeTempDir();
    // No Event tag: the count report comes, and its key wait must not take "new".
    writeFile(folder + "/games.pgn", "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n");
    const EngineRun run =
        runEngine("encyclopedie games.pgn\n20\n0\n0\nnew\nsd 3\ngo\nquit\n", {}, folder, 60);
    EXPECT_NE(run.output.find("N : Profondeur fixe (0) Relatif ECO (1) : Annotation : Non (0) Oui (1) : "),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("CompteurEventAbsolu!=CompteurFin"), std::string::npos);
    EXPECT_NE(run.output.find("Positions enregistrées : 3 (3)"), std::string::npos);
    EXPECT_NE(run.output.find("1. ... "), std::string::npos) << run.output;  // the engine moved
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(fs::exists(folder + "/games_encyclopedie.cle"));

    // A word that is not a number abandons the run and stays a command.
    const EngineRun refused = runEngine("encyclopedie games.pgn\nperft 1\nquit\n", {}, folder, 30);
    EXPECT_NE(refused.output.find("un nombre est attendu"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("Nombre noeud : 20"), std::string::npos);
    fs::remove_all(folder);
}

// The builder replays the collection aside: afterwards the game in progress goes on as it
// was, with the engine's colour, its clock and the book, so the interface's next move is played
// in that game (and answered from the book at once), not in the last game of the collection.
TEST(EncyclopediaCommand, TheGameInProgressGoesOnAfterTheBuild) {
    const std::string folder = makeTempDir();
    writeFile(folder + "/games.pgn", "[Event \"E\"]\n[Result \"1-0\"]\n\n1. d4 d5 2. c4 e6 1-0\n");
    expectTheGameGoesOnAfter(folder, "encyclopedie games.pgn\n20\n0\n0\n", "Positions enregistrées : 4 (4)");
    fs::remove_all(folder);
}

}  // namespace
