// Temporary evaluation: the incremental middle-game and endgame values of the
// position interpolated by the game phase, behind the interface of the full
// evaluation (per-thread tables, weights read from the options), so that the
// search builds and plays until the full evaluation lands.
#ifndef TARNWICK_EVALUATE_H
#define TARNWICK_EVALUATE_H

#include "bitboard.h"
#include "color.h"
#include "move.h"
#include "value.h"

class Position;
struct MaterialInfo;
struct PawnInfo;

// Per-call evaluation record, owned by the caller. The search reads
// futilityMargin and mateThreat.
struct EvalInfo {
  Value mgValue, egValue;
  MaterialInfo* mi;
  PawnInfo* pi;
  Bitboard attackedBy[2][8];
  Bitboard kingZone[2];
  int kingAttackersCount[2];
  int kingAttackersWeight[2];
  int kingAdjacentZoneAttacksCount[2];
  Value mgKingDanger[2], egKingDanger[2];
  Move mateThreat[2];
  Value mgMobility, egMobility;
  Value futilityMargin;

  Bitboard attacked_by(Color c) const { return attackedBy[c][0]; }
  Bitboard attacked_by(Color c, PieceType pt) const { return attackedBy[c][pt]; }
};

// The static evaluation from the side to move's point of view; threadID
// selects the calling thread's tables.
Value evaluate(const Position& pos, EvalInfo& ei, int threadID);
// A cheap estimate from the incremental values only.
Value quick_evaluate(const Position& pos);
// Creates the tables of threads 0..threads-1 and removes the others.
void init_eval(int threads);
// Removes every table.
void quit_eval();
// Reads the evaluation weights from the options; us is the engine's side.
void read_weights(Color us);

#endif
