#include "search/command_words.h"

#include <cctype>
#include <cstring>

#include "platform/command_tokens.h"

namespace {

// How a reader takes a word: not at all, as the whole word, or as the start of any word.
enum class Taken : uint8_t { No, Whole, Start };

struct CommandWord {
    const char* text;
    Command command;
    Taken betweenMoves;  // by the command loop
    Taken duringSearch;  // by the search's poll
};

constexpr Taken No = Taken::No, Whole = Taken::Whole, Start = Taken::Start;

// The command loop tries the words in this order and takes the first that matches; during a
// search only the words marked for it count.
constexpr CommandWord CommandWords[] = {
    {"quitte", Command::Quit, Whole, No},
    {"mode", Command::Mode, Whole, No},
    {"commentaire", Command::Ignored, Whole, No},
    {"niveau", Command::Niveau, Whole, No},
    {"temps_fixe", Command::TempsFixe, Whole, No},
    {"temps", Command::Temps, Whole, No},
    {"horloge", Command::Horloge, Whole, Whole},  // shows the clock between moves only
    {"configuration", Command::Configuration, Whole, No},
    {"trm", Command::Trm, Whole, Whole},
    {"probleme", Command::Probleme, Whole, No},
    {"automatique", Command::Ignored, Whole, No},
    {"affiche", Command::Ignored, Whole, No},
    {"perf", Command::Perf, Whole, No},
    {"perft", Command::Perft, Whole, No},
    {"liste_partie", Command::Ignored, Whole, No},
    {"liste_pgn", Command::Ignored, Whole, No},
    {"sauve_partie", Command::Ignored, Whole, No},
    {"lire_partie", Command::Ignored, Whole, No},
    {"sauve_pgn", Command::Ignored, Whole, No},
    {"lire_pgn", Command::Ignored, Whole, No},
    {"lire_fen", Command::Ignored, Whole, No},
    {"sauve_fen", Command::Ignored, Whole, No},
    {"liste_coup", Command::Ignored, Whole, No},
    {"joue", Command::Joue, Whole, No},
    {"couleur", Command::Couleur, Whole, No},
    {"setboard", Command::Setboard, Whole, No},
    {"encyclopedie", Command::Encyclopedie, Whole, No},
    {"xboard", Command::Ignored, Whole, No},
    {"fritz", Command::Fritz, Whole, No},
    {"result", Command::Result, Whole, No},
    {"ponder", Command::Ponder, Whole, No},
    {"easy", Command::Easy, Whole, No},
    {"hard", Command::Hard, Whole, No},
    {"quit", Command::Quit, Whole, Whole},
    {"new", Command::New, Whole, No},
    {"reset", Command::Reset, Whole, No},
    {"analyse", Command::Analyse, Whole, No},
    {"exit", Command::Exit, Whole, No},
    {"post", Command::Ignored, Whole, No},
    // Between moves there is no move to play now: any word starting with "?" is answered as
    // unknown. During a search only "?" itself plays the best move so far.
    {"?", Command::MoveNow, Start, Whole},
    {"edit", Command::Edit, Whole, No},
    {"force", Command::Force, Whole, No},
    {"go", Command::Go, Whole, No},
    {"white", Command::White, Whole, No},
    {"black", Command::Black, Whole, No},
    {"level", Command::Level, Whole, No},
    {"sd", Command::Sd, Whole, No},
    {"time", Command::Time, Whole, Whole},
    {"draw", Command::Refused, Whole, No},
    {"adjourn", Command::Refused, Whole, No},
    {"stop", Command::Stop, No, Whole},
    {"continue", Command::Continue, No, Whole},
    {".", Command::Continue, No, Whole},
    {"tr", Command::Tr, No, Whole},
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
    const bool betweenMoves = place == CommandPlace::BetweenMoves;
    if (betweenMoves && isDigit(word[0])) return Command::Number;
    for (const CommandWord& w : CommandWords)
        if (matches(word, w.text, betweenMoves ? w.betweenMoves : w.duringSearch)) return w.command;
    return isMoveWord(word, place) ? Command::CoordinateMove : Command::Unknown;
}

Command readCommand(char* buffer, CommandPlace place) {
    if (!readCommandToken(buffer)) return Command::EndOfInput;
    return classifyCommandWord(buffer, place);
}
