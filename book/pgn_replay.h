// Replaying the games of a PGN collection on a game record of the reader's own: tags, results
// and moves read from their SAN text, and for every position a game passes through within the
// depth, what that game says about it. A game with a move that cannot be read is left out
// whole, and the reading goes on with the next one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "book/pgn_tokenizer.h"
#include "position/board.h"

// One game's passage through a position, seen from the side that made the move into it.
struct Passage {
    HashKey key;
    uint32_t annotation;  // marks of that move: 1 "!!", 2 "!", 4 "?", 8 "??", 16 "!?", 32 "?!"
    bool moverWon, moverLost;
    int moverRating, opponentRating;  // 0 when the tag is missing
};

// Where the games go once read.
class ReplaySink {
   public:
    virtual ~ReplaySink() = default;
    // The passages of one game within the depth, in move order. False stops the reading.
    virtual bool addGame(const Passage* passages, int count) = 0;
    // Distinct positions gathered so far, for the progress line.
    virtual int64_t positions() const { return 0; }
    // A line of the classification file: a game that ended with "*", its last position with the
    // side to move, and its three tag texts ("" for a missing tag).
    virtual void addClassification(const GameRecord&, int, const std::string&, const std::string&,
                                   const std::string&) {}
};

struct ReplayCounters {
    int gamesEnded = 0;  // result tokens
    int eventTags = 0, resultTags = 0, fenTags = 0, zeroPlyTags = 0;
    int skippedGames = 0;  // games left out for a move that could not be read
};

struct ReplayOptions {
    int depth = 20;               // plies from the start of each game
    bool classification = false;  // the classification file: every move of a line is read
};

class PgnReplay {
   public:
    PgnReplay(const ReplayOptions& options, ReplaySink& sink);
    // Reads the file from its current position to its end, or until the sink stops it.
    // fileSize only gives the percentage of the progress line.
    void run(std::FILE* file, int64_t fileSize);
    const ReplayCounters& counters() const { return counters_; }
    int lines() const { return tokenizer_.lineNumber; }
    int64_t bytesRead() const { return bytesRead_; }
    bool stoppedBySink() const { return stopped_; }
    // errno of a read that failed (the reading then stopped), 0 when the file was read to its end.
    int readError() const { return tokenizer_.readError; }
    // "Partie=%d Positions=%lld Ligne=%d (%d%%)" followed by end.
    void printProgress(const char* end) const;

   private:
    // What the tags of the game being read have said.
    struct GameState {
        int ply = 0;
        int side = White;
        bool skipMoves = false;   // a game set up from a FEN position, too long, or unreadable
        bool unreadable = false;  // a move could not be read: the game is left out
        bool resultKnown = false;
        bool whiteWon = false, blackWon = false;
        int whiteRating = 0, blackRating = 0;
        bool inMoves = false;                 // moves were read since the last result
        std::string eco, opening, variation;  // classification texts as "eco.txt" holds them
    };

    void startGame();
    void readTag(const char* token);
    void endGame(const char* token);
    void readMove(const char* token);
    void refuseMove(const char* token);
    // The game's passages go to the sink, unless the game was left out.
    void finishGame();
    void countReport(const char* what, const char* token);
    int percentRead() const { return fileSize_ > 0 ? int(bytesRead_ * 100 / fileSize_) : 100; }

    ReplayOptions options_;
    ReplaySink& sink_;
    ReplayCounters counters_;
    GameState game_;
    GameRecord record_;              // the game being replayed, not the engine's
    bool positionLoaded_ = false;    // the search-side Position holds record_'s position
    std::vector<Passage> passages_;  // of the game being read
    bool stopped_ = false;
    PgnTokenizer tokenizer_;
    char token_[PgnTokenSize];
    int64_t bytesRead_ = 0;
    int64_t fileSize_ = 0;
};
