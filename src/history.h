// History table: for every (moving piece, destination) pair, how well quiet
// moves of that kind have done in the current search.
//
// Three tables of 16 x 64 ints (12 KiB in all): the ordering score, the
// number of cutoffs credited and the number of failed tries. The search owns
// one shared instance, cleared at the start of every search (once the root
// moves are scored) and by "ucinewgame", and updated by all search threads
// without a lock: every cell is an atomic int used with relaxed plain loads
// and stores, so concurrent updates may lose an increment (that only blurs
// the statistics) but never tear a value. The ordering score of a cell
// rises with its cutoffs and falls with the tries that failed before a
// cutoff, each by the squared depth and less as it nears +-HistoryMax, so it
// stays within those bounds. A cell's two counts are halved
// together when one reaches HistoryCountMax, keeping their ratio, and the
// pruning test multiplies in 64 bits, so nothing overflows in a search of
// any length. The notation module keeps a second, always-empty instance to
// drive its move pickers.
#ifndef TARNWICK_HISTORY_H
#define TARNWICK_HISTORY_H

#include <atomic>
#include <cstdint>

#include "depth.h"
#include "piece.h"
#include "square.h"

// The bound of the ordering scores (either sign); also the move picker's
// bonus for captures that do not lose material when in check.
const int HistoryMax = 50000;
// The largest change of an ordering score by one result.
const int HistoryBonusMax = 1200;
// A success or failure count at or above this halves both counts of its cell.
const int HistoryCountMax = 1 << 20;

class History {
 public:
  History() { clear(); }
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // Zeroes all three tables.
  void clear();
  // Credits a cutoff by a quiet move of piece p to square to at depth d.
  void success(Piece p, Square to, Depth d);
  // Debits a quiet move of piece p to square to that was tried before the
  // cutoff of a node at depth d, and did not cut off.
  void failure(Piece p, Square to, Depth d);
  // The ordering score of a quiet move of piece p to square to.
  int move_ordering_score(Piece p, Square to) const { return history[p][to].load(std::memory_order_relaxed); }
  // Whether such a move has failed often enough to be pruned at depth d.
  bool ok_to_prune(Piece p, Square to, Depth d) const {
    return int64_t(d) * successCount[p][to].load(std::memory_order_relaxed) <
           failureCount[p][to].load(std::memory_order_relaxed);
  }

  int success_count(Piece p, Square to) const { return successCount[p][to].load(std::memory_order_relaxed); }
  int failure_count(Piece p, Square to) const { return failureCount[p][to].load(std::memory_order_relaxed); }

 private:
  static void bump(std::atomic<int>& cell, int amount = 1) {
    cell.store(cell.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
  }
  // Moves an ordering score by bonus (either sign), less the nearer the
  // score is to the bound on its side: scores stay within +-HistoryMax and
  // new results weigh more than old ones.
  static void nudge(std::atomic<int>& cell, int bonus) {
    int v = cell.load(std::memory_order_relaxed);
    int64_t step = bonus - int64_t(v) * (bonus < 0 ? -bonus : bonus) / HistoryMax;
    cell.store(v + int(step), std::memory_order_relaxed);
  }
  static int bonus(Depth d);
  // Halves both counts of the cell once one of them has reached the limit.
  void age_counts(Piece p, Square to);

  std::atomic<int> history[16][64];
  std::atomic<int> successCount[16][64];
  std::atomic<int> failureCount[16][64];
};

#endif
