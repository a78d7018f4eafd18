#include "book/encyclopedia.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "book/eco_table.h"
#include "book/opening_book.h"
#include "book/pgn_tokenizer.h"
#include "platform/input.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/setup.h"
#include "position/signatures.h"

namespace {

// One position of the table: the ten words of a statistics record, then the bucket link.
struct BookNode {
    uint32_t keyLow, keyHigh;
    uint32_t games, wins, losses;
    uint32_t annotation;
    float ratingSum, opponentRatingSum;
    uint32_t ratingCount, opponentRatingCount;
    uint32_t next;  // index + 1 of the next node of the bucket, 0 at its end
};
static_assert(sizeof(BookNode) == 44, "44-byte nodes");
constexpr int StatisticsRecordSize = 40;
constexpr int WriteBlockRecords = 32768;

HashKey nodeKey(const BookNode& n) { return HashKey(n.keyHigh) << 32 | n.keyLow; }
int bucketOf(HashKey key) { return int(key >> 48); }

// Bucket heads and the node pool. calloc leaves the untouched part of the pool unmapped.
struct PositionTable {
    BookNode* nodes = nullptr;
    uint32_t* heads = nullptr;
    uint32_t capacity = 0;
    uint32_t used = 0;

    bool allocate(int poolNodes) {
        capacity = poolNodes > 0 ? uint32_t(poolNodes) : 0;
        nodes = static_cast<BookNode*>(std::calloc(capacity ? capacity : 1, sizeof(BookNode)));
        heads = static_cast<uint32_t*>(std::calloc(EncyclopediaBuckets, sizeof(uint32_t)));
        return nodes && heads;
    }
    ~PositionTable() {
        std::free(nodes);
        std::free(heads);
    }

    // The node of key, inserted in key order in its bucket when new; null when the pool is
    // used up.
    BookNode* find(HashKey key, bool create, bool& created) {
        created = false;
        uint32_t* link = &heads[bucketOf(key)];
        while (*link) {
            BookNode& n = nodes[*link - 1];
            const HashKey k = nodeKey(n);
            if (k == key) return &n;
            if (k > key) break;
            link = &n.next;
        }
        if (!create || used == capacity) return nullptr;
        BookNode& n = nodes[used++];
        n.keyLow = uint32_t(key);
        n.keyHigh = uint32_t(key >> 32);
        n.next = *link;
        *link = used;
        created = true;
        return &n;
    }
};

// What the tags of the game being read have said.
struct GameState {
    int ply = 0;
    int side = White;
    bool skipMoves = false;  // a game set up from a FEN position, or too long to hold
    bool resultKnown = false;
    bool whiteWon = false, blackWon = false;
    int whiteRating = 0, blackRating = 0;
    bool inMoves = false;                 // moves were read since the last result
    std::string eco, opening, variation;  // classification texts as "eco.txt" holds them
};

struct Counters {
    int gamesEnded = 0, positions = 0, eventTags = 0, resultTags = 0, fenTags = 0, zeroPlyTags = 0;
};

// Tag name and value of a token "[Name "value"]", either spacing; false when malformed.
bool splitTag(const char* token, std::string& name, std::string& value) {
    const char* p = token + 1;
    while (*p == ' ' || *p == '\t') ++p;
    const char* nameStart = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '"' && *p != ']') ++p;
    name.assign(nameStart, size_t(p - nameStart));
    const char* open = std::strchr(p, '"');
    const char* close = std::strrchr(token, '"');
    if (name.empty() || !open || close == open) return false;
    value.assign(open + 1, size_t(close - open - 1));
    return true;
}

// Leading decimal digits of a rating value, 0 when there are none (an empty tag).
int ratingValue(const std::string& value) {
    int rating = 0;
    for (size_t i = 0; i < value.size() && i < 5 && value[i] >= '0' && value[i] <= '9'; ++i)
        rating = rating * 10 + (value[i] - '0');
    return rating;
}

bool isResultToken(const char* token) {
    if (token[0] != '0' && token[0] != '1' && token[0] != '*') return false;
    return std::strcmp(token, "1-0") == 0 || std::strcmp(token, "0-1") == 0 || std::strcmp(token, "*") == 0 ||
           std::strncmp(token, "1/2", 3) == 0;
}

