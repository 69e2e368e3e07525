// The staged move picker: hands out the legal moves of one position one at a
// time, best first, generating each class of moves only when the previous
// class is used up.
//
// What is stored: the two table-move slots (the hash move and the node's mate
// killer), the two killers, the list of the phase being handed out (256
// entries) and the losing captures deferred to the end (64 entries); about
// 2.7 KiB in all. A picker is a plain value on the stack of the node that
// created it and owns no heap memory; it refers to the node's position and to
// a history table, both of which must outlive it and stay unchanged while it
// is used. It is used by one thread, except at a split point, where the
// threads working there share it through get_next_move(SpinLock&) under the split
// point's lock. Nothing in it may be stale: the history table it reads may be
// updated by other threads meanwhile, which only changes the order.
#ifndef TARNWICK_MOVEPICK_H
#define TARNWICK_MOVEPICK_H

#include <cstdint>

#include "bitboard.h"
#include "depth.h"
#include "history.h"
#include "lock.h"
#include "move.h"
#include "movegen.h"
#include "position.h"

struct SearchStack;

enum MovegenPhase {
  PH_TT_MOVES = 0,       // the table move and the mate killer
  PH_GOOD_CAPTURES = 1,  // captures and queen promotions that do not lose material
  PH_KILLERS = 2,        // the two killers and the counter-move, when quiet
  PH_NONCAPTURES = 3,    // quiet moves, under-promotions and castling
  PH_BAD_CAPTURES = 4,   // the deferred losing captures
  PH_EVASIONS = 5,       // all evasions, when in check
  PH_QCAPTURES = 6,      // captures and queen promotions of the quiescence search
  PH_QCHECKS = 7,        // quiet checks of the first quiescence ply
  PH_STOP = 8
};

// Room for deferred losing captures; a capture beyond the last but one slot
// is handed out at once.
const int MaxBadCaptures = 64;

class MovePicker {
 public:
  // ttm is the table move (or MOVE_NONE); ss, when given, is the node's own
  // search stack entry and supplies the mate killer, the killers and the
  // counter-move.
  MovePicker(const Position& p, Move ttm, Depth d, const History& h, SearchStack* ss = nullptr);
  MovePicker(const MovePicker&) = delete;
  MovePicker& operator=(const MovePicker&) = delete;

  // The next legal move, or MOVE_NONE once all are handed out (and ever after).
  Move get_next_move();
  // The same under lock, for the threads of a split point: each move goes to
  // one caller only, and after the first MOVE_NONE every call returns it.
  Move get_next_move(SpinLock& lock);
  // The same for a caller that already holds the split point's lock.
  Move get_next_move_locked();

  // Whether no move is left for sure: the last list is used up.
  bool is_exhausted() const {
    return finished || phase == PH_STOP ||
           (curMove == lastMove && (phase == PH_EVASIONS || phase == PH_BAD_CAPTURES ||
                                    (phase == PH_NONCAPTURES && lastBadCapture == badCaptures)));
  }
  // While handing out evasions: how many there are.
  int number_of_evasions() const { return phase == PH_EVASIONS ? int(lastMove - moves) : 0; }
  // Discovered-check candidates of the side to move.
  Bitboard discovered_check_candidates() const { return dc; }

 private:
  void prepare_phase();
  void score_captures();
  void score_noncaptures();
  void score_evasions();
  static void sort_moves(MoveStack* first, MoveStack* last);

  const Position& pos;
  const History& H;
  MoveStack ttMoves[2];
  MoveStack killers[3];  // the two killers, then the counter-move
  bool finished;
  int phase;
  const uint8_t* phasePtr;
  MoveStack *curMove, *lastMove;
  MoveStack* lastBadCapture;
  Bitboard dc, pinned;
  MoveStack moves[MaxMovesPerPosition];
  MoveStack badCaptures[MaxBadCaptures];
};

#endif
