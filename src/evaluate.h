// The static evaluation: material and piece-square values kept by the
// position, the material and pawn tables, piece activity, king safety,
// passed pawns and space, blended between a middle-game and an endgame score
// by the game phase.
//
// Global state: one material table and one pawn table per search thread
// (created by init_eval, thread i uses slot i only), and the weights, check
// bonuses and king-danger table that read_weights sets from the options.
// The weights are written on the main thread between searches only (at
// start-up, by "eval" and at the start of every search) and read by every
// search thread during a search; until the first read_weights they are all
// zero.
#ifndef TARNWICK_EVALUATE_H
#define TARNWICK_EVALUATE_H

#include "bitboard.h"
#include "color.h"
#include "move.h"
#include "platform.h"
#include "value.h"

class Position;
class MaterialInfo;
class MaterialInfoTable;
class PawnInfo;
class PawnInfoTable;

// Search threads, and so per-thread evaluation tables, at most.
const int THREAD_MAX = 64;

// Entries of the king-danger table, by attack units.
const int SafetyTableSize = 150;

// Every score evaluate returns lies strictly inside this bound, below every
// score the search or the output takes for a mate.
const Value EvalValueLimit = Value(29799);

// The per-call record of evaluate: the caller owns it, evaluate overwrites
// it. Scores are from White's point of view, sets and counts by colour.
struct EvalInfo {
  Value mgValue, egValue;
  MaterialInfo* mi;
  PawnInfo* pi;
  // [c][pt]: squares attacked by c's pieces of type pt; [c][0]: all of them.
  Bitboard attackedBy[2][8];
  // [c]: the zone around the enemy king in which c's attacks count.
  Bitboard kingZone[2];
  int kingAttackersCount[2];
  int kingAttackersWeight[2];
  int kingAdjacentZoneAttacksCount[2];
  // [c]: danger to c's own king.
  Value mgKingDanger[2], egKingDanger[2];
  // [c]: a queen contact mate for c, or MOVE_NONE.
  Move mateThreat[2];
  Value mgMobility, egMobility;
  // Middle-game king danger of the side to move.
  Value futilityMargin;

  Bitboard attacked_by(Color c) const { return attackedBy[c][0]; }
  Bitboard attacked_by(Color c, PieceType pt) const { return attackedBy[c][pt]; }
};

// A copy of the weights, check bonuses and king-danger table read_weights
// last set (256 is 100 % for a weight).
struct EvalWeights {
  int mobilityMidgame, mobilityEndgame;
  int pawnStructureMidgame, pawnStructureEndgame;
  int passedPawnsMidgame, passedPawnsEndgame;
  int space;
  int kingSafety[2];  // by the colour of the king whose danger is weighted
  int queenContactCheckBonus, queenCheckBonus, rookCheckBonus, bishopCheckBonus, knightCheckBonus;
  int discoveredCheckBonus, mateThreatBonus;
  int safetyTable[SafetyTableSize];
};

// The score of pos from the side to move's point of view, with the tables of
// search thread threadID (the caller must be that thread).
Value evaluate(const Position& pos, EvalInfo& ei, int threadID);

// A cheap estimate from the position's incremental values only.
Value quick_evaluate(const Position& pos);

// Creates the tables of threads 0..threads-1 (keeping existing ones) and
// deletes those of the others; a count outside 1..THREAD_MAX is bounded.
// Returns how many threads, from thread 0 on, have their tables: fewer than
// asked when the memory ran out (each failure is reported on standard
// error), 0 when not even thread 0 has them.
int init_eval(int threads);
// Where the threads' pawn and material tables take their memory from (the
// system's table memory unless the tests give one that refuses).
void use_thread_table_memory(TableMemory m);
// Deletes every table.
void quit_eval();
// Sets the weights from the options; us is the side whose king "Cowardice"
// protects (the side to move at the root).
void read_weights(Color us);

// Read-only views for diagnostics, tools and tests.
const EvalWeights& eval_weights();
MaterialInfoTable* material_table(int threadID);
PawnInfoTable* pawn_table(int threadID);

#endif
