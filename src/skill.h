// Playing strength on a scale: the "Skill Level" option, 0 (weakest) to
// 20 (full strength). Level 20 is the engine as it is; below it the search
// driver searches shallower, scores several root lines exactly (as MultiPV
// does) and then plays the line a weaker player would pick: the best line's
// score against the others', each seen through a random tolerance that grows
// as the level falls, so the lower the level, the more often and the further
// it strays from the best move. The level never gets more time than level 20
// on the same clock, and it only ever chooses among legal searched moves.
//
// What is stored: one row of settings per level (a constant table) and the
// game's random seed. The seed is drawn from the clock at "ucinewgame" (or
// at the first search of a process that never got one); the "Skill Seed"
// option, when not 0, replaces it, so the same seed, position and search
// give the same choice. Used by the main thread only (the search driver
// before and after a search), so there is no lock.
#ifndef TARNWICK_SKILL_H
#define TARNWICK_SKILL_H

#include <cstdint>

#include "search.h"
#include "value.h"

// The levels: FullStrength is the engine untouched.
const int SkillLevelMin = 0;
const int FullStrength = 20;

// The most root lines a level scores before it chooses.
const int MaxSkillLines = 8;

// What a level below full strength does.
struct SkillSettings {
  int maxDepth;      // the deepest iteration ("info depth") it searches
  int lines;         // root lines scored exactly, the candidates of its choice
  int tolerance;     // width of the random tolerance, in centipawns
  int timePerMille;  // its share of the time budget level 20 would get
};

// The settings of a level (0..19; a level outside that range reads as the
// nearest one).
SkillSettings skill_settings(int level);

// The level of the "Skill Level" option, bounded into 0..20.
int skill_level_option();

// Draws a new random seed for the game ("ucinewgame").
void skill_new_game();

// The random seed of the choice in the position with key positionKey: the
// "Skill Seed" option when it is not 0, else the game's seed, mixed with
// the key, so games differ and a fixed seed repeats them.
uint64_t skill_search_seed(uint64_t positionKey);

// The index of the line the level plays among n scored lines, best first
// (scores[0] is the best); seed makes the random part.
int skill_pick(int level, const Value scores[], int n, uint64_t seed);

// The time budget of a level on a clock that gives level 20 full: never more
// than full in either limit.
TimeBudget skill_time_budget(const TimeBudget& full, int level);

#endif
