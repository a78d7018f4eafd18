#include "search/search_command.h"

#include <cstdio>
#include <cstring>

#include "platform/command_tokens.h"
#include "platform/input.h"
#include "platform/saturate.h"
#include "position/board.h"
#include "position/notation.h"
#include "search/command_words.h"
#include "search/interface_words.h"
#include "search/ponder.h"
#include "search/root_state.h"
#include "search/search_limits.h"
#include "search/search_state.h"
#include "search/time_control.h"

namespace {

// The search ends without a move and the word waits for the command loop, which carries it out
// as between moves (the end of the game, a new game, a takeback...).
void abandonFor(const char* word) {
    searchState.stopSearch = 1;
    searchState.abandoned = 1;
    ponderState.ponderHit = 0;
    ponderState.ponderReply = 0;
    unreadToken(word);
}

// The opponent's move arrived while the search ran.
void opponentMoveDuringSearch(const char* w) {
    // On the engine's own time (its own search, or after a hit) an opponent's move is out of
    // turn: it stops the search and is lost, like any other word.
    if (!searchState.pondering) {
        searchState.stopSearch = 1;
        return;
    }
    // A move the opponent cannot make leaves the game and the ponder search as they were.
    const Move* replies = ponderState.legalReplies;
    if (findTextMove(replies, replies + ponderState.legalReplyCount, w) == 0) {
        std::printf("Illegal move: %s\n", w);
        std::fflush(stdout);
        return;
    }
    // Protocol 2's interfaces know their own moves: only protocol 1 echoes them.
    if (interfaceStyle.protocol < 2) {
        std::printf("%d. %s\n", ponderState.replyMoveNumber, w);
        std::fflush(stdout);
    }
    const int from = squareFromText(w), to = squareFromText(w + 2);
    const int predictedPromotion = movePromotion(ponderState.predictedMove);
    // Only the lower-case letter of the predicted piece (or no letter for no promotion) is a hit.
    bool samePromotion = predictedPromotion == 0 ? w[4] == 0 : w[4] == BlackPieceLetters[predictedPromotion];
    if (from == moveFrom(ponderState.predictedMove) && to == moveTo(ponderState.predictedMove) &&
        samePromotion) {
        ponderState.ponderReply = ponderState.predictedMove;
        ponderState.ponderHit = 1;
        searchState.pondering = 0;
        // The search goes on, now on the engine's own clock and under its own depth limit: a
        // search already past that depth plays what it has.
        searchLimits.maxDepth = ponderState.ownMaxDepth;
        if (searchState.iterationDepth >= searchLimits.maxDepth) searchState.stopSearch = 1;
        markSearchStart();
        return;
    }
    ponderState.ponderHit = 0;
    searchState.stopSearch = 1;
    ponderState.ponderReply = Move(from) | Move(to) << 6 | Move(promotionType(w[4])) << 18;
}

// The clock words both protocols read during a search; false for any other command.
bool clockWord(Command command) {
    int value = 0;
    switch (command) {
        case Command::Tr:
            if (readIntegerArgument(value)) setClockSeconds(value);
            return true;
        case Command::Trm:
            if (readIntegerArgument(value)) setClockSeconds(saturateToInt(value * 60LL));
            return true;
        case Command::Time:
            if (readIntegerArgument(value)) setClockHundredths(value);
            return true;
        case Command::Horloge:
            return true;
        default:
            return false;
    }
}

// Protocol 1: the words of the search, and any other word stops it and is lost; the end of the
// game alone waits for the command loop.
void protocol1Word(Command command, const char* w) {
    if (clockWord(command)) return;
    switch (command) {
        case Command::MoveNow:
            searchState.stopSearch = 1;
            break;
        case Command::Stop:
            ponderState.ponderReply = 0;
            searchState.stopSearch = 1;
            break;
        case Command::Continue:
            break;
        case Command::Quit:
            closeInput();
            break;
        case Command::CoordinateMove:
            opponentMoveDuringSearch(w);
            break;
        case Command::Result:
            abandonFor(w);
            break;
        default:  // any other word stops the search and is lost
            ponderState.ponderHit = 0;
            searchState.stopSearch = 1;
            break;
    }
}

// Protocol 2: the words that change neither the game nor the side to move but cannot be carried
// out inside a search (the settings, the console's tools and reports): the engine's own search
// plays its move now and the word is carried out after it, as protocol 1 stops for any word
// (without losing this one).
bool waitsForTheMove(Command command) {
    switch (command) {
        case Command::Configuration:
        case Command::Perf:
        case Command::Perft:
        case Command::Level:
        case Command::Niveau:
        case Command::TempsFixe:
        case Command::Temps:
        case Command::St:
        case Command::Sd:
        case Command::Memory:
        case Command::Egtpath:
        case Command::Option:
        case Command::Protover:
        case Command::Refused:
        case Command::Ponder:
        case Command::Reset:
        case Command::Fritz:
        case Command::Encyclopedie:
            return true;
        default:
            return false;
    }
}

// Protocol 2: what changes nothing of the game is answered at once and the search goes on;
// what changes the game (a move out of the ponder, "new", "force", "undo", "result", ...) ends
// the search without a move and is carried out by the command loop.
void protocol2Word(Command command, const char* w) {
    if (clockWord(command)) return;
    const bool pondering = searchState.pondering, analysing = searchLimits.analysing;
    switch (command) {
        case Command::MoveNow:
            if (!analysing) searchState.stopSearch = 1;
            break;
        case Command::Continue:
            if (analysing) printAnalysisStatus();
            break;
        case Command::Quit:
            closeInput();
            break;
        case Command::Ping:
            answerPing();
            break;
        case Command::Otim:
            readOpponentClock();
            break;
        case Command::Post:
            interfaceStyle.showThinking = 1;
            break;
        case Command::Nopost:
            interfaceStyle.showThinking = 0;
            break;
        case Command::Hard:
            searchLimits.ponderEnabled = 1;
            break;
        case Command::Easy:
            searchLimits.ponderEnabled = 0;
            if (pondering) searchState.stopSearch = 1;
            break;
        case Command::Hint:
            if (pondering) printHint(ponderState.predictedMove);
            break;
        case Command::Bk:
            // The root asked the book before this search and it had nothing to play; a ponder or
            // an analysis gives way so that the loop shows the book of the interface's position.
            if (pondering || analysing)
                abandonFor(w);
            else
                printNoBookMove();
            break;
        case Command::Draw:
            answerDrawOffer();
            break;
        case Command::Informative:
            skipRestOfLine();
            break;
        case Command::Number:
        case Command::Ignored:
            break;
        case Command::Unknown:
            std::printf("Error (unknown command) : %s\n", w);
            std::fflush(stdout);
            break;
        case Command::CoordinateMove:
            if (pondering)
                opponentMoveDuringSearch(w);
            else
                abandonFor(w);
            break;
        default:
            // A ponder or an analysis has no move to play: it gives way to the word.
            if (waitsForTheMove(command) && !pondering && !analysing) {
                searchState.stopSearch = 1;
                unreadToken(w);
            } else {
                abandonFor(w);
            }
            break;
    }
}

}  // namespace

void readWordsWaiting() {
    if (interfaceStyle.protocol < 2) return;
    while (!searchState.abandoned && !inputClosed() && wordPending()) {
        char w[TokenSize];
        const Command command = readCommand(w, CommandPlace::DuringSearch);
        // "quit" and the words for after the move wait for the command loop: the move is
        // announced first, as to an interface that sent its words before the move reached it.
        if (command == Command::Quit || waitsForTheMove(command)) {
            unreadToken(w);
            return;
        }
        protocol2Word(command, w);
    }
}

void handleSearchCommand() {
    char w[TokenSize];
    const Command command = readCommand(w, CommandPlace::DuringSearch);
    if (interfaceStyle.protocol >= 2)
        protocol2Word(command, w);
    else
        protocol1Word(command, w);
    // The session is over ("quit", the end of input, even inside an argument): the search
    // stops and the driver winds up.
    if (inputClosed()) searchState.stopSearch = 1;
}
