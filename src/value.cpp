#include "value.h"

namespace {
const int MateThresholdTT = 29900;    // scores at least this far out are mates for the table
const int MateThresholdText = 29800;  // scores at least this far out print as "mate"
}  // namespace

Value value_to_tt(Value v, int ply) {
  if (v >= MateThresholdTT) return Value(int(v) + ply);
  if (v <= -MateThresholdTT) return Value(int(v) - ply);
  return v;
}

Value value_from_tt(Value v, int ply) {
  if (v >= MateThresholdTT) return Value(int(v) - ply);
  if (v <= -MateThresholdTT) return Value(int(v) + ply);
  return v;
}

int value_to_centipawns(Value v) { return int(v) * 100 / int(PawnValueMidgame); }

Value value_from_centipawns(int cp) { return Value(cp * 256 / 100); }

std::string value_to_string(Value v) {
  int x = int(v);
  if (x < MateThresholdText && x > -MateThresholdText) return "cp " + std::to_string(value_to_centipawns(v));
  int moves = x > 0 ? (int(VALUE_INFINITE) - x) / 2 : -(x + int(VALUE_MATE)) / 2;
  return "mate " + std::to_string(moves);
}
