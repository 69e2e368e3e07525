// Colours of the two sides.
#ifndef TARNWICK_COLOR_H
#define TARNWICK_COLOR_H

#include "enumops.h"

enum Color : int { WHITE = 0, BLACK = 1, COLOR_NONE = 2 };

ENABLE_ENUM_OPERATORS(Color)

// The other side.
constexpr Color opposite_color(Color c) { return Color(int(c) ^ 1); }

constexpr bool color_is_ok(Color c) { return c == WHITE || c == BLACK; }

#endif
