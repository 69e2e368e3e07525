// Squares, files, ranks and square deltas.
#ifndef TARNWICK_SQUARE_H
#define TARNWICK_SQUARE_H

#include <cstdlib>
#include <string>

#include "color.h"
#include "enumops.h"

// clang-format off
enum Square : int {
  // Squares count along each rank from a1 = 0 to h8 = 63, so the low three bits are the file and
  // the next three the rank. The shifts and masks below depend on this order.
  SQ_A1, SQ_B1, SQ_C1, SQ_D1, SQ_E1, SQ_F1, SQ_G1, SQ_H1,
  SQ_A2, SQ_B2, SQ_C2, SQ_D2, SQ_E2, SQ_F2, SQ_G2, SQ_H2,
  SQ_A3, SQ_B3, SQ_C3, SQ_D3, SQ_E3, SQ_F3, SQ_G3, SQ_H3,
  SQ_A4, SQ_B4, SQ_C4, SQ_D4, SQ_E4, SQ_F4, SQ_G4, SQ_H4,
  SQ_A5, SQ_B5, SQ_C5, SQ_D5, SQ_E5, SQ_F5, SQ_G5, SQ_H5,
  SQ_A6, SQ_B6, SQ_C6, SQ_D6, SQ_E6, SQ_F6, SQ_G6, SQ_H6,
  SQ_A7, SQ_B7, SQ_C7, SQ_D7, SQ_E7, SQ_F7, SQ_G7, SQ_H7,
  SQ_A8, SQ_B8, SQ_C8, SQ_D8, SQ_E8, SQ_F8, SQ_G8, SQ_H8,
  SQ_NONE
};

enum File : int { FILE_A, FILE_B, FILE_C, FILE_D, FILE_E, FILE_F, FILE_G, FILE_H, FILE_NONE };

enum Rank : int { RANK_1, RANK_2, RANK_3, RANK_4, RANK_5, RANK_6, RANK_7, RANK_8, RANK_NONE };

// A step is 8 per rank plus 1 per file, as in DELTA_SSW = -8 - 8 - 1 = -17. Adding one doesn't
// check the board's edge: h1 (7) plus DELTA_E gives a2 (8).
enum SquareDelta : int {
  DELTA_SSW = -17, DELTA_SS = -16, DELTA_SSE = -15, DELTA_SWW = -10, DELTA_SW = -9,
  DELTA_S = -8, DELTA_SE = -7, DELTA_SEE = -6, DELTA_W = -1, DELTA_ZERO = 0,
  DELTA_E = 1, DELTA_NWW = 6, DELTA_NW = 7, DELTA_N = 8, DELTA_NE = 9,
  DELTA_NEE = 10, DELTA_NNW = 15, DELTA_NN = 16, DELTA_NNE = 17
};
// clang-format on

ENABLE_ENUM_OPERATORS(Square)
ENABLE_ENUM_OPERATORS(File)
ENABLE_ENUM_OPERATORS(Rank)
ENABLE_ENUM_OPERATORS(SquareDelta)

constexpr Square operator+(Square s, SquareDelta d) { return Square(int(s) + int(d)); }
constexpr Square operator-(Square s, SquareDelta d) { return Square(int(s) - int(d)); }
inline Square& operator+=(Square& s, SquareDelta d) { return s = s + d; }
inline Square& operator-=(Square& s, SquareDelta d) { return s = s - d; }

// XOR with 56 inverts the three rank bits, with 7 the three file bits, so applying either twice
// restores the square.
const int FlipMask = 56;
const int FlopMask = 7;

constexpr File square_file(Square s) { return File(int(s) & 7); }
constexpr Rank square_rank(Square s) { return Rank(int(s) >> 3); }
// The file must be 0 to 7, as a larger one would spill into the rank bits. FILE_E and RANK_4 give
// 3 * 8 + 4 = 28, which is e4.
constexpr Square make_square(File f, Rank r) { return Square((int(r) << 3) | int(f)); }
constexpr bool square_is_ok(Square s) { return s >= SQ_A1 && s <= SQ_H8; }

// Mirror across the horizontal middle line (a1 <-> a8).
constexpr Square flip_square(Square s) { return Square(int(s) ^ FlipMask); }
// Mirror across the vertical middle line (a1 <-> h1).
constexpr Square flop_square(Square s) { return Square(int(s) ^ FlopMask); }

// A colour of value 0 leaves the square alone; value 1 flips its rank, so e2 (12) becomes e7 (52).
constexpr Square relative_square(Color c, Square s) { return Square(int(s) ^ (int(c) * 56)); }
constexpr Rank relative_rank(Color c, Square s) { return square_rank(relative_square(c, s)); }

// 0 for the dark squares (a1, c1, ...), 1 for the light ones.
constexpr int square_color(Square s) { return (int(square_file(s)) + int(square_rank(s))) & 1; }

inline int file_distance(Square a, Square b) { return std::abs(int(square_file(a)) - int(square_file(b))); }
inline int rank_distance(Square a, Square b) { return std::abs(int(square_rank(a)) - int(square_rank(b))); }
// The larger of the two distances, which is the number of king moves on an empty board.
inline int square_distance(Square a, Square b) {
  int f = file_distance(a, b), r = rank_distance(a, b);
  return f > r ? f : r;
}

constexpr char file_to_char(File f) { return char('a' + int(f)); }
constexpr char rank_to_char(Rank r) { return char('1' + int(r)); }
// Neither parser checks its range, so a character outside a-h or 1-8 gives a value outside the
// board.
constexpr File file_from_char(char c) { return File(c - 'a'); }
constexpr Rank rank_from_char(char c) { return Rank(c - '1'); }

// Needs a real square: SQ_NONE (64) would come out as "a9".
inline std::string square_to_string(Square s) {
  return std::string{file_to_char(square_file(s)), rank_to_char(square_rank(s))};
}

constexpr SquareDelta pawn_push(Color c) { return c == WHITE ? DELTA_N : DELTA_S; }

#endif
