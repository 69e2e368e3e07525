// The chances of a win, a draw and a loss for a score, as the "wdl" field
// of the info lines ("UCI_ShowWDL"). A fixed model fitted to the results of
// the engine's own games (tarnwick-tune --wdl): no state.
#ifndef TARNWICK_WDL_H
#define TARNWICK_WDL_H

#include <string>

#include "position.h"
#include "value.h"

// Per mille, summing to 1000.
struct WdlChances {
  int win, draw, loss;
};

// The chances of the side whose score v is, at game phase phase (0 endgame
// .. 128 middle game): a mate score is a sure win or loss.
WdlChances wdl_chances(Value v, int phase);

// " wdl W D L" for the side to move of pos with score v when "UCI_ShowWDL"
// is on, "" when it is off.
std::string wdl_text(Value v, const Position& pos);

#endif
