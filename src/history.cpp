/*
 * Updates the history tables: a cutoff adds to the ordering score and the success count, a failure
 * only to the failure count, and both then check the cell's counts for ageing.
 */
#include "history.h"

#include <cassert>

void History::clear() {
  for (int p = 0; p < 16; p++)
    for (int s = 0; s < 64; s++) {
      history[p][s].store(0, std::memory_order_relaxed);
      successCount[p][s].store(0, std::memory_order_relaxed);
      failureCount[p][s].store(0, std::memory_order_relaxed);
    }
}

void History::failure(Piece p, Square to) {
  bump(failureCount[p][to]);
  age_counts(p, to);
}

void History::age_counts(Piece p, Square to) {
  std::atomic<int>& s = successCount[p][to];
  std::atomic<int>& f = failureCount[p][to];
  // Both counts are halved even if just one is at the limit: 1048576 and 300 become 524288 and
  // 150, while a lone 1 rounds down to 0.
  if (s.load(std::memory_order_relaxed) < HistoryCountMax &&
      f.load(std::memory_order_relaxed) < HistoryCountMax)
    return;
  s.store(s.load(std::memory_order_relaxed) / 2, std::memory_order_relaxed);
  f.store(f.load(std::memory_order_relaxed) / 2, std::memory_order_relaxed);
}

void History::success(Piece p, Square to, Depth d) {
  assert(int(p) >= 0 && int(p) < 16 && square_is_ok(to));

  // Squaring favours deep cutoffs: d = 10 adds 100, as much as 25 cutoffs at d = 2.
  bump(history[p][to], int(d) * int(d));
  bump(successCount[p][to]);
  age_counts(p, to);

  // Keep the scores bounded: once a cell reaches the limit, age them all.
  if (history[p][to].load(std::memory_order_relaxed) >= HistoryMax)
    for (int i = 0; i < 16; i++)
      for (int j = 0; j < 64; j++)
        history[i][j].store(history[i][j].load(std::memory_order_relaxed) / 4, std::memory_order_relaxed);
}
