// Lines and rays between squares: the direction from one square to another.
#ifndef TARNWICK_DIRECTION_H
#define TARNWICK_DIRECTION_H

#include <cstdint>

#include "square.h"

enum Direction : int { DIR_E = 0, DIR_N = 1, DIR_NE = 2, DIR_NW = 3, DIR_NONE = 4 };

enum SignedDirection : int {
  SIGNED_DIR_E = 0,
  SIGNED_DIR_W = 1,
  SIGNED_DIR_N = 2,
  SIGNED_DIR_S = 3,
  SIGNED_DIR_NE = 4,
  SIGNED_DIR_SW = 5,
  SIGNED_DIR_NW = 6,
  SIGNED_DIR_SE = 7,
  SIGNED_DIR_NONE = 8
};

ENABLE_ENUM_OPERATORS(SignedDirection)

// Square delta of each signed direction, in the order E, W, N, S, NE, SW, NW, SE.
extern const int directionToDelta[8];

extern uint8_t DirectionTable[64][64];
extern uint8_t SignedDirectionTable[64][64];

constexpr bool direction_is_diagonal(int d) { return (d & 2) != 0 && d < DIR_NONE; }
constexpr bool direction_is_straight(int d) { return d < 2; }

inline Direction direction_between_squares(Square s1, Square s2) { return Direction(DirectionTable[s1][s2]); }
inline SignedDirection signed_direction_between_squares(Square s1, Square s2) {
  return SignedDirection(SignedDirectionTable[s1][s2]);
}

void init_direction_table();

#endif
