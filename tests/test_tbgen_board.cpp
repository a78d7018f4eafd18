// The generator's board against the engine's move generation, and its moves taken back against
// its moves forward, on positions drawn from tables of 3 to 5 men (en-passant positions
// included).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "egtb/indexing.h"
#include "position/attacks.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "support/egtb_tables.h"
#include "support/fixtures.h"
#include "tools/tbgen_board.h"
#include "tools/tbgen_store.h"

namespace {

class GeneratorBoard : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { prepareTableLookups(); }
};

// The men and the side to move, as text that two equal positions share.
std::string placementOf(const GenBoard& b) {
    std::string text(64, '.');
    for (int i = 0; i < b.count; ++i)
        text[size_t(b.men[i].square)] = (b.men[i].colour == 0 ? " PNBRQK" : " pnbrqk")[b.men[i].type];
    return text + (b.side == 0 ? 'w' : 'b');
}

std::string placementOfEngineBoard(int side) {
    std::string text(64, '.');
    for (int s = 0; s < 64; ++s) {
        const int code = pos.board[s];
        if (code) text[size_t(s)] = code > 0 ? " PNBRQK"[code] : " pnbrqk"[-code];
    }
    return text + (side == 0 ? 'w' : 'b');
}

// Positions drawn from each table with a fixed generator, and every position of the
// en-passant part of the tables that have one, a few at most.
struct Drawn {
    int id;
    int side;
    TablePlacement placement;
};

std::vector<Drawn> drawPositions(int perTable) {
    uint64_t seed = 2024;
    auto next = [&seed]() {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(seed >> 33);
    };
    std::vector<Drawn> drawn;
    for (const char* name :
         {"kpk", "kqk", "kpkp", "kbnk", "krkp", "kppk", "krpkr", "kqqkq", "kppkp", "kbnkp"}) {
        const int id = tableIdOfName(name);
        for (int side = 0; side < 2; ++side) {
            const uint32_t size = uint32_t(tablePositions(id, side));
            int found = 0, withEp = 0;
            for (int tries = 0; found < perTable && tries < 100 * perTable; ++tries) {
                Drawn d{id, side, {}};
                if (positionOfIndex(id, side, next() % size, d.placement)) {
                    drawn.push_back(d);
                    ++found;
                }
            }
            // The last indices of a table with pawns on both sides have an en-passant right.
            for (uint32_t i = size; i-- > 0 && withEp < perTable / 4 && i + 20000 > size;) {
                Drawn d{id, side, {}};
                if (positionOfIndex(id, side, i, d.placement) && d.placement.epSquare != NoEpSquare) {
                    drawn.push_back(d);
                    ++withEp;
                }
            }
        }
    }
    return drawn;
}

// The positions every legal move leads to, by the generator and by the engine.
TEST_F(GeneratorBoard, LegalMovesAgreeWithTheEngine) {
    int positions = 0, moves = 0, enPassant = 0;
    for (const Drawn& d : drawPositions(300)) {
        const GenBoard b = boardOfPlacement(d.id, d.placement, d.side);
        std::vector<std::string> ours;
        forEachLegalMove(b, [&](const GenBoard& child, MoveKind) {
            ours.push_back(placementOf(child));
            return true;
        });
        std::string fen = fenOfPlacement(d.id, d.placement, d.side);
        if (d.placement.epSquare != NoEpSquare) {
            fen.replace(
                fen.size() - 1, 1,
                std::string(1, char('a' + d.placement.epSquare % 8)) + char('1' + d.placement.epSquare / 8));
            ++enPassant;
        }
        setPositionFromFen(fen.c_str());
        const int side = game.sideToMove;
        resetMoveStack();
        const int n = generateLegalMoves(side, 0);
        std::vector<std::string> engine;
        for (int k = 0; k < n; ++k) {
            makeMove(side, 0, moveListStart[0][k]);
            engine.push_back(placementOfEngineBoard(side ^ 1));
            unmakeMove(side, 0, moveListStart[0][k]);
        }
        std::sort(ours.begin(), ours.end());
        std::sort(engine.begin(), engine.end());
        EXPECT_EQ(ours, engine) << fen;
        ++positions;
        moves += n;
    }
    EXPECT_GT(enPassant, 10);
    std::printf("%d positions (%d with an en-passant right), %d moves agree\n", positions, enPassant, moves);
}

// A move taken back leads to a position from which that move is played, and every move played
// within the table is taken back from where it leads; a double step beside an enemy pawn is
// not (its position has the en-passant right).
TEST_F(GeneratorBoard, MovesTakenBackMatchMovesPlayed) {
    int checked = 0, doubleSteps = 0;
    for (const Drawn& d : drawPositions(200)) {
        if (d.placement.epSquare != NoEpSquare) continue;
        const GenBoard b = boardOfPlacement(d.id, d.placement, d.side);
        const std::string here = placementOf(b);
        forEachParent(b, [&](const GenBoard& parent) {
            EXPECT_EQ(parent.side, b.side ^ 1);
            bool found = false;
            forEachLegalMove(parent, [&](const GenBoard& child, MoveKind kind) {
                found |= kind == MoveKind::InTable && placementOf(child) == here;
                return true;
            });
            EXPECT_TRUE(found) << placementOf(parent) << " does not reach " << here;
        });
        forEachLegalMove(b, [&](const GenBoard& child, MoveKind kind) {
            if (kind == MoveKind::Conversion) return true;
            EXPECT_EQ(child.epSquare >= 0, kind == MoveKind::DoubleStepBesideEnemyPawn);
            doubleSteps += kind == MoveKind::DoubleStepBesideEnemyPawn;
            int back = 0;
            forEachParent(child, [&](const GenBoard& parent) { back += placementOf(parent) == here; });
            EXPECT_EQ(back, kind == MoveKind::InTable ? 1 : 0) << here << " -> " << placementOf(child);
            return true;
        });
        ++checked;
    }
    EXPECT_GT(doubleSteps, 0);
    std::printf("%d positions, %d double steps beside an enemy pawn\n", checked, doubleSteps);
}

}  // namespace
