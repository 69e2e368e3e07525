// The KPK bitbase: for every position of White king and pawn against the
// Black king, with either side to move, whether White wins. One bit per
// position, 24 KiB in all, computed by retrograde analysis at start-up
// (init_bitbases) and read-only afterwards, so every thread may probe it.
// Positions are stored with the pawn on files a-d; callers mirror first.
#ifndef TARNWICK_BITBASE_H
#define TARNWICK_BITBASE_H

#include <cstdint>

#include "color.h"
#include "square.h"

// Number of positions and size of the bitbase in bytes.
const int KPKIndexMax = 196608;
const int KPKBitbaseSize = KPKIndexMax / 8;

// Builds the program's bitbase. Called once at start-up.
void init_bitbases();

// Fills bitbase[KPKBitbaseSize] by retrograde analysis.
void generate_kpk_bitbase(uint8_t bitbase[]);

// The index of a position: pawn on files a-d, ranks 2-7.
inline int kpk_index(Square wksq, Square wpsq, Square bksq, Color stm) {
  int p = int(square_file(wpsq)) + 4 * (int(square_rank(wpsq)) - 1);
  return int(stm) + 2 * (int(bksq) + 64 * (int(wksq) + 64 * p));
}

// Whether White wins with king wksq, pawn wpsq (files a-d, ranks 2-7)
// against king bksq with stm to move.
bool probe_kpk(Square wksq, Square wpsq, Square bksq, Color stm);

#endif