// Annotation flags of a move text; the marks are cut off the text.
uint32_t takeAnnotation(char* text) {
    char* mark = std::strpbrk(text, "!?");
    if (!mark) return 0;
    uint32_t flags = 0;
    if (std::strstr(text, "!!"))
        flags = 1;
    else if (std::strstr(text, "!?"))
        flags = 16;
    else if (std::strstr(text, "?!"))
        flags = 32;
    else if (std::strstr(text, "??"))
        flags = 8;
    else if (std::strchr(text, '!'))
        flags = 2;
    else if (std::strchr(text, '?'))
        flags = 4;
    *mark = '\0';
    return flags;
}

void dropCheckMarks(char* text) {
    size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == '+' || text[length - 1] == '#')) text[--length] = '\0';
}

// The move of ply 0's list whose SAN text is the given one, check marks not compared: games
// write mate as "#" and some leave out the "+".
Move matchSanText(const char* text) {
    char written[16];
    for (const Move* m = moveListStart[0]; m < moveListStart[1]; ++m) {
        sanWrite(0, *m, written);
        dropCheckMarks(written);
        if (std::strcmp(written, text) == 0) return *m;
    }
    return 0;
}

// The input's name without its extension: "dir/games.pgn" gives "dir/games".
std::string outputStem(const char* fileName) {
    std::string name = fileName;
    const size_t slash = name.find_last_of('/');
    const size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = name.find('.', baseStart);
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string directoryOf(const char* fileName) {
    std::string name = fileName;
    const size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

bool isClassificationFile(const char* fileName) {
    const char* slash = std::strrchr(fileName, '/');
    return std::strcmp(slash ? slash + 1 : fileName, "eco.pgn") == 0;
}

class Builder {
   public:
    Builder(const char* fileName, const EncyclopediaOptions& options)
        : fileName_(fileName), options_(options), classification_(isClassificationFile(fileName)) {}
    EncyclopediaFigures run();

   private:
    void startGame();
    void readTag(const char* token);
    void endGame(const char* token);
    // False when reading must stop.
    bool readMove(const char* token);
    void enterPosition(uint32_t annotation);
    void countReport(const char* what, const char* token);
    int percentRead() const { return fileSize_ > 0 ? int(bytesRead_ * 100 / fileSize_) : 100; }
    void printProgress(const char* end);
    void controlStep();
    bool writeBook();

    const char* fileName_;
    EncyclopediaOptions options_;
    bool classification_;
    EncyclopediaFigures figures_;
    PositionTable table_;
    GameState game_;
    Counters counters_;
    PgnTokenizer tokenizer_;
    char token_[PgnTokenSize];
    int64_t bytesRead_ = 0;
    int64_t fileSize_ = 0;
    bool positionLoaded_ = false;  // the search-side Position holds the game's position
    std::vector<EcoRecord> ecoRecords_;
    std::FILE* ecoText_ = nullptr;
};

void Builder::printProgress(const char* end) {
    std::printf("Partie=%d Positions=%d Ligne=%d (%d%%)%s", counters_.gamesEnded, counters_.positions,
                tokenizer_.lineNumber, percentRead(), end);
}

void Builder::countReport(const char* what, const char* token) {
    std::printf("\nEvent : %d Result : %d Fin : %d FEN : %d Partie (0 coup) : %d\n", counters_.eventTags,
                counters_.resultTags, counters_.gamesEnded, counters_.fenTags, counters_.zeroPlyTags);
    printProgress("\n");
    std::printf("%s\n%d : %s ===> ", what, tokenizer_.lineNumber, token);
    std::printf("Ligne : %s\n", tokenizer_.line);
    std::fflush(stdout);
    waitForKey();
}

void Builder::startGame() {
    game_.ply = 0;
    game_.side = White;
    game_.inMoves = true;
    setStartPosition();
    gameSetBoard(game, InitialBoard, White);
    positionLoaded_ = false;
}

void Builder::readTag(const char* token) {
    // Tags after moves with no result between: the previous game was cut short.
    if (game_.inMoves) game_ = GameState{};
    std::string name, value;
    if (!splitTag(token, name, value)) return;
    const std::string text = "[" + name + " \"" + value + "\"]";
    if (classification_) {
        if (name == "ECO")
            game_.eco = text;
        else if (name == "Opening")
            game_.opening = text;
        else if (name == "Variation")
            game_.variation = text;
        return;
    }
    if (name == "Event") {
        ++counters_.eventTags;
        if (counters_.eventTags != tokenizer_.eventLines) countReport("CompteurEvent!=CompteurResult", token);
    } else if (name == "Result") {
        ++counters_.resultTags;
        game_.resultKnown = value != "*";
        game_.whiteWon = value == "1-0";
        game_.blackWon = value == "0-1";
    } else if (name == "WhiteElo") {
        game_.whiteRating = ratingValue(value);
    } else if (name == "BlackElo") {
        game_.blackRating = ratingValue(value);
    } else if (name == "FEN") {
        ++counters_.fenTags;
        game_.skipMoves = true;
    } else if (name == "PlyCount" && value == "0") {
        ++counters_.zeroPlyTags;
    }
}

void Builder::endGame(const char* token) {
    ++counters_.gamesEnded;
    if (!classification_ && counters_.gamesEnded != tokenizer_.eventLines)
        countReport("CompteurEventAbsolu!=CompteurFin", token);
    if (classification_ && std::strcmp(token, "*") == 0 && int(ecoRecords_.size()) < EcoTableSize) {
        const char* empty[3] = {"[ECO \"\"]", "[Opening \"\"]", "[Variation \"\"]"};
        const std::string* texts[3] = {&game_.eco, &game_.opening, &game_.variation};
        for (int i = 0; i < 3; ++i)
            std::fprintf(ecoText_, "%s\n", texts[i]->empty() ? empty[i] : texts[i]->c_str());
        EcoRecord record{};
        compactPosition(game, game_.side, record.position);
        record.entry = uint32_t(ecoRecords_.size());
        ecoRecords_.push_back(record);
    }
    game_ = GameState{};
    endPgnGame(tokenizer_);
}

bool Builder::readMove(const char* token) {
    if (game_.skipMoves) return true;
    // Past the depth a move enters nothing; the classification needs each line's last position.
    if (!classification_ && game_.ply >= options_.depth) return true;
    if (game.plyCount >= MaxGamePlies - 1) {
        game_.skipMoves = true;  // the game record is full
        return true;
    }
    // No move text is longer than this; a longer word is cut and cannot be read as a move.
    char text[24];
    const size_t length = std::min(std::strlen(token), sizeof text - 1);
    std::memcpy(text, token, length);
    text[length] = '\0';
    const uint32_t annotation = takeAnnotation(text);
    // Castling is sometimes written with zeros.
    if (std::strncmp(text, "0-0", 3) == 0)
        for (char* c = text; *c; ++c)
            if (*c == '0') *c = 'O';
    char copy[24];
    std::memcpy(copy, text, sizeof copy);
    dropCheckMarks(copy);

    if (!positionLoaded_) loadGameIntoPosition(game);
    Move move = 0;
    if (std::strchr(text, '=')) {
        listNotationMoves(0, game_.side, 0);
        move = matchSanText(copy);
    } else {
        // The parser needs no check marks: plain pseudo-legal generation is enough.
        moveListStart[0] = moveStack;
        generateMoves(game_.side, 0);
        move = sanParse(0, text, game_.side);
    }
    if (!move) {
        listNotationMoves(0, game_.side, 1);
        move = matchSanText(copy);
    }
    if (!move) {
        std::printf("%d : %s ===> ", tokenizer_.lineNumber, token);
        std::printf("Ligne : %s\n", tokenizer_.line);
        std::printf("===========> PAS OK\n");
        std::fflush(stdout);
        waitForKey();
        printNotationLists = 1;
        listNotationMoves(0, game_.side, 1);
        printNotationLists = 0;
        std::printf("\n");
        std::fflush(stdout);
        waitForKey();
        return false;
    }
    const int promotion = movePromotion(move);
    if (!applyGameMove(game, moveFrom(move), moveTo(move), promotion ? PieceLetters[promotion] : ' ')) {
        game_.skipMoves = true;
        return true;
    }
    loadGameIntoPosition(game);
    positionLoaded_ = true;
    game_.side ^= 1;
    ++game_.ply;
    if (game_.ply > options_.depth) return true;
    enterPosition(annotation);
    return !figures_.stoppedEarly;
}

void Builder::enterPosition(uint32_t annotation) {
    const HashKey key = computeBookKey(0, game_.side);
    if (options_.annotate && annotation) {
        const int64_t index = findBookKey(key);
        if (index >= 0) writeBookAnnotation(index, annotation);
    }
    bool created = false;
    BookNode* node = table_.find(key, true, created);
    if (!node) {
        std::printf(
            "\nRéserve de %u positions pleine : lecture arrêtée à la ligne %d, les positions lues sont "
            "gardées\n",
            table_.capacity, tokenizer_.lineNumber);
        std::fflush(stdout);
        figures_.stoppedEarly = true;
        return;
    }
    if (created) ++counters_.positions;
    ++node->games;
    // The side now to move did not make the move into this position.
    const bool moverIsWhite = game_.side == Black;
    const bool moverWon = moverIsWhite ? game_.whiteWon : game_.blackWon;
    const bool moverLost = moverIsWhite ? game_.blackWon : game_.whiteWon;
    const int moverRating = moverIsWhite ? game_.whiteRating : game_.blackRating;
    const int opponentRating = moverIsWhite ? game_.blackRating : game_.whiteRating;
    if (moverWon) ++node->wins;
    if (moverLost) ++node->losses;
    if (moverRating) node->ratingSum += float(moverRating), ++node->ratingCount;
    if (opponentRating) node->opponentRatingSum += float(opponentRating), ++node->opponentRatingCount;
}

void Builder::controlStep() {
    setStartPosition();
    gameSetBoard(game, InitialBoard, White);
    loadGameIntoPosition(game);
    listNotationMoves(0, White, 0);
    std::printf("------------------------------------------\n");
    for (Move* m = moveListStart[0]; m < moveListStart[1]; ++m) {
        makeMove(White, 0, *m);
        const HashKey key = computeBookKey(1, Black);
        unmakeMove(White, 0, *m);
        bool created = false;
        if (table_.find(key, false, created)) {
            moveToText(stdout, *m);
            std::printf(" ");
        }
    }
    std::printf("\n------------------------------------------\n");
    std::printf("Contrôle\n");
    HashKey previous = 0;
    int previousBucket = 0;
    for (int b = 0; b < EncyclopediaBuckets; ++b) {
        for (uint32_t i = table_.heads[b]; i; i = table_.nodes[i - 1].next) {
            const HashKey key = nodeKey(table_.nodes[i - 1]);
            if (key < previous) {
                std::printf("CleH : %llX Index=%X\n", static_cast<unsigned long long>(previous),
                            previousBucket);
                std::printf("CleH : %llX Index=%X\n", static_cast<unsigned long long>(key), b);
                std::fflush(stdout);
                waitForKey();
            }
            previous = key;
            previousBucket = b;
        }
    }
    std::fflush(stdout);
}

bool Builder::writeBook() {
    const std::string stem = outputStem(fileName_);
    const std::string statisticsPath = stem + "_zorozavadari.dor";
    const std::string keyPath = stem + "_encyclopedie.cle";
    std::printf("------------------------------------------\n");
    std::printf("Mémoire : %d Mo alloué (%d octets par position)\n", StatisticsRecordSize,
                StatisticsRecordSize);
    std::FILE* statistics = std::fopen(statisticsPath.c_str(), "wb+");
    std::FILE* keys = statistics ? std::fopen(keyPath.c_str(), "wb+") : nullptr;
    if (!keys) {
        std::printf("ERREUR : impossible de créer %s\n",
                    statistics ? keyPath.c_str() : statisticsPath.c_str());
        std::fflush(stdout);
        if (statistics) std::fclose(statistics);
        return false;
    }
    const size_t blockRecords = std::min<size_t>(WriteBlockRecords, std::max<size_t>(table_.used, 1));
    std::vector<unsigned char> keyBlock(blockRecords * 8);
    std::vector<unsigned char> recordBlock(blockRecords * StatisticsRecordSize);
    int inBlock = 0;
    bool ok = true;
    auto flush = [&]() {
        ok = ok && std::fwrite(keyBlock.data(), 8, size_t(inBlock), keys) == size_t(inBlock);
        ok = ok && std::fwrite(recordBlock.data(), StatisticsRecordSize, size_t(inBlock), statistics) ==
                       size_t(inBlock);
        inBlock = 0;
    };
    int written = 0;
    for (int b = 0; b < EncyclopediaBuckets; ++b) {
        for (uint32_t i = table_.heads[b]; i; i = table_.nodes[i - 1].next) {
            const BookNode& n = table_.nodes[i - 1];
            std::memcpy(&keyBlock[size_t(inBlock) * 8], &n.keyLow, 4);
            std::memcpy(&keyBlock[size_t(inBlock) * 8 + 4], &n.keyHigh, 4);
            std::memcpy(&recordBlock[size_t(inBlock) * StatisticsRecordSize], &n, StatisticsRecordSize);
            ++written;
            if (size_t(++inBlock) == blockRecords) flush();
        }
    }
    flush();
    ok = (std::fclose(statistics) == 0) && ok;
    ok = (std::fclose(keys) == 0) && ok;
    if (!ok) {
        std::printf("ERREUR : écriture incomplète de %s et %s\n", keyPath.c_str(), statisticsPath.c_str());
        std::fflush(stdout);
        return false;
    }
    figures_.recordsWritten = written;
    std::printf("Positions enregistrées : %d (%d)\n", written, counters_.positions);
    std::fflush(stdout);
    return true;
}

EncyclopediaFigures Builder::run() {
    const long long megabytes =
        (static_cast<long long>(options_.poolNodes) * int(sizeof(BookNode)) + EncyclopediaBuckets * 4) >> 20;
    std::printf("\nMémoire : %lld Mo allouée (%d)\n", megabytes, int(sizeof(BookNode)));
    std::printf("Initialisation de la mémoire...");
    std::fflush(stdout);
    if (!table_.allocate(options_.poolNodes)) {
        std::printf("\nERREUR : mémoire insuffisante\n");
        std::fflush(stdout);
        return figures_;
    }
    std::printf("OK\n");
    std::fflush(stdout);

    if (classification_) {
        ecoText_ = std::fopen((directoryOf(fileName_) + "eco.txt").c_str(), "w");
        if (!ecoText_) {
            std::printf("ERREUR : impossible de créer eco.txt\n");
            std::fflush(stdout);
            return figures_;
        }
        ecoRecords_.reserve(EcoTableSize);
    }
    setStartPosition();
    gameSetBoard(game, InitialBoard, White);

    std::FILE* pgn = std::fopen(fileName_, "rb");
    if (!pgn) {
        std::printf("ERREUR : fichier illisible (%s)\n", fileName_);
        std::fflush(stdout);
        if (ecoText_) std::fclose(ecoText_);
        return figures_;
    }
    figures_.opened = true;
    if (std::fseek(pgn, 0, SEEK_END) == 0) fileSize_ = std::ftell(pgn);
    if (fileSize_ < 0) fileSize_ = 0;
    std::rewind(pgn);

    startPgnTokenizer(tokenizer_, pgn);
    while (nextPgnToken(token_, tokenizer_, bytesRead_)) {
        if (tokenizer_.newLine && counters_.gamesEnded % 100 == 0) {
            printProgress("          \r");
            std::fflush(stdout);
        }
        if (std::strcmp(token_, "1.") == 0) {
            startGame();
        } else if (token_[0] == '[') {
            readTag(token_);
        } else if (isResultToken(token_)) {
            endGame(token_);
        } else if (!readMove(token_)) {
            figures_.stoppedEarly = true;
            break;
        }
    }

    if (classification_) {
        std::printf("\n%d position ECO à trier\n", int(ecoRecords_.size()));
        if (!writeEcoTable(ecoRecords_.data(), int(ecoRecords_.size()),
                           (directoryOf(fileName_) + "eco.bib").c_str()))
            std::printf("ERREUR : impossible d'écrire eco.bib\n");
        if (std::fclose(ecoText_) != 0) std::printf("ERREUR : impossible d'écrire eco.txt\n");
        ecoText_ = nullptr;
        figures_.classifications = int(ecoRecords_.size());
    }
    std::fclose(pgn);
    printProgress("");
    std::printf(" %lld/%lld\n", static_cast<long long>(bytesRead_), static_cast<long long>(fileSize_));
    std::printf("Event : %d Result : %d Fin : %d FEN : %d Partie (0 coup) : %d\n", counters_.eventTags,
                counters_.resultTags, counters_.gamesEnded, counters_.fenTags, counters_.zeroPlyTags);
    std::fflush(stdout);
    figures_.games = counters_.gamesEnded;
    figures_.positions = counters_.positions;
    figures_.lines = tokenizer_.lineNumber;

    if (!classification_ && !options_.annotate) {
        controlStep();
        writeBook();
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
    auto builder = std::make_unique<Builder>(pgnFile, options);
    return builder->run();
}

void buildEncyclopedia(const char* pgnFile) {
    EncyclopediaOptions options;
    if (!askInteger("N : ", options.depth) ||
        !askInteger("Profondeur fixe (0) Relatif ECO (1) : ", options.depthMode) ||
        !askInteger("Annotation : Non (0) Oui (1) : ", options.annotate)) {
        std::printf("\nERREUR : un nombre est attendu, encyclopédie abandonnée\n");
        std::fflush(stdout);
        return;
    }
    runEncyclopedia(pgnFile, options);
}
