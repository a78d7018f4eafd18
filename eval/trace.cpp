/*
 * Prints an already filled EvalTrace as readable text, one labelled line per group of terms, and
 * computes no score itself. printEvaluationTrace writes in a fixed order and turns the exit code
 * and piece types into words through two small name tables. The closing pawn line is assembled
 * piecemeal, with printFiles adding each file set.
 */
#include "eval/trace.h"

namespace {

// Indexed by EvalExit, so the order must follow the enum's values 0 to 4.
const char* const ExitNames[] = {"full", "insufficient material", "lazy (material)", "endgame path",
                                 "lazy (positional)"};
// Indexed by piece type; the two empty names fill slots 0 and 1, which the loop from 2 to 6 does
// not reach.
const char* const PieceNames[] = {"", "", "knights", "bishops", "rooks", "queens", "king"};

// Writes a leading space, so calls can be chained on one line. Files a and d print as "
// passedW=ad", an empty set as " passedW=-".
void printFiles(std::FILE* out, const char* name, FileSet files) {
    std::fprintf(out, " %s=", name);
    if (!files) std::fputc('-', out);
    for (int f = 0; f < 8; ++f)
        if (files & fileBit(f)) std::fputc('a' + f, out);
}

}  // namespace

// The exit field must hold a valid EvalExit, as it is used directly as an index.
void printEvaluationTrace(const EvalTrace& t, std::FILE* out) {
    std::fprintf(out, "exit            %s\n", ExitNames[t.exit]);
    std::fprintf(out, "material        %d\n", t.material);
    std::fprintf(out, "minor pieces    %d\n", t.minorAdjustment);
    std::fprintf(out, "draw bounds     white cannot win %d, black cannot win %d, same bishops %d\n",
                 t.whiteCannotWin, t.blackCannotWin, t.sameColouredBishops);
    std::fprintf(out, "pawn structure  %d%s\n", t.pawnStructure, t.pawnFromCache ? " (cached)" : "");
    std::fprintf(out, "passed pawns    %d\n", t.passedPawns);
    std::fprintf(out, "outside passers %d\n", t.outsidePassers);
    std::fprintf(out, "centre/castling %d\n", t.centreCastling);
    // Shows the value before doubling: 15 prints as "15 x 2" and stands for 30 in the score.
    std::fprintf(out, "king danger     %d x 2 (white %d, black %d)\n", t.kingDanger, t.whiteKingDanger,
                 t.blackKingDanger);
    std::fprintf(out, "king zone       %d\n", t.kingZone);
    std::fprintf(out, "endgame pieces  %d\n", t.endgamePieces);
    // Both columns are bonuses for their own colour, so a positive black number counts against
    // White. The padding to 15 keeps the values aligned with the lines above.
    for (int type = 2; type <= 6; ++type)
        std::fprintf(out, "%-15s white %d, black %d\n", PieceNames[type], t.pieces[0][type],
                     t.pieces[1][type]);
    std::fprintf(out, "bishops         %d\n", t.bishopPair);
    std::fprintf(out, "tempo           %d\n", t.tempo);
    std::fprintf(out, "positional      %d\n", t.positional);
    std::fprintf(out, "score           %d\n", t.score);
    // No newline here: the file sets follow on the same line, which the last fprintf ends.
    std::fprintf(out, "pawn info      ");
    printFiles(out, "passedW", t.pawns.whitePassedFiles);
    printFiles(out, "passedB", t.pawns.blackPassedFiles);
    printFiles(out, "weakW", t.pawns.whiteWeakFiles);
    printFiles(out, "weakB", t.pawns.blackWeakFiles);
    std::fprintf(out, " shelterW=%d/%d shelterB=%d/%d flags=%d\n", t.pawns.whiteQueensideShelter,
                 t.pawns.whiteKingsideShelter, t.pawns.blackQueensideShelter, t.pawns.blackKingsideShelter,
                 t.pawns.outsidePasserFlags);
}
