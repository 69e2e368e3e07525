// History table: for every (moving piece, destination) pair, how well quiet
// moves of that kind have done in the current search.
//
// Three tables of 16 x 64 ints (12 KiB in all): the ordering score, the
// number of cutoffs credited and the number of failed tries. The search owns
// one shared instance, cleared at the start of every search (once the root
// moves are scored) and by "ucinewgame", and updated by all search threads
// without a lock: every cell is an atomic int used with relaxed plain loads
// and stores, so concurrent updates may lose an increment (that only blurs
// the statistics) but never tear a value. A cell's two counts are halved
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

// A history score at or above this ages the whole table; also the move
// picker's bonus for captures that do not lose material when in check.
const int HistoryMax = 50000;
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
  // Debits a quiet move of piece p to square to that did not cut off.
  void failure(Piece p, Square to);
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
  // Halves both counts of the cell once one of them has reached the limit.
  void age_counts(Piece p, Square to);

  std::atomic<int> history[16][64];
  std::atomic<int> successCount[16][64];
  std::atomic<int> failureCount[16][64];
};

#endif
