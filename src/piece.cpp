/*
 * Holds the per-piece tables, indexed by coloured piece code, and converts between piece types and
 * letters through one shared string.
 */
#include "piece.h"

#include <cstring>

const int SlidingArray[18] = {0, 0, 0, 1, 2, 3, 0, 0, 0, 0, 0, 1, 2, 3, 0, 0, 0, 0};

// Kings count zero here, and the 17 entries reach only as far as EMPTY, so OUTSIDE must not be
// used as an index.
const Value PieceValueMidgame[17] = {
    VALUE_ZERO,         PawnValueMidgame,   KnightValueMidgame, BishopValueMidgame, RookValueMidgame,
    QueenValueMidgame,  VALUE_ZERO,         VALUE_ZERO,         VALUE_ZERO,         PawnValueMidgame,
    KnightValueMidgame, BishopValueMidgame, RookValueMidgame,   QueenValueMidgame,  VALUE_ZERO,
    VALUE_ZERO,         VALUE_ZERO};

const Value PieceValueEndgame[17] = {
    VALUE_ZERO,         PawnValueEndgame,   KnightValueEndgame, BishopValueEndgame, RookValueEndgame,
    QueenValueEndgame,  VALUE_ZERO,         VALUE_ZERO,         VALUE_ZERO,         PawnValueEndgame,
    KnightValueEndgame, BishopValueEndgame, RookValueEndgame,   QueenValueEndgame,  VALUE_ZERO,
    VALUE_ZERO,         VALUE_ZERO};

namespace {
// Two runs of seven, blank first, so the index modulo 7 is the type in either case: 'N' sits at 9
// and gives 2, KNIGHT.
const char PieceChars[] = " pnbrqk PNBRQK";
}

char piece_type_to_char(PieceType pt, bool upcase) { return PieceChars[int(pt) + 7 * int(upcase)]; }

PieceType piece_type_from_char(char c) {
  const char* p = c ? std::strchr(PieceChars, c) : nullptr;
  return p ? PieceType((p - PieceChars) % 7) : NO_PIECE_TYPE;
}
