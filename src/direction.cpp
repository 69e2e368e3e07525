#include "direction.h"

const int directionToDelta[8] = {1, -1, 8, -8, 9, -9, 7, -7};

uint8_t DirectionTable[64][64];
uint8_t SignedDirectionTable[64][64];

namespace {

// Walk from s1 by delta, one king step at a time, and report whether s2 is
// reached before the walk wraps around an edge or leaves the board.
bool walk_reaches(int s1, int s2, int delta) {
  int s = s1;
  while (true) {
    int next = s + delta;
    if (next < 0 || next > 63) return false;
    int df = (next & 7) - (s & 7), dr = (next >> 3) - (s >> 3);
    if (df < -1 || df > 1 || dr < -1 || dr > 1 || (df == 0 && dr == 0)) return false;
    if (next == s2) return true;
    s = next;
  }
}

}  // namespace

void init_direction_table() {
  for (int s1 = 0; s1 < 64; s1++)
    for (int s2 = 0; s2 < 64; s2++) {
      DirectionTable[s1][s2] = DIR_NONE;
      SignedDirectionTable[s1][s2] = SIGNED_DIR_NONE;
      if (s1 == s2) continue;
      for (int d = 0; d < 8; d++)
        if (walk_reaches(s1, s2, directionToDelta[d])) {
          SignedDirectionTable[s1][s2] = uint8_t(d);
          DirectionTable[s1][s2] = uint8_t(d / 2);
          break;
        }
    }
}
