// Game phase (for interpolating middle-game and endgame scores) and endgame
// scale factors.
#ifndef TARNWICK_SCALE_H
#define TARNWICK_SCALE_H

enum Phase : int { PHASE_ENDGAME = 0, PHASE_MIDGAME = 128 };

enum ScaleFactor : int {
  SCALE_FACTOR_ZERO = 0,
  SCALE_FACTOR_NORMAL = 64,
  SCALE_FACTOR_MAX = 128,
  SCALE_FACTOR_NONE = 255
};

#endif
