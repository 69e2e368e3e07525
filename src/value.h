// Scores in internal units (a middle-game pawn is 198) and their
// conversions for the transposition table and for output.
#ifndef TARNWICK_VALUE_H
#define TARNWICK_VALUE_H

#include <string>

#include "enumops.h"

enum Value : int {
  VALUE_ZERO = 0,
  VALUE_DRAW = 0,
  VALUE_KNOWN_WIN = 15000,
  VALUE_MATE = 30000,
  VALUE_INFINITE = 30001,
  VALUE_NONE = 30002
};

ENABLE_ENUM_OPERATORS(Value)

// Bound kind of a stored score.
enum ValueType {
  VALUE_TYPE_NONE = 0,
  VALUE_TYPE_UPPER = 1,
  VALUE_TYPE_LOWER = 2,
  VALUE_TYPE_EXACT = 3,
  VALUE_TYPE_EVAL = 4,
  VALUE_TYPE_EV_UP = 5,
  VALUE_TYPE_EV_LO = 6
};

const Value PawnValueMidgame = Value(198);
const Value PawnValueEndgame = Value(258);
const Value KnightValueMidgame = Value(817);
const Value KnightValueEndgame = Value(846);
const Value BishopValueMidgame = Value(836);
const Value BishopValueEndgame = Value(857);
const Value RookValueMidgame = Value(1270);
const Value RookValueEndgame = Value(1278);
const Value QueenValueMidgame = Value(2521);
const Value QueenValueEndgame = Value(2558);

const Value TempoValueMidgame = Value(48);
const Value TempoValueEndgame = Value(22);

constexpr Value value_mate_in(int ply) { return Value(int(VALUE_MATE) - ply); }
constexpr Value value_mated_in(int ply) { return Value(ply - int(VALUE_MATE)); }

// Mate scores are stored relative to the stored position, not the root.
Value value_to_tt(Value v, int ply);
Value value_from_tt(Value v, int ply);

int value_to_centipawns(Value v);
Value value_from_centipawns(int cp);

// The "score" field of an info line: "cp N" or "mate N".
std::string value_to_string(Value v);

#endif
