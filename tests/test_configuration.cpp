// Where the configuration comes from and how its values are read: the reader on its own, then
// the engine started as a user starts it, with its files in the working directory, the user's
// folder and beside the program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "egtb/indexing.h"
#include "platform/config.h"
#include "platform/paths.h"
#include "support/engine_process.h"

namespace {

std::string readText(const std::string& file, const char* section, const char* key) {
    char text[128];
    readProfileString(file, section, key, "default", text, sizeof text);
    return text;
}

TEST(ConfigurationReader, ValuesAsAUserWritesThem) {
    const std::string file = makeTempDir() + "/Torvik4.ini";
    std::ofstream(file) << "[A]\nQuoted = \"q1\"\nInner=a \"b\" c\nOneQuote=\"x\nEmpty=\nEmptyQuotes=\"\"\n"
                        << "Number=\"20\"\nSpaced = \" q2 \" \n";
    EXPECT_EQ(readText(file, "A", "Quoted"), "q1");
    EXPECT_EQ(readText(file, "A", "Inner"), "a \"b\" c");
    EXPECT_EQ(readText(file, "A", "OneQuote"), "\"x");
    EXPECT_EQ(readText(file, "A", "Empty"), "");
    EXPECT_EQ(readText(file, "A", "EmptyQuotes"), "");
    EXPECT_EQ(readText(file, "A", "Spaced"), " q2 ");  // inside quotes the blanks are the user's
    EXPECT_EQ(readText(file, "A", "Missing"), "default");
    EXPECT_EQ(readProfileInt(file, "A", "Number", 15), 20);
}

TEST(ConfigurationReader, FolderLists) {
    using List = std::vector<std::string>;
    EXPECT_EQ(splitFolderList("t3; q1"), (List{"t3", "q1"}));
    EXPECT_EQ(splitFolderList(" a ,b;;c "), (List{"a", "b", "", "c"}));
    EXPECT_EQ(splitFolderList(""), (List{""}));
    EXPECT_EQ(splitFolderList("/usr/share/games/torvik/tb;~/.local/share/torvik/tb"),
              (List{"/usr/share/games/torvik/tb", "~/.local/share/torvik/tb"}));
}

TEST(ConfigurationReader, PathsResolved) {
    const char* home = std::getenv("HOME");
    const std::string saved = home ? home : "";
    setenv("HOME", "/home/joueur", 1);
    EXPECT_EQ(resolvePath("tb", "/etc/torvik"), "/etc/torvik/tb");
    EXPECT_EQ(resolvePath("tb", "/"), "/tb");
    EXPECT_EQ(resolvePath("tb", ""), "tb");
    EXPECT_EQ(resolvePath("/opt/tb", "/etc/torvik"), "/opt/tb");
    EXPECT_EQ(resolvePath("", "/etc/torvik"), "");
    EXPECT_EQ(resolvePath("~", "/etc/torvik"), "/home/joueur");
    EXPECT_EQ(resolvePath("~/.local/share/torvik/tb", "/etc/torvik"), "/home/joueur/.local/share/torvik/tb");
    EXPECT_EQ(resolvePath("~autre/tb", "/etc/torvik"), "/etc/torvik/~autre/tb");  // no one else's home
    unsetenv("HOME");
    EXPECT_EQ(resolvePath("~/tb", "/etc/torvik"), "~/tb");
    setenv("HOME", saved.c_str(), 1);
    EXPECT_EQ(folderOf("/etc/torvik/Torvik4.ini"), "/etc/torvik");
    EXPECT_EQ(folderOf("/Torvik4.ini"), "/");
    EXPECT_EQ(folderOf("Torvik4.ini"), ".");
}

// A scratch installation: a copy of the engine in bin/ (so that nothing lies beside it unless
// a test puts it there), a home folder, an XDG configuration folder and a working directory.
struct Scratch {
    std::string root = makeTempDir();
    std::string bin = root + "/bin", home = root + "/home", xdg = root + "/xdg", work = root + "/work";
    std::string engine = bin + "/torvik";

    Scratch() {
        for (const std::string& d : {bin, home, xdg, work}) std::filesystem::create_directories(d);
        std::filesystem::copy_file(TORVIK_BINARY, engine);
        std::filesystem::permissions(engine, std::filesystem::perms::owner_all);
    }
    ~Scratch() { std::filesystem::remove_all(root); }

