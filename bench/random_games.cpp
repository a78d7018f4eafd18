// A PGN collection of random legal games (see support/random_games.h) on standard output.
//   random_games GAMES PLIES SEED > games.pgn
#include "support/random_games.h"

#include <cstdio>
#include <cstdlib>

#include "support/bench_setup.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s GAMES PLIES SEED > games.pgn\n", argv[0]);
        return 2;
    }
    static char buffer[1 << 20];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    return writeRandomGames(stdout, std::atol(argv[1]), std::atoi(argv[2]),
                            std::strtoull(argv[3], nullptr, 10))
               ? 0
               : 1;
}
