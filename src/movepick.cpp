#include "movepick.h"

#include <algorithm>
#include <cassert>
#include <mutex>

#include "movesort.h"
#include "search.h"

namespace {

// Phase sequences, by the kind of node.
const uint8_t MainSearchPhaseTable[] = {PH_TT_MOVES,    PH_GOOD_CAPTURES, PH_KILLERS,
                                        PH_NONCAPTURES, PH_BAD_CAPTURES,  PH_STOP};
const uint8_t EvasionsPhaseTable[] = {PH_EVASIONS, PH_STOP};
const uint8_t QsearchWithChecksPhaseTable[] = {PH_TT_MOVES, PH_QCAPTURES, PH_QCHECKS, PH_STOP};
const uint8_t QsearchWithoutChecksPhaseTable[] = {PH_TT_MOVES, PH_QCAPTURES, PH_STOP};

// Ordering scores.
const int PromotionCaptureScore = QueenValueMidgame;  // any promotion among the captures
const int PositiveHistoryBonus = 1000;                // lifts quiet moves with a good history
const int EvasionTableMoveScore = 2 * HistoryMax;     // the table move among the evasions

}  // namespace

MovePicker::MovePicker(const Position& p, Move ttm, Depth d, const History& h, SearchStack* ss)
    : pos(p), H(h) {
  ttMoves[0].move = ttm;
  finished = false;
  lastBadCapture = badCaptures;

  Move mk = MOVE_NONE;
  if (ss) {
    mk = (ss->mateKiller == ttm ? MOVE_NONE : ss->mateKiller);
    killers[0].move = ss->killers[0];
    // Equal killers would hand the move out twice.
    killers[1].move = (ss->killers[1] == ss->killers[0] ? MOVE_NONE : ss->killers[1]);
    Move cm = ss->counterMove;
    killers[2].move = (cm == ss->killers[0] || cm == ss->killers[1] ? MOVE_NONE : cm);
  } else
    killers[0].move = killers[1].move = killers[2].move = MOVE_NONE;
  ttMoves[1].move = mk;

  Color us = pos.side_to_move();
  dc = pos.discovered_check_candidates(us);
  pinned = pos.pinned_pieces(us);

  if (pos.is_check())
    phasePtr = EvasionsPhaseTable;
  else if (d > DEPTH_ZERO)
    phasePtr = MainSearchPhaseTable;
  else if (d == DEPTH_ZERO)
    phasePtr = QsearchWithChecksPhaseTable;
  else
    phasePtr = QsearchWithoutChecksPhaseTable;

  // Without a table move or a mate killer the first phase has nothing to do.
  if (!pos.is_check() && ttm == MOVE_NONE && mk == MOVE_NONE) phasePtr++;

  prepare_phase();
}

// Enters the phase phasePtr points to and prepares its list.
void MovePicker::prepare_phase() {
  phase = *phasePtr;
  assert(pos.is_check() || phase != PH_EVASIONS);

  switch (phase) {
    case PH_TT_MOVES:
      curMove = ttMoves;
      lastMove = ttMoves + 2;
      return;

    case PH_GOOD_CAPTURES:
    case PH_QCAPTURES:
      curMove = moves;
      lastMove = generate_captures(pos, moves);
      score_captures();
      sort_moves(curMove, lastMove);
      return;

    case PH_KILLERS:
      curMove = killers;
      lastMove = killers + 3;
      return;

    case PH_NONCAPTURES:
      curMove = moves;
      lastMove = generate_noncaptures(pos, moves);
      score_noncaptures();
      sort_moves(curMove, lastMove);
      return;

    case PH_BAD_CAPTURES:
      curMove = badCaptures;
      lastMove = lastBadCapture;
      sort_moves(curMove, lastMove);
      return;

    case PH_EVASIONS:
      curMove = moves;
      lastMove = generate_evasions(pos, moves, pinned);
      score_evasions();
      sort_moves(curMove, lastMove);
      return;

    case PH_QCHECKS:
      curMove = moves;
      lastMove = generate_non_capture_checks(pos, moves, dc);
      return;

    case PH_STOP:
      // One dummy slot that is never consumed, so every later call ends here.
      curMove = moves;
      lastMove = moves + 1;
      return;

    default:
      assert(false);
      return;
  }
}

