// Coordinate and standard algebraic notation, and the game-side move applier.
#pragma once

#include <cstdio>

#include "position/board.h"

// What the interface on the other side expects. Written by the driver: the configuration sets
// the protocol, "fritz" and "post"/"nopost" the rest.
struct InterfaceStyle {
    int fritzMode;  // no "(HT)" for the empty move, no resigning, no clock period top-up
    // 1: the classic dialogue of xboard protocol 1 ("N. ... e2e4", thinking time in seconds);
    // 2: protocol 2 ("move e2e4", time in hundredths, protover, ping, undo, analyze, ...).
    int protocol = 1;
    int showThinking = 1;  // thinking lines after "post" (the start), none after "nopost"
};
extern InterfaceStyle interfaceStyle;

// A move as the engine's lines show it: squares, "x" for a capture, the promotion letter, "+"
// for check; "O-O"/"O-O-O" for castling, "(HT)" for the move 0 (not for fritz), "----" for -1.
void moveToText(FILE* out, Move m);
// Coordinate text of a move into a buffer of at least 8 characters (same rules as moveToText).
void moveToString(Move m, char* buffer);
// The protocol's plain form: from-square, to-square and the promotion letter if any (0 or a
// space for none), without capture or check marks; buffer of at least 6 characters.
void plainMoveText(int from, int to, char promotionLetter, char* buffer);
// The plain form of a move with its promotion letter in lower case ("e7e8q"), castling as the
// king's move: what protocol 2's interfaces read.
void coordinateMoveText(Move m, char* buffer);
// The only code that extends a game by one ply. No legality test. Returns false, with a
// message and the game unchanged, when the game already holds MaxGamePlies - 1 plies, a
// square is off the board or the from-square is empty. A promotion without a letter n, b, r or
// q asks for one on the console; the end of input while asking gives false, nothing changed.
bool applyGameMove(GameRecord& g, int from, int to, char promo);
// Coordinate text "e2e4" or "e7e8q"; false (nothing changed) for a text shorter than four
// characters or a square off the board.
bool applyTextMove(GameRecord& g, const char* text);
// A king going from e1 to g1/c1 or from e8 to g8/c8: castling, whatever the colour.
bool isCastlingSquares(int from, int to);
// Square of a coordinate text such as "e4", -1 when it lies off the board.
int squareFromText(const char* text);
// Piece type for a promotion letter (either case), 0 for anything else.
int promotionType(char c);
// 1 when a move of the list has the text's from- and to-square (promotion not compared).
int matchLegalMove(const Move* begin, const Move* end, const char* text);
// The move of a list that a coordinate text names: the same squares and, for a promotion, the
// piece of its letter (either case; a text without a letter names every promotion of its
// squares, and the applier then asks for the piece). A fifth character on another move, or
// a text of other than four or five characters, names nothing. 0 when no move matches.
Move findTextMove(const Move* begin, const Move* end, const char* text);

// The move list of a ply for the SAN functions below, with the gives-check bit set; legalOnly
// drops the moves that leave the mover's king attacked.
void listNotationMoves(int ply, int colour, int legalOnly);
// Prints the ply's list as listNotationMoves left it, numbered, in SAN: a trace of the builder's
// reading of a game.
void printNotationList(int ply);
// SAN text of a move of the ply's list into a buffer of at least 8 characters.
void sanWrite(int ply, Move m, char* buffer);
// The first move of the ply's list whose SAN text is exactly the text, else 0.
Move sanMatch(int ply, const char* text);
// Drops trailing marks ("+", "#", "!", "?") and a capture "x" before the destination.
void sanNormalise(char* text);
// A move of the ply's list for a SAN text (normalised in place), else 0. Promotions are not
// read here: texts with "=" go to sanMatch.
Move sanParse(int ply, char* text, int colour);
