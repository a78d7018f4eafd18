// What the book builder does to the files around it, through the engine as a user runs it:
// inputs that give nothing leave the book in place as it was, a disk that fills up leaves the
// old files whole and no temporary file behind, and the engine goes on in every case.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "book/encyclopedia.h"
#include "support/book_files.h"
#include "support/capture_output.h"
#include "support/engine_process.h"
#include "support/fixtures.h"

namespace fs = std::filesystem;

namespace {

const std::string Fixture = std::string(TORVIK_TEST_DATA) + "/encyclopedia_games.pgn";
const char* const OneGame = "[Event \"E\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n";

// The files of a folder but the empty Torvik4.ini a process test gets from its harness.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    names.erase("Torvik4.ini");
    return names;
}

// "encyclopedie FILE" with depth 20, then a perft that shows the engine still reading.
std::string buildCommand(const std::string& file) {
    return "encyclopedie " + file + " 20 0 0\nperft 1\nquit\n";
}

// A limit on the size of the files written, as on a disk that fills up: a write past it fails
// with EFBIG (the signal that would end the process is ignored). Both settings pass to a
// process started meanwhile.
class FileSizeLimit {
   public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &previousAction_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        sigaction(SIGXFSZ, &previousAction_, nullptr);
    }

   private:
    rlimit previous_ = {};
    struct sigaction previousAction_ = {};
};

EngineRun runWithFileSizeLimit(const std::string& input, const std::string& folder, rlim_t bytes) {
    std::unique_ptr<EngineSession> started;
    {
        const FileSizeLimit limit(bytes);
        // The engine gets the signal's default action, as from a shell: it must ignore the
        // signal itself, or the first write past the limit ends it.
        EngineSetup setup;
        setup.defaultSignals = {SIGXFSZ};
        started = std::make_unique<EngineSession>(std::vector<std::string>{}, folder, setup);
    }
    EngineSession& session = *started;
    session.send(input);
    session.closeInput();
    EngineRun run;
    run.exitStatus = session.waitForExit(120);
    run.output = session.transcript();
    return run;
}

class BuilderFiles : public ::testing::Test {
   protected:
    void SetUp() override {
        folder_ = makeTempDir();
        writeBytes(folder_ + "/games.pgn", OneGame);
        const EngineRun first = runEngine(buildCommand("games.pgn"), {}, folder_, 60);
        ASSERT_NE(first.output.find("Positions enregistrées : 6 (6)"), std::string::npos) << first.output;
        keys_ = readBytes(folder_ + "/games_encyclopedie.cle");
        records_ = readBytes(folder_ + "/games_zorozavadari.dor");
        ASSERT_EQ(keys_.size(), 6u * 8);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The book built in SetUp is there as it was, with nothing else beside it but extra.
    void expectBookUntouched(const std::set<std::string>& extra) {
        EXPECT_EQ(readBytes(folder_ + "/games_encyclopedie.cle"), keys_);
        EXPECT_EQ(readBytes(folder_ + "/games_zorozavadari.dor"), records_);
        std::set<std::string> expected = {"games.pgn", "games_encyclopedie.cle", "games_zorozavadari.dor"};
        expected.insert(extra.begin(), extra.end());
        EXPECT_EQ(namesIn(folder_), expected);
    }

    std::string folder_, keys_, records_;
};

}  // namespace

