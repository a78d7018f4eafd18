#include "driver/engine_move.h"

#include <cctype>
#include <cstdio>

#include "driver/engine_state.h"
#include "driver/game_end.h"
#include "eval/evaluate.h"
#include "platform/input.h"
#include "position/board.h"
#include "position/notation.h"
#include "position/scores.h"
#include "position/setup.h"
#include "search/ponder.h"
#include "search/root_search.h"
#include "search/search_command.h"
#include "search/search_limits.h"
#include "search/search_state.h"
#include "search/time_control.h"

bool playEngineMove(int from, int to, char promo) {
    // A long game keeps room for the search, this move and the replies.
    gameMakeRoom(game);
    loadGameIntoPosition(game);

    int score = 0;
    // The promotion letter in capitals, as the search's own moves give it; 0 for none.
    char letter = (promo == 0 || promo == ' ') ? 0 : char(std::toupper(static_cast<unsigned char>(promo)));
    if (from == -1 || to == -1) {
        score = iterativeDeepening();
        readWordsWaiting();
        // The session ended during the search ("quit", the end of input), or a command took the
        // move away: no move is played.
        if (inputClosed() || searchState.abandoned) return false;
        // A side without a move is announced before anything else is printed for it (under
        // protocol 1 once more below; protocol 2's interfaces take a result line once).
        if (!searchLimits.ponderEnabled && interfaceStyle.protocol < 2) checkGameEnd(0, 0, rootSide);
        const Move best = searchStack[0].pv[0];
        from = moveFrom(best);
        to = moveTo(best);
        letter = movePromotion(best) ? PieceLetters[movePromotion(best)] : 0;
        // Resigns on the fourth search in a row scoring below the threshold (-700: seven pawns down),
        // instead of the move; one good score starts the count again.
        if (!interfaceStyle.fritzMode) {
            if (score < engine.resignThreshold) {
                // Nothing is played: there is no reply to ponder on.
                if (engine.resignCount >= ResignAfterSearches - 1) {
                    std::printf("resign\n");
                    std::fflush(stdout);
                    return false;
                }
                ++engine.resignCount;
            } else {
                engine.resignCount = 0;
            }
        }
    }

    // -MateScore: the engine has no move at all; checkGameEnd below says whether mate or stalemate.
    if (score != -MateScore) {
        if (!applyGameMove(game, from, to, letter ? letter : ' ')) return true;
        loadGameIntoPosition(game);
        char text[8];
        if (interfaceStyle.protocol >= 2) {
            // Protocol 2: "move e7e8q", the promotion letter in lower case.
            plainMoveText(from, to, letter ? char(std::tolower(static_cast<unsigned char>(letter))) : 0,
                          text);
            std::printf("move %s\n", text);
        } else {
            plainMoveText(from, to, letter, text);
            std::printf("%d. ... %s\n", gameMoveNumber(game, game.plyCount), text);
        }
        std::fflush(stdout);
        rememberExpectedReply(game.plyCount, game.keys[game.plyCount]);
    }

    prepareEvaluation();
    checkGameEnd(1, score, game.engineSide);
    // The move's thinking time comes off the engine's clock (the period and increment with it).
    chargeMoveTime(elapsedSeconds(), elapsedMilliseconds());
    return true;
}
