/*
 * Each search result shifts a cell's ordering score and adds to one of its counts, then ages both
 * counts.
 */
#include "history.h"

#include <algorithm>
#include <cassert>

// The size of a result at depth d: the square of the depth, up to a cap.
int History::bonus(Depth d) { return std::min(int(d) * int(d), HistoryBonusMax); }

void History::clear() {
  for (int p = 0; p < 16; p++)
    for (int s = 0; s < 64; s++) {
      history[p][s].store(0, std::memory_order_relaxed);
      successCount[p][s].store(0, std::memory_order_relaxed);
      failureCount[p][s].store(0, std::memory_order_relaxed);
    }
}

void History::failure(Piece p, Square to, Depth d) {
  bump(failureCount[p][to]);
  age_counts(p, to);
  // At depth 10 the bonus is 100, so a score of -25000 falls by only 50, to -25050.
  nudge(history[p][to], -bonus(d));
}

void History::age_counts(Piece p, Square to) {
  std::atomic<int>& s = successCount[p][to];
  std::atomic<int>& f = failureCount[p][to];
  if (s.load(std::memory_order_relaxed) < HistoryCountMax &&
      f.load(std::memory_order_relaxed) < HistoryCountMax)
    return;
  // Division rounds down: counts of 1048576 and 301 become 524288 and 150.
  s.store(s.load(std::memory_order_relaxed) / 2, std::memory_order_relaxed);
  f.store(f.load(std::memory_order_relaxed) / 2, std::memory_order_relaxed);
}

void History::success(Piece p, Square to, Depth d) {
  assert(int(p) >= 0 && int(p) < 16 && square_is_ok(to));

  nudge(history[p][to], bonus(d));
  bump(successCount[p][to]);
  // Must follow the bump, so that a count just brought to the limit is halved in this same call.
  age_counts(p, to);
}
