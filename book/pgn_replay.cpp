#include "book/pgn_replay.h"

#include <algorithm>
#include <cstring>

#include "platform/input.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/setup.h"
#include "position/signatures.h"

namespace {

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

// A game's end: "1-0", "0-1", "*", or any word starting with "1/2".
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

// Trailing "+" and "#" off a move text.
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

}  // namespace

PgnReplay::PgnReplay(const ReplayOptions& options, ReplaySink& sink) : options_(options), sink_(sink) {
    gameSetBoard(record_, InitialBoard, White);
    passages_.reserve(MaxGamePlies);
}

void PgnReplay::printProgress(const char* end) const {
    std::printf("Partie=%d Positions=%lld Ligne=%d (%d%%)%s", counters_.gamesEnded,
                static_cast<long long>(sink_.positions()), tokenizer_.lineNumber, percentRead(), end);
}

// Counts that disagree (Event tags, lines that begin with one, games ended): the counts and the
// line, then a pause for a key so that the user sees where the file goes wrong.
void PgnReplay::countReport(const char* what, const char* token) {
    std::printf("\nEvent : %d Result : %d Fin : %d FEN : %d Partie (0 coup) : %d\n", counters_.eventTags,
                counters_.resultTags, counters_.gamesEnded, counters_.fenTags, counters_.zeroPlyTags);
    printProgress("\n");
    std::printf("%s\n%d : %s ===> ", what, tokenizer_.lineNumber, token);
    std::printf("Ligne : %s\n", tokenizer_.line);
    std::fflush(stdout);
    waitForKey();
}

void PgnReplay::finishGame() {
    if (!game_.unreadable && !passages_.empty() && !stopped_)
        stopped_ = !sink_.addGame(passages_.data(), int(passages_.size()));
    passages_.clear();
}

// "1." opens a game's moves: a game still open without a result is handed on, and the board
// goes back to the start. The tags read before it stay with the new game.
void PgnReplay::startGame() {
    finishGame();
    game_.ply = 0;
    game_.side = White;
    game_.inMoves = true;
    gameSetBoard(record_, InitialBoard, White);
    positionLoaded_ = false;
}

// In the classification mode only ECO, Opening and Variation count, each kept as its whole tag.
void PgnReplay::readTag(const char* token) {
    // Tags after moves with no result between: the previous game was cut short.
    if (game_.inMoves) {
        finishGame();
        game_ = GameState{};
    }
    std::string name, value;
    if (!splitTag(token, name, value)) return;
    const std::string text = "[" + name + " \"" + value + "\"]";
    if (options_.classification) {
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

// A result token: the game goes to the sink; a classification line ending in "*" gives its last
// position. The tokenizer drops the rest of the line.
void PgnReplay::endGame(const char* token) {
    ++counters_.gamesEnded;
    if (!options_.classification && counters_.gamesEnded != tokenizer_.eventLines)
        countReport("CompteurEventAbsolu!=CompteurFin", token);
    if (options_.classification && std::strcmp(token, "*") == 0 && !game_.unreadable)
        sink_.addClassification(record_, game_.side, game_.eco, game_.opening, game_.variation);
    finishGame();
    game_ = GameState{};
    endPgnGame(tokenizer_);
}

// A move that cannot be read: shown with its line, and the whole game is left out.
void PgnReplay::refuseMove(const char* token) {
    std::printf("%d : %s ===> ", tokenizer_.lineNumber, token);
    std::printf("Ligne : %s\n", tokenizer_.line);
    std::printf("===========> PAS OK : partie ignorée\n");
    std::fflush(stdout);
    ++counters_.skippedGames;
    game_.unreadable = true;
    game_.skipMoves = true;
}

void PgnReplay::readMove(const char* token) {
    if (game_.skipMoves) return;
    // Past the depth a move enters nothing; the classification needs each line's last position.
    if (!options_.classification && game_.ply >= options_.depth) return;
    if (record_.plyCount >= MaxGamePlies - 1) {
        game_.skipMoves = true;  // the game record is full
        return;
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

    if (!positionLoaded_) loadGameIntoPosition(record_);
    Move move = 0;
    // A promotion is matched against the SAN texts of the generated moves, anything else goes to
    // the parser; what neither places is matched against the texts of the legal moves alone.
    if (std::strchr(text, '=')) {
        listNotationMoves(0, game_.side, 0);
        move = matchSanText(copy);
    } else {
        // The parser needs no check marks: plain pseudo-legal generation is enough.
        resetMoveStack();
        generateMoves(game_.side, 0);
        move = sanParse(0, text, game_.side);
    }
    if (!move) {
        listNotationMoves(0, game_.side, 1);
        move = matchSanText(copy);
    }
    if (!move) {
        refuseMove(token);
        return;
    }
    const int promotion = movePromotion(move);
    // A record that refuses the move (it should not) ends the game's reading, keeping what it had.
    if (!applyGameMove(record_, moveFrom(move), moveTo(move), promotion ? PieceLetters[promotion] : ' ')) {
        game_.skipMoves = true;
        return;
    }
    loadGameIntoPosition(record_);
    positionLoaded_ = true;
    game_.side ^= 1;
    ++game_.ply;
    if (game_.ply > options_.depth) return;
    // The side now to move did not make the move into this position.
    const bool moverIsWhite = game_.side == Black;
    Passage p;
    p.key = computeBookKey(0, game_.side);
    p.annotation = annotation;
    p.moverWon = moverIsWhite ? game_.whiteWon : game_.blackWon;
    p.moverLost = moverIsWhite ? game_.blackWon : game_.whiteWon;
    p.moverRating = moverIsWhite ? game_.whiteRating : game_.blackRating;
    p.opponentRating = moverIsWhite ? game_.blackRating : game_.whiteRating;
    passages_.push_back(p);
}

void PgnReplay::run(std::FILE* file, int64_t fileSize) {
    fileSize_ = fileSize;
    startPgnTokenizer(tokenizer_, file);
    while (!stopped_ && nextPgnToken(token_, tokenizer_, bytesRead_)) {
        // The progress line, rewritten in place at each new line while the game count is a multiple of 100.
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
        } else {
            readMove(token_);
        }
    }
    finishGame();
}