// Every one of these inputs would give the same output names as games.pgn; none of them may
// replace that book, and each says why nothing was written.
TEST_F(BuilderFiles, AnInputThatGivesNothingLeavesTheBookInPlace) {
    fs::create_directory(folder_ + "/games");
    writeBytes(folder_ + "/games.txt", "");
    writeBytes(folder_ + "/games.bad", "[Event \"E\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Ke3 Nc6 1-0\n");
    writeBytes(folder_ + "/games.tags", "[Event \"E\"]\n[Result \"1-0\"]\n");
    const struct {
        const char* input;
        const char* message;
    } cases[] = {
        {"games", "ERREUR : fichier illisible (games : Is a directory), rien n'est écrit"},
        {"games.txt", "Aucune position lue dans games.txt, rien n'est écrit"},
        {"games.bad", "Aucune position lue dans games.bad, rien n'est écrit"},
        {"games.tags", "Aucune position lue dans games.tags, rien n'est écrit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const EngineRun run = runEngine(buildCommand(c.input), {}, folder_, 60);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("Nombre noeud : 20"), std::string::npos) << run.output;
        EXPECT_EQ(run.exitStatus, 0);
        expectBookUntouched({"games", "games.txt", "games.bad", "games.tags"});
    }
}

// A byte-order mark before the first tag is skipped: the same games give the same book.
TEST_F(BuilderFiles, AByteOrderMarkIsSkipped) {
    writeBytes(folder_ + "/games.pgn", std::string("\xEF\xBB\xBF") + OneGame);
    const EngineRun run = runEngine(buildCommand("games.pgn"), {}, folder_, 60);
    EXPECT_EQ(run.output.find("PAS OK"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Positions enregistrées : 6 (6)"), std::string::npos) << run.output;
    expectBookUntouched({});
}

// The disk fills while the book is written: the message names the file, the book that was
// there stays whole, no temporary file is left, and the engine goes on.
TEST_F(BuilderFiles, ADiskThatFillsLeavesTheOldBookWhole) {
    fs::copy_file(Fixture, folder_ + "/games.pgn", fs::copy_options::overwrite_existing);
    // The fixture's book is some 200 KB of records and 40 KB of keys.
    const EngineRun run = runWithFileSizeLimit(buildCommand("games.pgn"), folder_, 64 * 1024);
    EXPECT_NE(run.output.find("ERREUR : écriture impossible de games_zorozavadari.dor (File too large) : les "
                              "fichiers existants sont gardés"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Positions enregistrées"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Nombre noeud : 20"), std::string::npos) << run.output;
    EXPECT_EQ(run.exitStatus, 0);
    expectBookUntouched({});

    // With room enough the same run replaces the book.
    const EngineRun roomy = runEngine(buildCommand("games.pgn"), {}, folder_, 60);
    EXPECT_NE(roomy.output.find("Positions enregistrées"), std::string::npos) << roomy.output;
    EXPECT_GT(readBytes(folder_ + "/games_zorozavadari.dor").size(), 64u * 1024);
    EXPECT_EQ(namesIn(folder_).size(), 3u);
}

// The two files replace the old ones together: when the key file cannot take its place (here
// a folder stands under its name), the statistics file already put in place gets its old
// version back, so that the pair in the folder still belongs together.
TEST_F(BuilderFiles, APairThatCannotBeReplacedWholeIsNotReplacedAtAll) {
    fs::remove(folder_ + "/games_encyclopedie.cle");
    fs::create_directory(folder_ + "/games_encyclopedie.cle");
    writeBytes(folder_ + "/games_encyclopedie.cle/inside", "x");
    writeBytes(folder_ + "/games.pgn",
               std::string(OneGame) + "\n[Event \"F\"]\n[Result \"0-1\"]\n\n1. d4 d5 0-1\n");
    const EngineRun run = runEngine(buildCommand("games.pgn"), {}, folder_, 60);
    EXPECT_NE(
        run.output.find("ERREUR : impossible de remplacer games_encyclopedie.cle (Is a directory) : les "
                        "fichiers existants sont gardés"),
        std::string::npos)
        << run.output;
    EXPECT_EQ(readBytes(folder_ + "/games_zorozavadari.dor"), records_);
    EXPECT_EQ(namesIn(folder_),
              (std::set<std::string>{"games.pgn", "games_encyclopedie.cle", "games_zorozavadari.dor"}));
    EXPECT_NE(run.output.find("Nombre noeud : 20"), std::string::npos) << run.output;
}

// The disk fills while a full table goes to disk: the run file is named, the reading stops,
// nothing is written and no temporary file stays.
TEST_F(BuilderFiles, ADiskThatFillsWhileTheTableGoesToDiskLeavesNothingBehind) {
    fs::copy_file(Fixture, folder_ + "/games.pgn", fs::copy_options::overwrite_existing);
    EncyclopediaOptions options;
    options.memoryBytes = 16 * 1024;  // 320 positions: the first run is some 15 KB
    EncyclopediaFigures figures;
    std::string output;
    {
        StdoutCapture capture;
        FileSizeLimit limit(12 * 1024);
        figures = runEncyclopedia((folder_ + "/games.pgn").c_str(), options);
        output = capture.text();
    }
    EXPECT_NE(output.find("ERREUR : écriture impossible de " + folder_ + "/games_encyclopedie."),
              std::string::npos)
        << output;
    EXPECT_NE(output.find(".tmp (File too large)"), std::string::npos) << output;
    EXPECT_NE(output.find("Lecture arrêtée à la ligne"), std::string::npos) << output;
    EXPECT_FALSE(figures.written);
    expectBookUntouched({});
}
