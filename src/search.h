// The search. Each search thread owns an array of SearchStack records, one
// per ply; a split point holds private copies for the threads working there.
#ifndef TARNWICK_SEARCH_H
#define TARNWICK_SEARCH_H

#include <cassert>

#include "depth.h"
#include "move.h"

// Killer moves kept per ply.
const int KILLER_MAX = 2;

// The per-ply record of the search: the principal variation from this ply,
// the move being searched, the move that mated here, the reply that refuted
// a null move here, the two latest quiet cutoff moves, and the reduction
// applied to the current move.
struct SearchStack {
  Move pv[PLY_MAX];
  Move currentMove;
  Move mateKiller;
  Move threatMove;
  Move killers[KILLER_MAX];
  Depth reduction;

  // Clears what a node at ply must not inherit from its previous sibling.
  void init(int ply) {
    assert(ply + 1 < PLY_MAX);
    pv[ply] = pv[ply + 1] = MOVE_NONE;
    currentMove = threatMove = MOVE_NONE;
    reduction = DEPTH_ZERO;
  }
  // Clears the killers and the mate killer.
  void initKillers() {
    mateKiller = MOVE_NONE;
    for (int i = 0; i < KILLER_MAX; i++) killers[i] = MOVE_NONE;
  }
};

#endif
