// The opening book: a sorted key file read into memory at start-up, a parallel file of game
// statistics read one record at a time, and the weighted random choice among book moves.
#pragma once

#include <cstdint>

#include "book/book_record.h"
#include "position/types.h"

// Names of the two installed files inside the book directory.
inline constexpr const char* BookKeyFileName = "Torvik.bib";
inline constexpr const char* BookStatisticsFileName = "Zorozavadari.dor";

// The generator behind the random choice: seeded from the calendar clock at start-up.
void seedBookRandom(int64_t seed);
// 0 .. 65535.
int nextBookRandom();

// Reads directory/Torvik.bib and remembers directory/Zorozavadari.dor; prints the book line.
// True when a book is in use: the key file is sorted and the statistics file holds a record
// for each key (its size, and the keys of sampled records); otherwise a second line says what
// is wrong and the engine plays without book. tournament: always the move of largest weight.
bool openBook(const char* directory, int tournament);
void closeBook();
// A book move for side in the current Position, chosen among the ply-0 move list (which must
// hold side's legal moves); 0 when the book has none.
Move probeBook(int side);
// A book move of the current position with its share of the weights, for the interface's book
// window.
struct BookMove {
    Move move;
    uint32_t games;  // games of the position the move leads to
    int percent;     // the move's share of the weights, rounded
};
// The moves probeBook chooses among (those of non-zero weight), in the order of the ply-0 list;
// returns how many were written (0 when the position is not in the book).
int listBookMoves(int side, BookMove* out, int capacity);
// The user's switch: an open book is probed only while wanted (the start: wanted).
void setBookWanted(bool wanted);
bool bookWanted();
// Tournament play: always the move of largest weight.
void setBookTournament(int tournament);
int bookTournament();
// Index of key in the key file, -1 when it is absent or no book is in use.
int64_t findBookKey(HashKey key);
// Statistics record index; false when the statistics file cannot be opened or is too short.
bool readBookRecord(int64_t index, BookRecord& record);
// Sets the annotation flags of statistics record index; nothing happens when the statistics
// file cannot be opened for update.
void writeBookAnnotation(int64_t index, uint32_t flags);
