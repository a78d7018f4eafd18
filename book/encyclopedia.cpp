#include "book/encyclopedia.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "book/book_writer.h"
#include "book/eco_mode.h"
#include "book/opening_book.h"
#include "book/pgn_replay.h"
#include "book/position_pool.h"
#include "book/saved_game.h"
#include "platform/input.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/setup.h"
#include "position/signatures.h"

namespace {

// The bytes of one statistics record, which the memory line after the control shows.
constexpr int StatisticsRecordSize = BookRecordBytes;

// The input's name without its extension: "dir/games.pgn" gives "dir/games".
std::string outputStem(const char* fileName) {
    std::string name = fileName;
    const size_t slash = name.find_last_of('/');
    const size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = name.find('.', baseStart);
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The input's folder with its final '/', "" for a bare name: the classification files go there.
std::string directoryOf(const char* fileName) {
    std::string name = fileName;
    const size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// A file named "eco.pgn", in any folder, puts the builder in the classification mode.
bool isClassificationFile(const char* fileName) {
    const char* slash = std::strrchr(fileName, '/');
    return std::strcmp(slash ? slash + 1 : fileName, "eco.pgn") == 0;
}

// The annotation mode: the marks of the games go into the book in use.
class AnnotationSink : public ReplaySink {
   public:
    bool addGame(const Passage* passages, int count) override {
        for (int i = 0; i < count; ++i) {
            if (!passages[i].annotation) continue;
            const int64_t index = findBookKey(passages[i].key);
            if (index >= 0) writeBookAnnotation(index, passages[i].annotation);
        }
        return true;
    }
};

// The control of the written book: which first moves of the game it holds, and keys out of
// order (which would make the book unusable), seen as the records pass to the writer.
class ControlledWriter : public BookRecordSink {
   public:
    // The book key of the position after each of White's twenty first moves.
    explicit ControlledWriter(BookWriter& writer) : writer_(writer) {
        GameRecord start;
        gameSetBoard(start, InitialBoard, White);
        loadGameIntoPosition(start);
        listNotationMoves(0, White, 0);
        for (Move* m = moveListStart[0]; m < moveListStart[1]; ++m) {
            makeMove(White, 0, *m);
            firstMoves_.push_back({computeBookKey(1, Black), *m});
            unmakeMove(White, 0, *m);
        }
        found_.assign(firstMoves_.size(), false);
        byKey_.resize(firstMoves_.size());
        for (size_t i = 0; i < byKey_.size(); ++i) byKey_[i] = i;
        std::sort(byKey_.begin(), byKey_.end(),
                  [&](size_t a, size_t b) { return firstMoves_[a].first < firstMoves_[b].first; });
    }

    bool put(const BookRecord& record) override {
        const HashKey key = bookRecordKey(record);
        if (key < previous_) disorder_.push_back({previous_, key});
        previous_ = key;
        while (next_ < byKey_.size() && firstMoves_[byKey_[next_]].first < key) ++next_;
        for (size_t i = next_; i < byKey_.size() && firstMoves_[byKey_[i]].first == key; ++i)
            found_[byKey_[i]] = true;
        return writer_.put(record);
    }

    // The first moves the book holds, then each pair of keys out of order (the key and its top 16
    // bits), waiting for a key after each so that none scrolls past unseen.
    void print() const {
        std::printf("------------------------------------------\n");
        for (size_t i = 0; i < firstMoves_.size(); ++i) {
            if (!found_[i]) continue;
            moveToText(stdout, firstMoves_[i].second);
            std::printf(" ");
        }
        std::printf("\n------------------------------------------\n");
        std::printf("Contrôle\n");
        for (const auto& [before, after] : disorder_) {
            std::printf("CleH : %llX Index=%X\n", static_cast<unsigned long long>(before), int(before >> 48));
            std::printf("CleH : %llX Index=%X\n", static_cast<unsigned long long>(after), int(after >> 48));
            std::fflush(stdout);
            waitForKey();
        }
        std::fflush(stdout);
    }

   private:
    BookWriter& writer_;
    std::vector<std::pair<HashKey, Move>> firstMoves_;  // in the order of the move list
    std::vector<size_t> byKey_;                         // their indices in key order
    std::vector<bool> found_;                           // by first move: the book holds its position
    size_t next_ = 0;                                   // the first of byKey_ not below the last key seen
    HashKey previous_ = 0;
    std::vector<std::pair<HashKey, HashKey>> disorder_;  // each key followed by a smaller one
};

// One run over the file: a book (through the position pool), the classification files (for
// "eco.pgn") or the annotation of the book in use, never more than one of them.
class Builder {
   public:
    Builder(const char* fileName, const EncyclopediaOptions& options)
        : fileName_(fileName), options_(options), classification_(isClassificationFile(fileName)) {}
    EncyclopediaFigures run();

   private:
    bool building() const { return !classification_ && !options_.annotate; }
    bool writeBook();

    const char* fileName_;
    EncyclopediaOptions options_;
    bool classification_;
    EncyclopediaFigures figures_;
    PositionPool pool_;
};

// The new book goes beside the input as "<stem>_encyclopedie.cle" (keys) and
// "<stem>_zorozavadari.dor" (statistics), never over the book in use.
bool Builder::writeBook() {
    const std::string stem = outputStem(fileName_);
    BookWriter writer(stem + "_encyclopedie.cle", stem + "_zorozavadari.dor");
    if (!writer.open()) return false;
    ControlledWriter controlled(writer);
    if (!pool_.drain(controlled)) return false;
    controlled.print();
    std::printf("------------------------------------------\n");
    std::printf("Mémoire : %d Mo alloué (%d octets par position)\n", StatisticsRecordSize,
                StatisticsRecordSize);
    if (!writer.finish()) return false;
    figures_.recordsWritten = writer.written();
    std::printf("Positions enregistrées : %lld (%lld)\n", static_cast<long long>(writer.written()),
                static_cast<long long>(pool_.positions()));
    std::fflush(stdout);
    return true;
}

EncyclopediaFigures Builder::run() {
    std::printf("\nMémoire : %lld Mo allouée (%d)\n", static_cast<long long>(options_.memoryBytes >> 20),
                int(sizeof(PositionPool::Count)));
    std::printf("Initialisation de la mémoire...");
    std::fflush(stdout);
    const std::string runNearPath = outputStem(fileName_) + "_encyclopedie";
    if (building() && !pool_.start(options_.memoryBytes, runNearPath, options_.mergeFanIn)) {
        std::printf("\nERREUR : mémoire insuffisante\n");
        std::fflush(stdout);
        return figures_;
    }
    std::printf("OK\n");
    std::fflush(stdout);

    std::unique_ptr<EcoCollection> eco;
    if (classification_) {
        eco = std::make_unique<EcoCollection>(directoryOf(fileName_));
        if (!eco->open()) return figures_;
    }
    std::FILE* pgn = std::fopen(fileName_, "rb");
    if (!pgn) {
        std::printf("ERREUR : fichier illisible (%s : %s), rien n'est écrit\n", fileName_,
                    std::strerror(errno));
        std::fflush(stdout);
        return figures_;
    }
    int64_t fileSize = 0;
    if (std::fseek(pgn, 0, SEEK_END) == 0) fileSize = std::ftell(pgn);
    if (fileSize < 0) fileSize = 0;
    std::rewind(pgn);

    AnnotationSink annotationSink;
    ReplaySink& sink = classification_     ? static_cast<ReplaySink&>(*eco)
                       : options_.annotate ? static_cast<ReplaySink&>(annotationSink)
                                           : static_cast<ReplaySink&>(pool_);
    ReplayOptions replayOptions;
    replayOptions.depth = options_.depth;
    replayOptions.classification = classification_;
    auto replay = std::make_unique<PgnReplay>(replayOptions, sink);
    replay->run(pgn, fileSize);
    std::fclose(pgn);
    // A file that cannot be read to its end (a folder, a failing disk) gives nothing: a book
    // built from part of it would replace a good one without a word.
    const int readError = replay->readError();
    figures_.opened = readError == 0;

    const ReplayCounters& counters = replay->counters();
    figures_.games = counters.gamesEnded;
    figures_.positions = sink.positions();
    figures_.lines = replay->lines();
    figures_.skippedGames = counters.skippedGames;
    if (eco) figures_.classifications = eco->entries();
    if (readError) {
        std::printf("\nERREUR : fichier illisible (%s : %s), rien n'est écrit\n", fileName_,
                    std::strerror(readError));
        std::fflush(stdout);
        if (eco) eco->abandon();
        return figures_;
    }
    if (replay->stoppedBySink()) {
        std::printf("Lecture arrêtée à la ligne %d, rien n'est écrit\n", replay->lines());
        std::fflush(stdout);
        return figures_;
    }

    if (eco) figures_.written = eco->finish();
    replay->printProgress("");
    std::printf(" %lld/%lld\n", static_cast<long long>(replay->bytesRead()),
                static_cast<long long>(fileSize));
    std::printf("Event : %d Result : %d Fin : %d FEN : %d Partie (0 coup) : %d\n", counters.eventTags,
                counters.resultTags, counters.gamesEnded, counters.fenTags, counters.zeroPlyTags);
    if (counters.skippedGames > 0)
        std::printf("Parties ignorées (coup illisible) : %d\n", counters.skippedGames);
    std::fflush(stdout);

    if (building()) {
        if (pool_.positions() == 0) {
            std::printf("Aucune position lue dans %s, rien n'est écrit\n", fileName_);
            std::fflush(stdout);
        } else {
            figures_.written = writeBook();
            figures_.runs = pool_.spills();
        }
    }
    return figures_;
}

// One integer answer to a prompt; a word that is not a number stays in the input.
bool askInteger(const char* prompt, int& value) {
    std::printf("%s", prompt);
    std::fflush(stdout);
    char word[64];
    if (!readToken(word, sizeof word)) return false;
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(word, &end, 10);
    if (end == word) {
        unreadToken(word);
        return false;
    }
    value = number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : int(number);
    return true;
}

}  // namespace

EncyclopediaFigures runEncyclopedia(const char* pgnFile, const EncyclopediaOptions& options) {
    // The games are replayed on the builder's own record, but the move generator works on the
    // engine's position: the game in progress is put back afterwards.
    SavedGame savedGame;
    auto builder = std::make_unique<Builder>(pgnFile, options);
    return builder->run();
}

// The depth mode is asked for and kept; nothing reads it: the depth counts from the game's start.
int buildEncyclopedia(const char* pgnFile, int64_t memoryBytes) {
    EncyclopediaOptions options;
    if (!askInteger("N : ", options.depth) ||
        !askInteger("Profondeur fixe (0) Relatif ECO (1) : ", options.depthMode) ||
        !askInteger("Annotation : Non (0) Oui (1) : ", options.annotate)) {
        std::printf("\nERREUR : un nombre est attendu, encyclopédie abandonnée\n");
        std::fflush(stdout);
        return 1;
    }
    options.memoryBytes = memoryBytes;
    const EncyclopediaFigures figures = runEncyclopedia(pgnFile, options);
    // The annotation mode writes into the book in use and has nothing of its own to write.
    return figures.opened && (figures.written || options.annotate) ? 0 : 1;
}
