// Piece types, coloured pieces, their material values and letters.
#ifndef TARNWICK_PIECE_H
#define TARNWICK_PIECE_H

#include "color.h"
#include "enumops.h"
#include "value.h"

enum PieceType : int { NO_PIECE_TYPE = 0, PAWN = 1, KNIGHT = 2, BISHOP = 3, ROOK = 4, QUEEN = 5, KING = 6 };

// A coloured piece: colour * 8 + type. EMPTY and OUTSIDE lie beyond the
// 16 codes of real pieces.
enum Piece : int {
  NO_PIECE = 0,
  WP = 1,
  WN = 2,
  WB = 3,
  WR = 4,
  WQ = 5,
  WK = 6,
  BP = 9,
  BN = 10,
  BB = 11,
  BR = 12,
  BQ = 13,
  BK = 14,
  EMPTY = 16,
  OUTSIDE = 17
};

ENABLE_ENUM_OPERATORS(PieceType)
ENABLE_ENUM_OPERATORS(Piece)

// 1 = moves diagonally, 2 = moves straight, 3 = both; indexed by Piece.
extern const int SlidingArray[18];

extern const Value PieceValueMidgame[17];
extern const Value PieceValueEndgame[17];

constexpr Piece piece_of_color_and_type(Color c, PieceType pt) { return Piece((int(c) << 3) | int(pt)); }
constexpr PieceType type_of_piece(Piece p) { return PieceType(int(p) & 7); }
constexpr Color color_of_piece(Piece p) { return Color(int(p) >> 3); }
inline bool piece_is_slider(Piece p) { return SlidingArray[p] != 0; }
inline Value piece_value_midgame(PieceType pt) { return PieceValueMidgame[pt]; }
inline Value piece_value_endgame(PieceType pt) { return PieceValueEndgame[pt]; }

// Piece letter: lower case for upcase false, upper case for true, a blank
// for NO_PIECE_TYPE.
char piece_type_to_char(PieceType pt, bool upcase = false);
// Piece type of a letter of either case; NO_PIECE_TYPE for anything else.
PieceType piece_type_from_char(char c);

#endif
