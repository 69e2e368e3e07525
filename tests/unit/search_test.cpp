// The search driver's time allocation.
#include "search.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(TimeAllocation, TableOfClocks) {
  struct Case {
    int time, inc, movesToGo;
    bool ponder;
    int maxSearch, absoluteMax;
  } cases[] = {
      {10000, 0, 1, false, 5000, 9500},
      {2000, 0, 1, false, 1000, 1500},
      {60000, 1000, 0, false, 3000, 15000},
      {60000, 1000, 0, true, 3750, 15000},
      {60000, 0, 0, false, 2000, 7500},
      {60000, 0, 40, false, 3000, 6000},
      {60000, 0, 2, false, 30000, 20000},
      // Nothing on the clock, or less than nothing.
      {0, 0, 0, false, 0, 0},
      {-5000, -100, 0, false, 0, 0},
      {1, 0, 1, false, 0, 0},
      // The increment larger than the clock: never more than the clock
      // keeps back.
      {500, 2000, 0, false, 400, 400},
      {150, 5000, 0, true, 75, 75},
      // movestogo 0 and below count as none.
      {60000, 0, -3, false, 2000, 7500},
      {INT_MAX, INT_MAX, 0, false, 1610612659, 1610612659},
      // Near the reserve the limit falls below the increment, so the clock
      // grows back instead of shrinking to a few increments.
      {400, 20, 0, false, 33, 35},
      {200, 20, 0, false, 10, 10},
      {250, 0, 0, false, 0, 0},
      {INT_MAX, 0, 1, false, INT_MAX / 2, INT_MAX - 500},
      {INT_MAX, 0, INT_MAX, false, INT_MAX / 20, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "time " << c.time << " inc " << c.inc << " movestogo " << c.movesToGo
                                      << " ponder " << c.ponder);
    TimeBudget b = allocate_time(c.time, c.inc, c.movesToGo, c.ponder);
    EXPECT_EQ(b.maxSearchTime, c.maxSearch);
    EXPECT_EQ(b.absoluteMaxSearchTime, c.absoluteMax);
  }
}

TEST(TimeAllocation, NeverBeyondTheClock) {
  const int times[] = {INT_MIN, -1, 0, 1, 2, 99, 100, 101, 199, 200, 999, 3000, 3001, 123457, INT_MAX};
  const int incs[] = {INT_MIN, 0, 1, 100, 101, 5000, INT_MAX};
  const int mtgs[] = {INT_MIN, -1, 0, 1, 2, 3, 19, 20, 21, 1000, INT_MAX};
  for (int t : times)
    for (int inc : incs)
      for (int mtg : mtgs)
        for (bool ponder : {false, true}) {
          TimeBudget b = allocate_time(t, inc, mtg, ponder);
          int left = t > 0 ? t : 0;
          EXPECT_GE(b.maxSearchTime, 0);
          EXPECT_GE(b.absoluteMaxSearchTime, 0);
          EXPECT_LE(b.maxSearchTime, left) << t << " " << inc << " " << mtg;
          EXPECT_LE(b.absoluteMaxSearchTime, left) << t << " " << inc << " " << mtg;
          if (left >= 200) {
            EXPECT_LE(b.absoluteMaxSearchTime, left - 100);
          }
          // Without moves to go and a clock at the reserve or below, a move
          // never costs more than half the increment it earns.
          if (mtg <= 0 && left <= 300 && inc > 0) {
            EXPECT_LE(b.absoluteMaxSearchTime, inc / 2);
          }
        }
}

}  // namespace
