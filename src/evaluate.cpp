#include "evaluate.h"

#include <cstring>

#include "position.h"

namespace {

const int GrainSize = 8;

// The incremental values interpolated by the phase, rounded down to the
// grain, from the side to move's point of view.
Value interpolate(const Position& pos) {
  int phase = pos.game_phase();
  int r = (phase * int(pos.mg_value()) + (128 - phase) * int(pos.eg_value())) / 128;
  r &= ~(GrainSize - 1);
  return Value(pos.side_to_move() == WHITE ? r : -r);
}

}  // namespace

Value evaluate(const Position& pos, EvalInfo& ei, int threadID) {
  std::memset(&ei, 0, sizeof(ei));
  ei.mateThreat[WHITE] = ei.mateThreat[BLACK] = MOVE_NONE;
  ei.mgValue = pos.mg_value();
  ei.egValue = pos.eg_value();
  return interpolate(pos);
}

Value quick_evaluate(const Position& pos) { return interpolate(pos); }

void init_eval(int) {}
void quit_eval() {}
void read_weights(Color) {}
