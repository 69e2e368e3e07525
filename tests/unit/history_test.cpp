// History table: credit, debit, the bounds of the scores, and the pruning test.
#include "history.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(History, SuccessAddsSquaredDepthAndCounts) {
  auto h = std::make_unique<History>();
  h->success(WN, SQ_F3, Depth(2));
  EXPECT_EQ(h->move_ordering_score(WN, SQ_F3), 4);
  h->success(WN, SQ_F3, Depth(10));
  EXPECT_EQ(h->move_ordering_score(WN, SQ_F3), 104);
  EXPECT_EQ(h->success_count(WN, SQ_F3), 2);
  // Nothing else moved, and colours are kept apart.
  EXPECT_EQ(h->move_ordering_score(BN, SQ_F3), 0);
  EXPECT_EQ(h->move_ordering_score(WN, SQ_F6), 0);
}

// A result moves a score by the squared depth (capped), less the nearer the
// score is to the bound on that side: successes and failures pull it up and
// down, it never passes the bound, and other cells keep their scores.
TEST(History, ResultsMoveTheScoreWithinItsBounds) {
  auto h = std::make_unique<History>();
  h->success(WQ, SQ_H5, Depth(10));  // 100
  h->failure(WQ, SQ_H5, Depth(4));   // 100 - 16 - 100 * 16 / HistoryMax = 84
  EXPECT_EQ(h->move_ordering_score(WQ, SQ_H5), 84);
  h->failure(WB, SQ_C4, Depth(6));  // -36 from 0
  EXPECT_EQ(h->move_ordering_score(WB, SQ_C4), -36);
  // The largest step is HistoryBonusMax, however deep.
  h->success(WR, SQ_E1, DEPTH_MAX);
  EXPECT_EQ(h->move_ordering_score(WR, SQ_E1), HistoryBonusMax);

  int last = 0;
  for (int i = 0; i < 2000; i++) {
    h->success(WR, SQ_D1, Depth(40));
    int v = h->move_ordering_score(WR, SQ_D1);
    EXPECT_GE(v, last);
    EXPECT_LE(v, HistoryMax);
    last = v;
  }
  EXPECT_GT(last, HistoryMax * 9 / 10);
  for (int i = 0; i < 4000; i++) h->failure(WR, SQ_D1, Depth(40));
  EXPECT_LT(h->move_ordering_score(WR, SQ_D1), -HistoryMax * 9 / 10);
  EXPECT_GE(h->move_ordering_score(WR, SQ_D1), -HistoryMax);
  EXPECT_EQ(h->move_ordering_score(WQ, SQ_H5), 84);
  EXPECT_EQ(h->success_count(WR, SQ_D1), 2000);
  EXPECT_EQ(h->failure_count(WR, SQ_D1), 4000);
}

TEST(History, PruningNeedsMoreFailuresAtGreaterDepth) {
  struct Case {
    int successes, failures, depth;
    bool prunable;
  } cases[] = {
      {0, 0, 4, false},   // never seen
      {0, 1, 4, true},    // failed once, never succeeded
      {2, 9, 4, true},    // 8 < 9
      {3, 10, 4, false},  // 12 < 10 fails
      {2, 8, 4, false},   // 8 < 8 fails
      {2, 8, 3, true},    // 6 < 8
      {1, 1, 0, true},    // 0 < 1
  };
  for (const Case& c : cases) {
    auto h = std::make_unique<History>();
    for (int i = 0; i < c.successes; i++) h->success(BK, SQ_G8, Depth(1));
    for (int i = 0; i < c.failures; i++) h->failure(BK, SQ_G8, Depth(2));
    EXPECT_EQ(h->ok_to_prune(BK, SQ_G8, Depth(c.depth)), c.prunable)
        << c.successes << " successes, " << c.failures << " failures, depth " << c.depth;
    EXPECT_FALSE(h->ok_to_prune(BK, SQ_H8, Depth(c.depth)));
  }
}

TEST(History, ClearZeroesAllTables) {
  auto h = std::make_unique<History>();
  h->success(WK, SQ_G1, Depth(6));
  h->failure(WK, SQ_G1, Depth(2));
  h->failure(WK, SQ_G1, Depth(2));
  h->clear();
  EXPECT_EQ(h->move_ordering_score(WK, SQ_G1), 0);
  EXPECT_EQ(h->success_count(WK, SQ_G1), 0);
  EXPECT_EQ(h->failure_count(WK, SQ_G1), 0);
  EXPECT_FALSE(h->ok_to_prune(WK, SQ_G1, Depth(2)));
}

// All search threads update one table without a lock; under ThreadSanitizer
// (the tsan stage of the test command) this shows that the cells are shared
// safely, and everywhere that the scores stay within their bounds.
TEST(History, ConcurrentUpdatesStayBounded) {
  auto h = std::make_unique<History>();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++)
    threads.emplace_back([&h, t] {
      for (int i = 0; i < 20000; i++) {
        Piece p = Piece(1 + (i + t) % 6);
        Square s = Square((i * 7 + t) % 64);
        h->success(p, s, Depth(1 + i % 20));
        h->failure(p, s, Depth(1 + (i + 3) % 20));
        (void)h->move_ordering_score(p, s);
        (void)h->ok_to_prune(p, s, Depth(4));
      }
    });
  for (std::thread& th : threads) th.join();
  for (int p = 1; p <= 6; p++)
    for (int s = 0; s < 64; s++) {
      int v = h->move_ordering_score(Piece(p), Square(s));
      EXPECT_GE(v, -HistoryMax);
      EXPECT_LE(v, HistoryMax);
    }
}

// A move credited with millions of cutoffs at a deep depth is never pruned:
// the counts are halved before they grow large, and the depth times the
// successes is taken in 64 bits (in 32 bits it wraps negative past 2^31).
TEST(History, LongSearchesDoNotOverflowTheCounts) {
  auto h = std::make_unique<History>();
  const int credits = 11000000;  // 11e6 * DEPTH_MAX exceeds 2^31
  for (int i = 0; i < credits; i++) h->success(WN, SQ_F3, Depth(1));
  EXPECT_FALSE(h->ok_to_prune(WN, SQ_F3, DEPTH_MAX));
  EXPECT_LT(h->success_count(WN, SQ_F3), HistoryCountMax);
  EXPECT_GT(h->success_count(WN, SQ_F3), 0);

  // Failures age the same way; the ratio of the two counts survives.
  for (int i = 0; i < 3 * HistoryCountMax; i++) {
    h->success(WB, SQ_C4, Depth(1));
    h->failure(WB, SQ_C4, Depth(1));
    h->failure(WB, SQ_C4, Depth(1));
  }
  EXPECT_LT(h->failure_count(WB, SQ_C4), HistoryCountMax);
  EXPECT_TRUE(h->ok_to_prune(WB, SQ_C4, Depth(1)));
  EXPECT_FALSE(h->ok_to_prune(WB, SQ_C4, Depth(3)));
}

}  // namespace
