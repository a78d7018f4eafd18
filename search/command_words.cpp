#include "search/command_words.h"

#include <cctype>
#include <cstring>

#include "platform/command_tokens.h"
#include "position/notation.h"

namespace {

// How a reader takes a word: not at all, as the whole word, or as the start of any word.
enum class Taken : uint8_t { No, Whole, Start };

// The protocol versions a row is read under.
enum Versions : uint8_t { V1 = 1, V2 = 2, Both = 3 };

struct CommandWord {
    const char* text;
    Command command;
    Taken betweenMoves;  // by the command loop
    Taken duringSearch;  // by the search's poll under protocol 1 (protocol 2's poll reads as the loop does)
    Versions versions;
};

constexpr Taken No = Taken::No, Whole = Taken::Whole, Start = Taken::Start;

// The command loop tries the words in this order and takes the first that matches under the
// protocol in force; during a search only the words marked for it count.
constexpr CommandWord CommandWords[] = {
    {"quitte", Command::Quit, Whole, No, Both},
    {"mode", Command::Mode, Whole, No, Both},
    {"commentaire", Command::Ignored, Whole, No, Both},
    {"niveau", Command::Niveau, Whole, No, Both},
    {"temps_fixe", Command::TempsFixe, Whole, No, Both},
    {"temps", Command::Temps, Whole, No, Both},
    {"horloge", Command::Horloge, Whole, Whole, Both},  // shows the clock between moves only
    {"configuration", Command::Configuration, Whole, No, Both},
    {"trm", Command::Trm, Whole, Whole, Both},
    {"probleme", Command::Probleme, Whole, No, Both},
    {"automatique", Command::Ignored, Whole, No, Both},
    {"affiche", Command::Ignored, Whole, No, Both},
    {"perf", Command::Perf, Whole, No, Both},
    {"perft", Command::Perft, Whole, No, Both},
    {"liste_partie", Command::Ignored, Whole, No, Both},
    {"liste_pgn", Command::Ignored, Whole, No, Both},
    {"sauve_partie", Command::Ignored, Whole, No, Both},
    {"lire_partie", Command::Ignored, Whole, No, Both},
    {"sauve_pgn", Command::Ignored, Whole, No, Both},
    {"lire_pgn", Command::Ignored, Whole, No, Both},
    {"lire_fen", Command::Ignored, Whole, No, Both},
    {"sauve_fen", Command::Ignored, Whole, No, Both},
    {"liste_coup", Command::Ignored, Whole, No, Both},
    {"joue", Command::Joue, Whole, No, Both},
    {"couleur", Command::Couleur, Whole, No, Both},
    {"setboard", Command::Setboard, Whole, No, Both},
    {"encyclopedie", Command::Encyclopedie, Whole, No, Both},
    {"xboard", Command::Ignored, Whole, No, Both},
    {"fritz", Command::Fritz, Whole, No, Both},
    // The end of a game stops a search under either protocol: no move is played after it.
    {"result", Command::Result, Whole, Whole, Both},
    {"ponder", Command::Ponder, Whole, No, Both},
    {"easy", Command::Easy, Whole, No, Both},
    {"hard", Command::Hard, Whole, No, Both},
    {"quit", Command::Quit, Whole, Whole, Both},
    {"new", Command::New, Whole, No, Both},
    {"reset", Command::Reset, Whole, No, Both},
    {"analyse", Command::Analyse, Whole, No, V1},
    {"exit", Command::Exit, Whole, No, V1},
    {"post", Command::Post, Whole, No, Both},
    // Between moves there is no move to play now: under protocol 1 any word starting with "?" is
    // answered as unknown. During a search only "?" itself plays the best move so far.
    {"?", Command::MoveNow, Start, Whole, V1},
    {"?", Command::MoveNow, Whole, Whole, V2},
    {"edit", Command::Edit, Whole, No, Both},
    {"force", Command::Force, Whole, No, Both},
    {"go", Command::Go, Whole, No, Both},
    {"white", Command::White, Whole, No, Both},
    {"black", Command::Black, Whole, No, Both},
    {"level", Command::Level, Whole, No, Both},
    {"sd", Command::Sd, Whole, No, Both},
    {"time", Command::Time, Whole, Whole, Both},
    {"draw", Command::Refused, Whole, No, V1},
    {"adjourn", Command::Refused, Whole, No, Both},
    {"stop", Command::Stop, No, Whole, Both},
    {"continue", Command::Continue, No, Whole, Both},
    {".", Command::Continue, No, Whole, V1},
    {"tr", Command::Tr, No, Whole, Both},
    // Protocol 2.
    {".", Command::Continue, Whole, No, V2},
    {"protover", Command::Protover, Whole, No, V2},
    {"st", Command::St, Whole, No, V2},
    {"undo", Command::Undo, Whole, No, V2},
    {"remove", Command::Remove, Whole, No, V2},
    {"ping", Command::Ping, Whole, No, V2},
    {"otim", Command::Otim, Whole, No, V2},
    {"nopost", Command::Nopost, Whole, No, V2},
    {"analyze", Command::Analyze, Whole, No, V2},
    {"analyse", Command::Analyze, Whole, No, V2},
    {"exit", Command::ExitAnalysis, Whole, No, V2},
    {"playother", Command::Playother, Whole, No, V2},
    {"hint", Command::Hint, Whole, No, V2},
    {"bk", Command::Bk, Whole, No, V2},
    {"draw", Command::Draw, Whole, No, V2},
    {"memory", Command::Memory, Whole, No, V2},
    {"egtpath", Command::Egtpath, Whole, No, V2},
    {"option", Command::Option, Whole, No, V2},
    {"accepted", Command::Informative, Whole, No, V2},
    {"rejected", Command::Informative, Whole, No, V2},
    {"random", Command::Informative, Whole, No, V2},
    {"computer", Command::Informative, Whole, No, V2},
    {"name", Command::Informative, Whole, No, V2},
    {"rating", Command::Informative, Whole, No, V2},
    {"ics", Command::Informative, Whole, No, V2},
    {"depth", Command::Informative, Whole, No, V2},
    {"variant", Command::Informative, Whole, No, V2},
};

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool matches(const char* word, const char* text, Taken taken) {
    switch (taken) {
        case Taken::Whole:
            return std::strcmp(word, text) == 0;
        case Taken::Start:
            return std::strncmp(word, text, std::strlen(text)) == 0;
        case Taken::No:
            break;
    }
    return false;
}

// Between moves the interface is trusted with the form of a move: a fourth character that is a
// digit. During a search a word must look like squares, letter and digit twice, to be taken for
// the opponent's move.
bool isMoveWord(const char* word, CommandPlace place) {
    if (place == CommandPlace::BetweenMoves) return std::strlen(word) >= 4 && isDigit(word[3]);
    return isLetter(word[0]) && isDigit(word[1]) && isLetter(word[2]) && isDigit(word[3]);
}

}  // namespace

Command classifyCommandWord(const char* word, CommandPlace place) {
    const Versions version = interfaceStyle.protocol >= 2 ? V2 : V1;
    // Protocol 2's poll reads every word as the loop does, then decides what may wait.
    if (version == V2) place = CommandPlace::BetweenMoves;
    const bool betweenMoves = place == CommandPlace::BetweenMoves;
    if (betweenMoves && isDigit(word[0])) return Command::Number;
    for (const CommandWord& w : CommandWords)
        if ((w.versions & version) && matches(word, w.text, betweenMoves ? w.betweenMoves : w.duringSearch))
            return w.command;
    return isMoveWord(word, place) ? Command::CoordinateMove : Command::Unknown;
}

Command readCommand(char* buffer, CommandPlace place) {
    if (!readCommandToken(buffer)) return Command::EndOfInput;
    return classifyCommandWord(buffer, place);
}
