// The coordinate and SAN move readers against the current position. The first line is a
// FEN/EPD line when it holds a "/", otherwise its first byte picks one of a few fixed
// positions; every following word is a move text. A word is read the way its callers read
// it: coordinate texts as the command loop takes an opponent's move (legal or not), other
// texts as SAN against the legal list, the move found being applied to the game.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "book/position_line.h"
#include "driver/engine_state.h"
#include "platform/input.h"
#include "position/board.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/setup.h"
#include "position/signatures.h"
#include "position/tables.h"

namespace {

const char* const Positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
};
constexpr int PositionCount = int(sizeof Positions / sizeof Positions[0]);

int answerPipe = -1;  // write end of standard input, for the promotion question

void setUpOnce() {
    resetEngineState();
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    close(devNull);
    int ends[2];
    if (pipe(ends) != 0) std::abort();
    dup2(ends[0], 0);
    close(ends[0]);
    answerPipe = ends[1];
    resetInputReader();
}

// A heap copy of exactly the text's size, so that a reader running past it is caught.
std::unique_ptr<char[]> exactCopy(const std::string& text) {
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

// Every move of the notation list written in both notations into buffers of the documented
// size (8 characters).
void writeEveryMove() {
    for (const Move* m = moveListStart[0]; m < moveListStart[1]; ++m) {
        std::unique_ptr<char[]> buffer(new char[8]);
        sanWrite(0, *m, buffer.get());
        moveToString(*m, buffer.get());
    }
}

bool inList(Move found) {
    for (const Move* m = moveListStart[0]; m < moveListStart[1]; ++m)
        if (moveFrom(*m) == moveFrom(found) && moveTo(*m) == moveTo(found)) return true;
    return false;
}

// A pawn reaching the last rank without a letter n, b, r or q asks on the console: the answer
// waits on standard input, one refused word and then a queen, and must have been read.
template <class Apply>
void applyAnswering(int from, int to, char letter, Apply apply) {
    const int mover = game.board[from];
    const bool asks =
        ((mover == Pawn && to >= A8) || (mover == -Pawn && to <= H1)) && promotionType(letter) == 0;
    if (asks && write(answerPipe, "x\nq\n", 4) != 4) std::abort();
    apply();
    if (asks && inputPending()) __builtin_trap();  // the question was not asked
}

// As the command loop takes an opponent's move: squares checked, no move from an empty square
// or onto a king, the list consulted, the move applied whether it matched or not.
void playCoordinateMove(const char* text) {
    const int from = squareFromText(text), to = squareFromText(text + 2);
    if (from < 0 || to < 0) return;
    if (game.board[from] == 0 || game.board[to] == King || game.board[to] == -King) return;
    if (game.plyCount >= MaxGamePlies - 1) return;
    resetMoveStack();
    generateMoves(game.sideToMove, 0);
    matchLegalMove(moveListStart[0], moveListStart[1], text);
    const size_t length = std::strlen(text);
    applyAnswering(from, to, length == 5 ? text[4] : ' ', [&] { applyTextMove(game, text); });
    loadGameIntoPosition(game);
}

void playSanMove(const std::string& word) {
    const int side = game.sideToMove;
    listNotationMoves(0, side, 1);
    writeEveryMove();
    auto text = exactCopy(word);
    Move found = std::strchr(text.get(), '=') ? sanMatch(0, text.get()) : sanParse(0, text.get(), side);
    if (found == 0 || !inList(found)) return;
    if (game.plyCount >= MaxGamePlies - 1) return;
    const int promotion = movePromotion(found);
    const char letter = promotion ? PieceLetters[promotion] : ' ';
    applyAnswering(moveFrom(found), moveTo(found), letter,
                   [&] { applyGameMove(game, moveFrom(found), moveTo(found), letter); });
    loadGameIntoPosition(game);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        setUpOnce();
        ready = true;
    }
    if (size == 0) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t lineEnd = input.find('\n');
    if (lineEnd == std::string::npos) lineEnd = input.size();
    const std::string first = input.substr(0, lineEnd);
    size_t at = lineEnd;
    const char* fen = Positions[data[0] % PositionCount];
    if (first.find('/') != std::string::npos)
        fen = first.c_str();
    else
        at = 1;
    if (!readPositionLine(fen, game)) return 0;
    gameRestart(game);
    gameEngineTakesSide(game);
    loadGameIntoPosition(game);
    resetInputReader();

    while (at < input.size()) {
        const size_t start = input.find_first_not_of(" \t\r\n", at);
        if (start == std::string::npos) break;
        size_t end = input.find_first_of(" \t\r\n", start);
        if (end == std::string::npos) end = input.size();
        const std::string word = input.substr(start, end - start);
        at = end;

        auto copy = exactCopy(word);
        matchLegalMove(moveListStart[0], moveListStart[1], copy.get());
        const bool coordinate = (word.size() == 4 || word.size() == 5) && squareFromText(copy.get()) >= 0 &&
                                squareFromText(copy.get() + 2) >= 0;
        if (coordinate)
            playCoordinateMove(copy.get());
        else
            playSanMove(word);
    }
    return 0;
}
