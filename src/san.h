// Standard algebraic notation of moves, and the formatted lines of the
// search log.
#ifndef TARNWICK_SAN_H
#define TARNWICK_SAN_H

#include <cstdint>
#include <string>

#include "move.h"
#include "value.h"

class Position;

enum Ambiguity { AMBIGUITY_NONE = 0, AMBIGUITY_FILE = 1, AMBIGUITY_RANK = 2, AMBIGUITY_BOTH = 3 };

// SAN of m ("Nbd7", "exd8=Q+", "O-O#"); m must be legal in pos, or
// MOVE_NONE ("(none)") or MOVE_NULL ("(null)").
std::string move_to_san(const Position& pos, Move m);
// The legal move of pos that the SAN text names; MOVE_NONE when the text
// names no legal move or more than one.
Move move_from_san(const Position& pos, const std::string& movestr);
// How the origin of m must be shown to tell it from the other moves of the
// same piece kind to the same square.
Ambiguity move_ambiguity(const Position& pos, Move m);
// SAN of a line of moves ending with MOVE_NONE (MOVE_NULL allowed), each
// followed by a space; with breakLines, continuation lines are indented to
// startColumn so no line runs past column 80.
std::string line_to_san(const Position& pos, Move line[], int startColumn, bool breakLines);
// One search-log line: depth, bound, score in pawns or moves to mate, time,
// nodes, and the principal variation in SAN.
std::string pretty_pv(const Position& pos, int time, int depth, uint64_t nodes, Value score, ValueType type,
                      Move pv[]);

#endif
