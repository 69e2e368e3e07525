// Search depth in half-plies, and the search ply limits.
#ifndef TARNWICK_DEPTH_H
#define TARNWICK_DEPTH_H

#include "enumops.h"

enum Depth : int { DEPTH_ZERO = 0, DEPTH_MAX = 200 };

ENABLE_ENUM_OPERATORS(Depth)

const Depth OnePly = Depth(2);

const int PLY_MAX = 100;
const int PLY_MAX_PLUS_2 = PLY_MAX + 2;

#endif
