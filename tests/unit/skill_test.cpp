// Playing at a level: the table of levels, the choice among scored lines,
// the random seed, and the time budget a search at each level gets.
#include "skill.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>

#include "engine_setup.h"
#include "position.h"
#include "search.h"
#include "tt.h"
#include "ucioption.h"

namespace {

// A score in centipawns on the scale of "info score cp".
Value cp(int centipawns) { return Value(centipawns * int(PawnValueMidgame) / 100); }

// Going down the levels, each searches no deeper, scores no fewer lines
// (within the table's room), tolerates no less and gets no more time.
TEST(SkillLevel, LevelsWeakenStepByStep) {
  for (int level = SkillLevelMin + 1; level < FullStrength; level++) {
    SCOPED_TRACE(level);
    SkillSettings lower = skill_settings(level - 1), s = skill_settings(level);
    EXPECT_LE(lower.maxDepth, s.maxDepth);
    EXPECT_GE(lower.lines, s.lines);
    EXPECT_GE(lower.tolerance, s.tolerance);
    EXPECT_LE(lower.timePerMille, s.timePerMille);
    EXPECT_GE(s.maxDepth, 2);
    EXPECT_GE(s.lines, 2);
    EXPECT_LE(s.lines, MaxSkillLines);
    EXPECT_LE(s.timePerMille, 1000);
    EXPECT_GT(s.timePerMille, 0);
  }
}

// Level 20 always plays the best line; below it a line worse than the best
// by more than the tolerance is never chosen, however the dice fall.
TEST(SkillLevel, ChoiceStaysWithinTheTolerance) {
  for (uint64_t seed = 1; seed <= 2000; seed++) {
    Value equal[4] = {cp(10), cp(10), cp(10), cp(10)};
    ASSERT_EQ(skill_pick(FullStrength, equal, 4, seed), 0);
    for (int level = SkillLevelMin; level < FullStrength; level++) {
      int tol = skill_settings(level).tolerance;
      Value scores[4] = {cp(50), cp(50 - tol - 2), cp(-300 - tol), -VALUE_INFINITE};
      ASSERT_EQ(skill_pick(level, scores, 4, seed), 0) << level << " " << seed;
      // A mate found is never given away.
      Value mate[3] = {VALUE_MATE - 5, cp(900), cp(800)};
      ASSERT_EQ(skill_pick(level, mate, 3, seed), 0) << level << " " << seed;
    }
  }
}

// Over many positions (seeds) with a spread of lines, a lower level strays
// from the best line more often and loses more by it on average; the
// weakest levels stray often, the strongest rarely.
TEST(SkillLevel, LowerLevelsErrMoreOftenAndByMore) {
  const Value scores[MaxSkillLines] = {cp(40), cp(30), cp(15), cp(0), cp(-20), cp(-50), cp(-90), cp(-150)};
  const int trials = 4000;
  double previousRate = 2, previousLoss = 1e9;
  for (int level = SkillLevelMin; level < FullStrength; level++) {
    SCOPED_TRACE(level);
    int strays = 0;
    double loss = 0;
    for (int t = 0; t < trials; t++) {
      int i = skill_pick(level, scores, MaxSkillLines, uint64_t(t) * 7919 + 17);
      ASSERT_GE(i, 0);
      ASSERT_LT(i, skill_settings(level).lines);
      if (i != 0) strays++;
      loss += double(scores[0] - scores[i]);
    }
    double rate = double(strays) / trials;
    EXPECT_LE(rate, previousRate + 0.02);  // sampling noise between neighbours
    EXPECT_LE(loss / trials, previousLoss + 1);
    previousRate = rate;
    previousLoss = loss / trials;
    if (level == SkillLevelMin) {
      EXPECT_GT(rate, 0.5);
    }
    if (level == FullStrength - 1) {
      EXPECT_LT(rate, 0.2);
    }
  }
}

// "Skill Seed": a fixed seed gives the same seed for the same position in
// every game; without one every game draws its own, and the position still
// counts, so two positions of a game get different dice.
TEST(SkillLevel, FixedSeedRepeatsAndGamesDiffer) {
  ensure_engine_initialized();
  const uint64_t key1 = 0x1234567887654321ULL, key2 = 0x0F0F0F0FF0F0F0F0ULL;

  set_option_value("Skill Seed", "4242");
  uint64_t fixed = skill_search_seed(key1);
  skill_new_game();
  EXPECT_EQ(skill_search_seed(key1), fixed);
  EXPECT_NE(skill_search_seed(key2), fixed);

  set_option_value("Skill Seed", "0");
  skill_new_game();
  uint64_t game1 = skill_search_seed(key1);
  EXPECT_EQ(skill_search_seed(key1), game1);  // within a game
  EXPECT_NE(skill_search_seed(key2), game1);
  skill_new_game();
  EXPECT_NE(skill_search_seed(key1), game1);
  EXPECT_NE(skill_search_seed(key1), fixed);
}

// The budget of every level on a clock is within level 20's, in both limits;
// checked on the function and on the budget a real search at that level
// took.
TEST(SkillLevel, NoLevelGetsMoreTimeThanFullStrength) {
  struct Clock {
    int time, inc, movesToGo;
  };
  const Clock clocks[] = {{10000, 100, 0}, {60000, 1000, 0}, {300000, 0, 0}, {2000, 0, 1},
                          {5000, 50, 40},  {180, 100, 0},    {50, 0, 0},     {900000, 10000, 5}};
  for (const Clock& c : clocks) {
    for (bool ponder : {false, true}) {
      TimeBudget full = allocate_time(c.time, c.inc, c.movesToGo, ponder);
      for (int level = SkillLevelMin; level <= FullStrength; level++) {
        TimeBudget b = skill_time_budget(full, level);
        EXPECT_LE(b.maxSearchTime, full.maxSearchTime) << c.time << " " << level;
        EXPECT_LE(b.absoluteMaxSearchTime, full.absoluteMaxSearchTime) << c.time << " " << level;
        EXPECT_GE(b.maxSearchTime, 0);
        if (level == FullStrength) {
          EXPECT_EQ(b.maxSearchTime, full.maxSearchTime);
          EXPECT_EQ(b.absoluteMaxSearchTime, full.absoluteMaxSearchTime);
        }
      }
    }
  }
}

class SkillSearchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensure_engine_initialized(); }
  void SetUp() override {
    // The search polls standard input: give it an empty pipe.
    ASSERT_EQ(pipe(input), 0);
    savedInput = dup(0);
    ASSERT_GE(savedInput, 0);
    ASSERT_EQ(dup2(input[0], 0), 0);
    set_option_value("Hash", "4");
    set_option_value("Threads", "1");
    set_option_value("OwnBook", "false");
    set_option_value("Ponder", "false");
  }
  void TearDown() override {
    set_option_value("Skill Level", "20");
    set_option_value("Skill Seed", "0");
    dup2(savedInput, 0);
    close(savedInput);
    close(input[0]);
    close(input[1]);
  }
  // Runs one search of fen at a level with a clock of time + inc for the
  // side to move (stopped at depth 2, so it is quick); returns its output.
  std::string search(const std::string& fen, int level, int time, int inc, int movesToGo = 0) {
    set_option_value("Skill Level", std::to_string(level));
    Position pos = position_from_fen(fen);
    int times[2] = {time, time}, incs[2] = {inc, inc};
    Move searchMoves[1] = {MOVE_NONE};
    testing::internal::CaptureStdout();
    think(pos, false, false, pos.side_to_move(), times, incs, movesToGo, 2, 0, 0, searchMoves);
    return testing::internal::GetCapturedStdout();
  }
  int input[2] = {-1, -1};
  int savedInput = -1;
};

TEST_F(SkillSearchTest, EveryLevelsBudgetIsWithinFullStrengthsOnTheSameClock) {
  const std::string fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  const int clocks[][3] = {{10000, 100, 0}, {60000, 0, 0}, {3000, 0, 1}, {120000, 2000, 20}};
  for (const auto& c : clocks) {
    search(fen, FullStrength, c[0], c[1], c[2]);
    TimeBudget full = last_time_budget();
    ASSERT_GT(full.maxSearchTime, 0);
    for (int level = SkillLevelMin; level < FullStrength; level++) {
      SCOPED_TRACE(std::to_string(c[0]) + " ms, level " + std::to_string(level));
      std::string out = search(fen, level, c[0], c[1], c[2]);
      TimeBudget b = last_time_budget();
      EXPECT_LE(b.maxSearchTime, full.maxSearchTime);
      EXPECT_LE(b.absoluteMaxSearchTime, full.absoluteMaxSearchTime);
      EXPECT_NE(out.find("info string Skill Level " + std::to_string(level) + " "), std::string::npos);
    }
    std::string out = search(fen, FullStrength, c[0], c[1], c[2]);
    EXPECT_EQ(out.find("info string"), std::string::npos);
  }
}

}  // namespace
