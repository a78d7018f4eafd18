// Every word the engine takes as a command, in one table: the protocol's, the console's and
// those read while a search runs. For each word the table says what it is, how each of the two
// readers takes it (the command loop between moves and the search's poll) and under which
// protocol version (interfaceStyle.protocol). Both read their words through readCommand and act
// on what it answers.
#pragma once

#include <cstdint>

// What a word is. Several words can be one command ("quit" and "quitte"); each reader has its
// own action for a command, and takes only the words the table gives it.
enum class Command : uint8_t {
    Quit,  // "quitte", "quit"
    Mode,
    Niveau,
    TempsFixe,
    Temps,
    Horloge,
    Configuration,
    Trm,
    Probleme,
    Perf,
    Perft,
    Ignored,  // accepted and ignored: console words of other programs, "xboard"
    Joue,
    Couleur,
    Setboard,
    Encyclopedie,
    Fritz,
    Result,
    Ponder,
    Easy,
    Hard,
    New,
    Reset,
    Analyse,
    Exit,
    MoveNow,  // "?"
    Edit,
    Force,
    Go,
    White,
    Black,
    Level,
    Sd,
    Time,
    Refused,  // "draw", "adjourn"
    Stop,
    Continue,  // "continue", "."
    Tr,
    // Protocol 2 only:
    Protover,
    St,
    Undo,
    Remove,
    Ping,
    Otim,
    Post,
    Nopost,
    Analyze,       // "analyze", "analyse"
    ExitAnalysis,  // "exit"
    Playother,
    Hint,
    Bk,
    Draw,
    Memory,
    Egtpath,
    Option,
    Informative,  // what the interface tells that needs no action: "computer", "name ...", "rating ..."
    // Words outside the table:
    CoordinateMove,  // a move ("e2e4", "e7e8q"), as the reader of that place recognises one
    Number,          // between moves, a word starting with a digit: an argument of a command we do not know
    Unknown,         // any other word
    EndOfInput,      // no word: the input is closed (its end, the output's reader gone, "quit")
};

// The two readers of command words.
enum class CommandPlace : uint8_t { BetweenMoves, DuringSearch };

// What the word is to the reader of that place.
Command classifyCommandWord(const char* word, CommandPlace place);
// Reads the next word into buffer[TokenSize] and classifies it; EndOfInput when none comes.
Command readCommand(char* buffer, CommandPlace place);
