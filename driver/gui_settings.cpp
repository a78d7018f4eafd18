#include "driver/gui_settings.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "book/opening_book.h"
#include "driver/engine_state.h"
#include "egtb/registry.h"
#include "platform/command_tokens.h"
#include "platform/config.h"
#include "platform/input.h"
#include "platform/paths.h"
#include "search/search_limits.h"
#include "search/transposition.h"

namespace {

// The options of an interface's engine dialog.
const char* const BookOption = "Livre d'ouverture";
const char* const TournamentOption = "Livre en mode tournoi";
const char* const CacheOption = "Cache des finales (Mo)";
const char* const ResignOption = "Seuil d'abandon";
// The largest tablebase cache the dialog offers, in MiB.
constexpr int MaxCacheMb = 65536;
// Resigning below this many centipawns at most (0 in the dialog: never).
constexpr int MaxResignCentipawns = 30000;

int resignSetting() { return engine.resignThreshold == INT_MIN ? 0 : -engine.resignThreshold; }

}  // namespace

void protover() {
    int version = 0;
    if (!readIntegerArgument(version) || version < 2) return;
    // No SIGINT: the engine reads its input while it thinks. reuse: one process plays many games.
    std::printf(
        "feature myname=\"%s %s\" setboard=1 ping=1 playother=1 san=0 usermove=0 time=1 draw=1 sigint=0 "
        "reuse=1 analyze=1 colors=0 variants=\"normal\" ics=0 name=1 pause=0 nps=0 debug=0 memory=1 smp=0 "
        "egt=\"nalimov\"\n",
        ProgramName, ProgramVersion);
    std::printf("feature option=\"%s -check %d\"\n", BookOption, bookWanted() ? 1 : 0);
    std::printf("feature option=\"%s -check %d\"\n", TournamentOption, bookTournament() ? 1 : 0);
    std::printf("feature option=\"%s -spin %lld 0 %d\"\n", CacheOption,
                static_cast<long long>(engine.tablebaseCacheBytes > 0 ? engine.tablebaseCacheBytes >> 20 : 0),
                MaxCacheMb);
    std::printf("feature option=\"%s -spin %d 0 %d\"\n", ResignOption, resignSetting(), MaxResignCentipawns);
    std::printf("feature done=1\n");
    std::fflush(stdout);
}

void setOption() {
    char line[512];
    if (!readRestOfLine(line, sizeof line)) return;
    const std::string text(line);
    const size_t equals = text.find('=');
    const std::string name = trimBlanks(text.substr(0, equals));
    const std::string value =
        equals == std::string::npos ? std::string() : trimBlanks(text.substr(equals + 1));
    const long long number = std::strtoll(value.c_str(), nullptr, 10);
    if (name == BookOption) {
        setBookWanted(number != 0);
    } else if (name == TournamentOption) {
        setBookTournament(number != 0 ? 1 : 0);
    } else if (name == CacheOption && number >= 0 && number <= MaxCacheMb) {
        engine.tablebaseCacheBytes = number << 20;
        // The tables stay registered; only their cached blocks go.
        if (setTablebaseCache(engine.tablebaseCacheBytes) == TableBroken) {
            std::printf("tellusererror Cache des finales impossible à allouer (%lld Mo)\n", number);
            engine.tablebaseCacheBytes = 0;
        }
    } else if (name == ResignOption && number >= 0 && number <= MaxResignCentipawns) {
        engine.resignThreshold = number == 0 ? INT_MIN : -int(number);
    } else {
        std::printf("Error (unknown option) : %s\n", line);
    }
    std::fflush(stdout);
}

void setMemory() {
    int mebibytes = 0;
    if (!readIntegerArgument(mebibytes)) return;
    const int size = tableSizeForMemory(int64_t(mebibytes) << 20);
    if (size == engine.hashSizeLog2) return;
    if (allocateTranspositionTable(size)) {
        engine.hashSizeLog2 = size;
        return;
    }
    // Not that much memory: the tables the engine had, which it had before.
    std::printf("tellusererror Table de hachage impossible à allouer (memory %d)\n", mebibytes);
    std::fflush(stdout);
    if (!allocateTranspositionTable(engine.hashSizeLog2)) {
        std::printf("ERREUR : table de hachage impossible à allouer (Size=%d)\n", engine.hashSizeLog2);
        std::fflush(stdout);
        closeInput();
    }
}

void setTablebasePath() {
    char line[PathSize];
    if (!readRestOfLine(line, sizeof line)) return;
    // "nalimov PATH": the kind of tables, then the folders (which may hold blanks).
    const std::string text = trimBlanks(line);
    const size_t blank = text.find_first_of(" \t");
    const std::string kind = text.substr(0, blank);
    if (kind != "nalimov" || blank == std::string::npos) return;
    const std::string folders = resolvedFolderList(trimBlanks(text.substr(blank)), std::string());
    std::snprintf(engine.tablebasePath, PathSize, "%s", folders.c_str());
    const TablebaseSetUp tables = registerTablebases(engine.tablebasePath, engine.tablebaseCacheBytes);
    searchLimits.tablebasePieces = tables.men;
    if (!tables.failure.empty()) {
        // At start-up a damaged set stops the engine; chosen in a game, it is left unused.
        releaseTablebases();
        searchLimits.tablebasePieces = 0;
        // One line for the interface's message box.
        std::string message = tables.failure;
        for (char& c : message)
            if (c == '\n' || c == '\r') c = ' ';
        std::printf("tellusererror %s\n", trimBlanks(message).c_str());
        std::fflush(stdout);
    }
}
