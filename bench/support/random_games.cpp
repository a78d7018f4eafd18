/*
 * Plays each game on the shared game record: before each ply the position is reloaded from it,
 * then one listed move is drawn, written in SAN and applied back to the record. One generator runs
 * through all games, so what a game draws depends on the draws made before it. The result is drawn
 * ahead of the moves and has no relation to how the game ends.
 */
#include "support/random_games.h"

#include "position/board.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/setup.h"

namespace {

// xorshift64*: enough for picking moves, and the same everywhere.
class Random {
   public:
    // A zero state would stay zero for ever, so the lowest bit is forced on; seeds 6 and 7
    // therefore give the same games.
    explicit Random(uint64_t seed) : state_(seed | 1) {}
    uint32_t below(uint32_t bound) {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return uint32_t(((state_ * 0x2545F4914F6CDD1Dull) >> 32) % bound);
    }

   private:
    uint64_t state_;
};

}  // namespace

bool writeRandomGames(std::FILE* out, long games, int plies, uint64_t seed) {
    Random random(seed);
    const char* const results[] = {"1-0", "0-1", "1/2-1/2"};
    for (long g = 0; g < games; ++g) {
        const char* result = results[random.below(3)];
        std::fprintf(
            out,
            "[Event \"Random %ld\"]\n[Site \"?\"]\n[WhiteElo \"%u\"]\n[BlackElo \"%u\"]\n[Result \"%s\"]\n\n",
            g + 1, 2000 + random.below(800), 2000 + random.below(800), result);
        gameSetBoard(game, InitialBoard, White);
        int side = White;
        int column = 0;
        for (int ply = 0; ply < plies; ++ply) {
            loadGameIntoPosition(game);
            listNotationMoves(0, side, 1);
            const int count = int(moveListStart[1] - moveListStart[0]);
            // Without a move the game ends before its plies are used up; this also keeps below()
            // from a modulo by zero.
            if (count == 0) break;
            const Move m = moveListStart[0][random.below(uint32_t(count))];
            char san[16];
            sanWrite(0, m, san);
            char word[32];
            // Only White's moves carry a number: ply 4 gives "3." and the move, ply 5 the move
            // alone.
            const int length = side == White ? std::snprintf(word, sizeof word, "%d. %s", ply / 2 + 1, san)
                                             : std::snprintf(word, sizeof word, "%s", san);
            // Lines of at most 79 characters, as PGN export does.
            if (column + length + 1 > 79) {
                std::fputc('\n', out);
                column = 0;
            } else if (column > 0) {
                std::fputc(' ', out);
                ++column;
            }
            std::fputs(word, out);
            column += length;
            const int promotion = movePromotion(m);
            applyGameMove(game, moveFrom(m), moveTo(m), promotion ? PieceLetters[promotion] : ' ');
            side ^= 1;
        }
        std::fprintf(out, "%s%s\n\n", column > 0 ? " " : "", result);
    }
    return std::fflush(out) == 0 && !std::ferror(out);
}