    // The folder of each place a configuration file can be put.
    std::string folder(char place) const {
        switch (place) {
            case 'W':
                return work;
            case 'X':
                return xdg + "/torvik";
            case 'H':
                return home + "/.config/torvik";
            default:
                return bin;  // 'B': beside the program
        }
    }
    std::string file(char place) const { return folder(place) + "/Torvik4.ini"; }
    void write(char place, const std::string& text) const {
        std::filesystem::create_directories(folder(place));
        std::ofstream(file(place)) << text;
    }
    EngineRun run(const std::string& input, const std::vector<std::string>& args, bool withXdg = true) const {
        EngineSetup setup;
        setup.binary = engine;
        setup.ownConfiguration = false;
        setup.environment = {"HOME=" + home, withXdg ? "XDG_CONFIG_HOME=" + xdg : "XDG_CONFIG_HOME"};
        return runEngine(input, args, work, 30, setup);
    }
};

bool systemFileExists() { return access(TORVIK_SYSTEM_CONFIGURATION, F_OK) == 0; }

const std::string Banner = "/**************/\n/* Torvik 4.6 */\n/**************/\n\n";

// Places in the chain hold files of different table sizes; the size the diagram mode prints
// shows which one was read, and the "configuration" keyword names it.
struct ChainCase {
    // The places that hold something: W the working directory, X $XDG_CONFIG_HOME/torvik,
    // H ~/.config/torvik, B beside the program. An upper-case letter is a file setting the
    // place's own Size, preceded by '0' an empty file; a lower-case letter is a folder named
    // Torvik4.ini, there but unreadable as a file.
    std::string files;
    char winner;  // the place read, or 0 for none
    int size;     // the Size the engine runs with
    bool withXdg = true;
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.files; }

class ConfigurationChain : public ::testing::TestWithParam<ChainCase> {};

int placeSize(char place) { return place == 'W' ? 11 : place == 'X' ? 12 : place == 'H' ? 13 : 14; }

TEST_P(ConfigurationChain, FirstFileFoundIsRead) {
    const ChainCase& c = GetParam();
    if (c.winner == 0 && systemFileExists())
        GTEST_SKIP() << TORVIK_SYSTEM_CONFIGURATION << " is installed here";
    Scratch s;
    std::vector<std::string> unreadable;
    for (size_t i = 0; i < c.files.size(); ++i) {
        const char p = c.files[i];
        if (std::islower(static_cast<unsigned char>(p))) {
            const char place = char(std::toupper(static_cast<unsigned char>(p)));
            std::filesystem::create_directories(s.file(place));
            unreadable.push_back(s.file(place));
        } else if (p != '0') {
            const bool empty = i > 0 && c.files[i - 1] == '0';
            s.write(p, empty ? "" : "[HashTable]\nSize=" + std::to_string(placeSize(p)) + "\n");
        }
    }
    const EngineRun diag = s.run("", {"EPD2DIAG.EPD"}, c.withXdg);
    EXPECT_NE(diag.output.find("EPD2DIAG\nNh=" + std::to_string(c.size) + "\n"), std::string::npos)
        << diag.output;
    const EngineRun asked = s.run("configuration\nquit\n", {}, c.withXdg);
    EXPECT_EQ(asked.exitStatus, 0);
    const std::string expected = c.winner ? "Configuration : " + s.file(c.winner) + "\n"
                                          : std::string("Configuration : aucune (valeurs par défaut)\n");
    EXPECT_NE(asked.output.find(expected), std::string::npos) << asked.output;
    // One line for each unreadable file, right after the banner, in the order tried.
    std::string messages;
    for (const std::string& u : unreadable)
        messages += "ERREUR : fichier de configuration illisible (" + u + ")\n";
    EXPECT_EQ(asked.output.rfind(Banner + messages, 0), 0u) << asked.output;
    if (unreadable.empty()) {
        EXPECT_EQ(asked.output.find("illisible"), std::string::npos) << asked.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Places, ConfigurationChain,
                         ::testing::Values(ChainCase{"", 0, 15}, ChainCase{"B", 'B', 14},
                                           ChainCase{"HB", 'H', 13, false}, ChainCase{"XB", 'X', 12},
                                           // With XDG_CONFIG_HOME set, ~/.config is not looked at.
                                           ChainCase{"XH", 'X', 12}, ChainCase{"XH", 'H', 13, false},
                                           ChainCase{"HB", 'B', 14},  // XDG_CONFIG_HOME set and empty of ours
                                           ChainCase{"WXB", 'W', 11}, ChainCase{"0XB", 'X', 15},
                                           ChainCase{"0WXB", 'W', 15}, ChainCase{"wXB", 'X', 12},
                                           ChainCase{"wxB", 'B', 14}, ChainCase{"whB", 'B', 14, false},
                                           ChainCase{"wb", 0, 15}),
                         [](const ::testing::TestParamInfo<ChainCase>& p) {
                             std::string name = p.param.files.empty() ? "None" : p.param.files;
                             for (char& ch : name)
                                 if (ch == '0')
                                     ch = 'e';  // gtest names: letters and digits, '0' reads as "empty"
                             return name + (p.param.withXdg ? "" : "_NoXdg") + "_" + std::to_string(p.index);
                         });

// A relative XDG_CONFIG_HOME is ignored: the user's file is then ~/.config/torvik's.
TEST(ConfigurationChainEnvironment, RelativeXdgIgnored) {
    Scratch s;
    s.write('H', "[HashTable]\nSize=13\n");
    std::filesystem::create_directories(s.work + "/rel/torvik");
    std::ofstream(s.work + "/rel/torvik/Torvik4.ini") << "[HashTable]\nSize=12\n";
    EngineSetup setup;
    setup.binary = s.engine;
    setup.ownConfiguration = false;
    setup.environment = {"HOME=" + s.home, "XDG_CONFIG_HOME=rel"};
    const EngineRun run = runEngine("", {"EPD2DIAG.EPD"}, s.work, 30, setup);
    EXPECT_NE(run.output.find("Nh=13\n"), std::string::npos) << run.output;
}

// A pipe named Torvik4.ini would block a reader until someone writes into it: it is passed over
// like any file that is not a plain file, and the engine starts.
TEST(ConfigurationChainEnvironment, PipeIsPassedOver) {
    Scratch s;
    ASSERT_EQ(mkfifo(s.file('W').c_str(), 0644), 0);
    s.write('B', "[HashTable]\nSize=14\n");
    const EngineRun run = s.run("", {"EPD2DIAG.EPD"});
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    EXPECT_NE(run.output.find("ERREUR : fichier de configuration illisible (" + s.file('W') + ")\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Nh=14\n"), std::string::npos) << run.output;
}

// A permission the user lacks, where it can be taken away (not as root).
TEST(ConfigurationChainEnvironment, FileWithoutReadPermission) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    Scratch s;
    s.write('H', "[HashTable]\nSize=13\n");
    s.write('B', "[HashTable]\nSize=14\n");
    chmod(s.file('H').c_str(), 0);
    const EngineRun run = s.run("", {"EPD2DIAG.EPD"}, false);
    EXPECT_NE(run.output.find("ERREUR : fichier de configuration illisible (" + s.file('H') + ")\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Nh=14\n"), std::string::npos) << run.output;
}

// Folders in a file are taken in that file's folder; the working directory's file keeps them
// relative to the working directory, as ever. An empty book Path is the working directory.
struct FolderCase {
    const char* name;
    char place;
    std::string ini;
    std::string expectedBook;  // FOLDER: the file's folder, WORK: the working directory
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class ConfigurationFolders : public ::testing::TestWithParam<FolderCase> {};

std::string substituted(std::string text, const std::string& folder, const std::string& work,
                        const std::string& home) {
    for (const auto& [word, value] :
         {std::pair<std::string, std::string>{"FOLDER", folder}, {"WORK", work}, {"HOME", home}})
        for (size_t at; (at = text.find(word)) != std::string::npos;) text.replace(at, word.size(), value);
    return text;
}

TEST_P(ConfigurationFolders, BookFolder) {
    const FolderCase& c = GetParam();
    Scratch s;
    s.write(c.place, c.ini);
    const EngineRun run = s.run("quit\n", {"xboard"}, false);
    const std::string expected = "ERREUR : Bibliothèque d'ouverture (" +
                                 substituted(c.expectedBook, s.folder(c.place), s.work, s.home) + ")\n";
    EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Values, ConfigurationFolders,
    ::testing::Values(FolderCase{"UserFileRelative", 'H', "[OpeningBook]\nPath=livres\n", "FOLDER/livres"},
                      FolderCase{"BesideProgramRelative", 'B', "[OpeningBook]\nPath=livres\n",
                                 "FOLDER/livres"},
                      FolderCase{"WorkingFileRelative", 'W', "[OpeningBook]\nPath=livres\n", "livres"},
                      FolderCase{"Absolute", 'H', "[OpeningBook]\nPath=/opt/livres\n", "/opt/livres"},
                      FolderCase{"Quoted", 'H', "[OpeningBook]\nPath=\"livres\"\n", "FOLDER/livres"},
                      FolderCase{"HomeFolder", 'B', "[OpeningBook]\nPath=~/livres\n", "HOME/livres"},
                      FolderCase{"EmptyIsWorkingDirectory", 'H', "[OpeningBook]\nPath=\n", "WORK"},
                      FolderCase{"EmptyInWorkingFile", 'W', "[OpeningBook]\nPath=\n", "WORK"},
                      FolderCase{"MissingIsWorkingDirectory", 'H', "[HashTable]\nSize=15\n", "WORK"}),
    [](const ::testing::TestParamInfo<FolderCase>& p) { return std::string(p.param.name); });

// The tablebase folders as a user writes them: blanks after a separator, quotes, "~", and
// relative folders under the file's folder. A table of the right size in the last folder named
// shows on the start-up line.
struct TablebaseFolderCase {
    const char* name;
    char place;
    std::string path;      // the Path value; the table goes into the folder named last
    std::string tableDir;  // where the table is put (FOLDER, WORK, HOME as above)
    std::string shown;     // the folder list the start-up line shows
};

void PrintTo(const TablebaseFolderCase& c, std::ostream* os) { *os << c.name; }

class ConfigurationTablebaseFolders : public ::testing::TestWithParam<TablebaseFolderCase> {};

TEST_P(ConfigurationTablebaseFolders, TablesFound) {
    initTablebaseIndexing();
    const TablebaseFolderCase& c = GetParam();
    Scratch s;
    s.write(c.place, "[Endgame]\nPath=" + c.path + "\n");
    const std::string tables = substituted(c.tableDir, s.folder(c.place), s.work, s.home);
    std::filesystem::create_directories(tables);
    const int Krk = 4;
    std::ofstream(tables + "/krk.nbw", std::ios::binary) << std::string(size_t(tablePositions(Krk, 0)), '\0');
    const EngineRun run = s.run("quit\n", {"xboard"}, false);
    const std::string expected = "Base de donnée des finales 3 pièces (" +
                                 substituted(c.shown, s.folder(c.place), s.work, s.home) + ")\n";
    EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Values, ConfigurationTablebaseFolders,
    ::testing::Values(TablebaseFolderCase{"BlankAfterSemicolon", 'W', "t3; q1", "WORK/q1", "t3; q1"},
                      TablebaseFolderCase{"BlanksAroundComma", 'W', "t3 , q1 ", "WORK/q1", "t3 , q1"},
                      TablebaseFolderCase{"Quoted", 'W', "\"q1\"", "WORK/q1", "q1"},
                      TablebaseFolderCase{"EmptyIsWorkingDirectory", 'W', "", "WORK", ""},
                      TablebaseFolderCase{"UserFileRelative", 'H', "t3; q1", "FOLDER/q1",
                                          "FOLDER/t3;FOLDER/q1"},
                      TablebaseFolderCase{"HomeFolder", 'B', "/none;~/.local/share/torvik/tb",
                                          "HOME/.local/share/torvik/tb", "/none;HOME/.local/share/torvik/tb"},
                      TablebaseFolderCase{"EmptyInUserFileIsWorkingDirectory", 'H', "", "WORK", ""}),
    [](const ::testing::TestParamInfo<TablebaseFolderCase>& p) { return std::string(p.param.name); });

}  // namespace
