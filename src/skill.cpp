#include "skill.h"

#include <algorithm>
#include <chrono>

#include "ucioption.h"

namespace {

// One row per level below full strength. Depth is what makes a level play
// like a weaker player (it sees less); the tolerance makes it err now and
// then among the moves it saw, by up to about that much; the time share
// keeps every level inside level 20's budget.
const SkillSettings LevelTable[FullStrength] = {
    // depth, lines, tolerance (cp), time (per mille)
    {2, 8, 400, 500},  // 0
    {3, 8, 270, 525},  // 1
    {3, 7, 192, 550},  // 2
    {4, 7, 137, 575},  // 3
    {5, 6, 98, 600},   // 4
    {6, 5, 70, 625},   // 5
    {6, 5, 60, 650},   // 6
    {7, 5, 50, 675},   // 7
    {7, 5, 42, 700},   // 8
    {8, 5, 36, 725},   // 9
    {8, 4, 30, 750},   // 10
    {9, 4, 26, 775},   // 11
    {9, 4, 22, 800},   // 12
    {10, 4, 19, 825},  // 13
    {10, 4, 17, 850},  // 14
    {11, 3, 15, 875},  // 15
    {12, 3, 12, 900},  // 16
    {13, 3, 10, 925},  // 17
    {14, 3, 7, 950},   // 18
    {15, 3, 5, 975},   // 19
};

// The game's seed, drawn once per game.
uint64_t GameSeed = 0;
bool GameSeedDrawn = false;

// One step of the SplitMix64 generator: a well-mixed 64-bit number from a
// state that advances by a fixed odd constant.
uint64_t next_random(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// A tolerance in centipawns as a score difference (the scale of "info score cp").
int64_t tolerance_value(int centipawns) { return int64_t(centipawns) * int(PawnValueMidgame) / 100; }

}  // namespace

SkillSettings skill_settings(int level) {
  return LevelTable[std::max(SkillLevelMin, std::min(level, FullStrength - 1))];
}

int skill_level_option() { return get_option_value_int_in_range("Skill Level"); }

void skill_new_game() {
  // The clock in its finest unit and an address (which differs from run to
  // run): two engines started at once still get different seeds.
  static uint64_t games = 0;
  uint64_t state = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  state ^= uint64_t(reinterpret_cast<uintptr_t>(&games)) << 16;
  state += ++games;
  GameSeed = next_random(state);
  GameSeedDrawn = true;
}

uint64_t skill_search_seed(uint64_t positionKey) {
  int fixed = get_option_value_int_in_range("Skill Seed");
  if (fixed == 0 && !GameSeedDrawn) skill_new_game();
  uint64_t state = (fixed != 0 ? uint64_t(fixed) : GameSeed) ^ positionKey;
  return next_random(state);
}

int skill_pick(int level, const Value scores[], int n, uint64_t seed) {
  if (level >= FullStrength) return 0;
  SkillSettings s = skill_settings(level);
  uint64_t width = uint64_t(tolerance_value(s.tolerance)) + 1;
  uint64_t state = seed;
  int pick = -1;
  int64_t pickSeen = 0;
  for (int i = 0; i < std::min(n, s.lines); i++) {
    if (scores[i] == -VALUE_INFINITE) continue;  // not scored
    // Each line looks better than it is by a random part of the tolerance:
    // a line that much worse than the best is sometimes taken for it.
    int64_t seen = int64_t(scores[i]) + int64_t(next_random(state) % width);
    if (pick < 0 || seen > pickSeen) {
      pick = i;
      pickSeen = seen;
    }
  }
  return std::max(pick, 0);
}

TimeBudget skill_time_budget(const TimeBudget& full, int level) {
  if (level >= FullStrength) return full;
  int64_t share = skill_settings(level).timePerMille;
  return TimeBudget{int(full.maxSearchTime * share / 1000), int(full.absoluteMaxSearchTime * share / 1000)};
}