// Most valuable victim first, least valuable attacker first among equal
// victims; every promotion ranks as winning a queen.
void MovePicker::score_captures() {
  for (MoveStack* cur = moves; cur != lastMove; cur++) {
    Move m = cur->move;
    if (move_is_promotion(m))
      cur->score = PromotionCaptureScore;
    else
      cur->score = int(pos.midgame_value_of_piece_on(move_to(m))) - int(pos.type_of_piece_on(move_from(m)));
  }
}

// History first (a move that ever cut off ahead of every move that never
// did), then how much the move improves the piece's placement for the side
// to move.
void MovePicker::score_noncaptures() {
  const int sign = (pos.side_to_move() == WHITE ? 1 : -1);
  for (MoveStack* cur = moves; cur != lastMove; cur++) {
    Move m = cur->move;
    Square from = move_from(m), to = move_to(m);
    Piece piece = pos.piece_on(from);
    int hs = H.move_ordering_score(piece, to);
    if (hs > 0) hs += PositiveHistoryBonus;
    cur->score = hs + sign * (int(Position::MgPieceSquareTable[piece][to]) -
                              int(Position::MgPieceSquareTable[piece][from]));
  }
}

// The table move first, then captures that do not lose material by their
// exchange value, then quiet moves by history, then losing captures.
void MovePicker::score_evasions() {
  for (MoveStack* cur = moves; cur != lastMove; cur++) {
    Move m = cur->move;
    if (m == ttMoves[0].move)
      cur->score = EvasionTableMoveScore;
    else if (pos.square_is_empty(move_to(m)))
      cur->score = H.move_ordering_score(pos.piece_on(move_from(m)), move_to(m));
    else {
      int seeValue = pos.see(m);
      cur->score = seeValue + (seeValue >= 0 ? HistoryMax : 0);
    }
  }
}

// Best score first. Not stable: moves of equal score may leave generation
// order (a stable sort would need a buffer or quadratic time), but the result
// depends only on the list, on every platform, so a search repeats itself.
void MovePicker::sort_moves(MoveStack* first, MoveStack* last) { sort_by_score(first, last); }

Move MovePicker::get_next_move() {
  for (;;) {
    if (curMove == lastMove) {
      phasePtr++;
      prepare_phase();
      continue;
    }

    switch (phase) {
      case PH_TT_MOVES: {
        Move m = (curMove++)->move;
        if (m != MOVE_NONE && move_is_legal(pos, m, pinned)) return m;
        break;
      }

      case PH_GOOD_CAPTURES: {
        Move m = (curMove++)->move;
        if (m == ttMoves[0].move || m == ttMoves[1].move || !pos.pl_move_is_legal(m, pinned)) break;
        int seeSign = pos.see_sign(m);
        if (seeSign >= 0) return m;
        // A losing capture waits for the end, unless there is no room left.
        if (int(lastBadCapture - badCaptures) >= MaxBadCaptures - 1) return m;
        lastBadCapture->move = m;
        lastBadCapture->score = seeSign;
        lastBadCapture++;
        break;
      }

      case PH_KILLERS: {
        MoveStack* k = curMove++;
        Move m = k->move;
        // Captures and queen promotions are handed out with the captures.
        if (m != MOVE_NONE && m != ttMoves[0].move && m != ttMoves[1].move && !pos.move_is_capture(m) &&
            move_promotion_piece(m) != QUEEN && move_is_legal(pos, m, pinned))
          return m;
        // A killer not handed out here must not be held back from the quiet
        // moves either (a capturing under-promotion is one of them).
        k->move = MOVE_NONE;
        break;
      }

      case PH_NONCAPTURES: {
        Move m = (curMove++)->move;
        if (m != ttMoves[0].move && m != ttMoves[1].move && m != killers[0].move && m != killers[1].move &&
            m != killers[2].move && pos.pl_move_is_legal(m, pinned))
          return m;
        break;
      }

      case PH_BAD_CAPTURES:
      case PH_EVASIONS:
        return (curMove++)->move;

      case PH_QCAPTURES:
      case PH_QCHECKS: {
        Move m = (curMove++)->move;
        if (m != ttMoves[0].move && m != ttMoves[1].move && pos.pl_move_is_legal(m, pinned)) return m;
        break;
      }

      case PH_STOP:
        return MOVE_NONE;

      default:
        assert(false);
        return MOVE_NONE;
    }
  }
}

Move MovePicker::get_next_move(SpinLock& lock) {
  std::lock_guard<SpinLock> guard(lock);
  return get_next_move_locked();
}

Move MovePicker::get_next_move_locked() {
  if (finished) return MOVE_NONE;
  Move m = get_next_move();
  if (m == MOVE_NONE) finished = true;
  return m;
}
