// Position indices of the endgame tables: one index function per table and side to move, the
// tables' sizes, and the way back from an index to the position it stands for.
#pragma once

#include <array>
#include <cstdint>

constexpr int TableCount = 110;
constexpr int FirstFourManTable = 6;
constexpr int FirstFiveManTable = 36;
constexpr int NoEpSquare = 128;
// Square lists: slot 0 the king, slots 4t..4t+3 the men of type t (pawn 1 .. queen 5).
constexpr int SquareListSize = 24;
constexpr int MostTableMen = 5;

// firstSquares belong to the side named first in the table's name, secondSquares to the other;
// with exchanged set the position's colours are swapped (its Black plays the table's White).
// The en-passant square is not looked at: positions are indexed as if no capture en passant
// were possible.
using IndexFunction = uint32_t (*)(const int* firstSquares, const int* secondSquares, int epSquare,
                                   int exchanged);

// Names of rows 1..110 ("kpk" ... "kqqkq"); row 0 is "kk", never used.
extern const char* const TableNames[TableCount + 1];

// Builds the enumeration, king-pair and offset tables the index functions read. Only the first
// call does the work; each table's stored size is found on its first request.
void initTablebaseIndexing();

// By table row and side to move (row 0 has none); read-only, set by the compiler.
extern const std::array<std::array<IndexFunction, 2>, TableCount + 1> indexFunction;

// Bytes of the table for that side to move: one per index, up to the last legal position.
int64_t tablePositions(int id, int side);
// Men on the board for the table, kings included.
int tableMen(int id);
// The ten counts (White pawns, knights, bishops, rooks, queens, then Black's) of the table
// with its first side as White.
void tableMaterial(int id, int counts[10]);
// Row of a table name, 0 when there is none.
int tableIdOfName(const char* name);

// A position of a table, colours as named (first side White), on the real board.
struct TablePlacement {
    int first[SquareListSize];
    int second[SquareListSize];
    int epSquare;  // NoEpSquare when no capture en passant is possible
};

// The position that index stands for in table id with side to move; false when the index is
// out of range or stands for no legal position (men on one square, kings in contact, pawns on
// the edge ranks, the side not to move in check, an en-passant square that is not free).
bool positionOfIndex(int id, int side, uint32_t index, TablePlacement& out);

// The same without square lists, for the generator: the men in the table's order, the first
// side's king, the second side's, then the first side's men and the second side's, each side's
// by type from the pawns up (as tableMaterial counts them); two men of one type in either order.
// The first side is White, no colours exchanged.
uint32_t indexOfMen(int id, int side, const int* men);
bool menOfIndex(int id, int side, uint32_t index, int* men, int& epSquare);
