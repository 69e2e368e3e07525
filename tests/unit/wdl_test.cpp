#include "wdl.h"

#include <gtest/gtest.h>

#include <string>

#include "engine_setup.h"
#include "ucioption.h"

namespace {

// Across a table of scores and phases: three shares summing to 1000, the
// win rising and the loss falling with the score, and a score and its
// negation the mirror of each other.
TEST(Wdl, SharesSumToAThousandAndMoveWithTheScore) {
  const int scores[] = {-3000, -1500, -800, -400, -200, -100, -50, -16, 0, 16, 50, 100, 200, 400, 800, 1500, 3000};
  for (int phase : {0, 32, 64, 96, 128}) {
    WdlChances previous = {-1, 0, 1001};
    for (int v : scores) {
      WdlChances c = wdl_chances(Value(v), phase);
      EXPECT_EQ(c.win + c.draw + c.loss, 1000) << v << " at " << phase;
      EXPECT_GE(c.win, 0);
      EXPECT_GE(c.draw, 0);
      EXPECT_GE(c.loss, 0);
      EXPECT_GE(c.win, previous.win) << v << " at " << phase;
      EXPECT_LE(c.loss, previous.loss) << v << " at " << phase;
      WdlChances m = wdl_chances(Value(-v), phase);
      EXPECT_EQ(c.win, m.loss) << v << " at " << phase;
      previous = c;
    }
    // Far ahead is almost a sure win, level is mostly not.
    EXPECT_GT(wdl_chances(Value(3000), phase).win, 950);
    EXPECT_LT(wdl_chances(Value(0), phase).win, 600);
  }
}

TEST(Wdl, MatesAreSure) {
  for (int ply : {1, 2, 9, 100}) {
    WdlChances w = wdl_chances(value_mate_in(ply), 64), l = wdl_chances(value_mated_in(ply), 64);
    EXPECT_EQ(w.win, 1000);
    EXPECT_EQ(w.draw + w.loss, 0);
    EXPECT_EQ(l.loss, 1000);
    EXPECT_EQ(l.win + l.draw, 0);
  }
}

TEST(Wdl, TextOnlyWithTheOption) {
  ensure_engine_initialized();
  Position pos = position_from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  set_option_value("UCI_ShowWDL", "false");
  EXPECT_EQ(wdl_text(Value(100), pos), "");
  set_option_value("UCI_ShowWDL", "true");
  WdlChances c = wdl_chances(Value(100), pos.game_phase());
  EXPECT_EQ(wdl_text(Value(100), pos),
            " wdl " + std::to_string(c.win) + " " + std::to_string(c.draw) + " " + std::to_string(c.loss));
  EXPECT_EQ(wdl_text(value_mate_in(3), pos), " wdl 1000 0 0");
  set_option_value("UCI_ShowWDL", "false");
}

}  // namespace
