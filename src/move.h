// Moves as one integer: destination (bits 0-5), origin (6-11), promotion
// piece type (12-14), en-passant flag (15), castling flag (16). Castling is
// encoded as the king moving onto its own rook's square, in standard chess
// and Chess960 alike.
#ifndef TARNWICK_MOVE_H
#define TARNWICK_MOVE_H

#include <iosfwd>
#include <string>

#include "piece.h"
#include "square.h"

class Position;

enum Move : int { MOVE_NONE = 0, MOVE_NULL = 65 };

// One element of a move list: the move and its ordering score.
struct MoveStack {
  Move move;
  int score;
};

// Whether castling moves print as king-takes-rook (set from "UCI_Chess960").
// Command-loop state: changed only while no search runs (docs/ownership.md).
extern bool Chess960;

constexpr Square move_to(Move m) { return Square(int(m) & 0x3F); }
constexpr Square move_from(Move m) { return Square((int(m) >> 6) & 0x3F); }
constexpr PieceType move_promotion_piece(Move m) { return PieceType((int(m) >> 12) & 7); }
constexpr bool move_is_promotion(Move m) { return (int(m) & 0x7000) != 0; }
constexpr bool move_is_ep(Move m) { return (int(m) & 0x8000) != 0; }
constexpr bool move_is_castle(Move m) { return (int(m) & 0x10000) != 0; }
constexpr bool move_is_short_castle(Move m) { return move_is_castle(m) && move_to(m) > move_from(m); }
constexpr bool move_is_long_castle(Move m) { return move_is_castle(m) && move_to(m) < move_from(m); }

constexpr Move make_move(Square from, Square to) { return Move(int(to) | (int(from) << 6)); }
constexpr Move make_promotion_move(Square from, Square to, PieceType pt) {
  return Move(int(make_move(from, to)) | (int(pt) << 12));
}
constexpr Move make_ep_move(Square from, Square to) { return Move(int(make_move(from, to)) | 0x8000); }
constexpr Move make_castle_move(Square from, Square to) { return Move(int(make_move(from, to)) | 0x10000); }

constexpr bool move_is_ok(Move) { return true; }

// UCI coordinate text: "e2e4", "e7e8q", "e1g1" (or "e1h1" in Chess960).
std::string move_to_string(Move m);
// Reads coordinate text against pos; MOVE_NONE when it cannot be a move of
// the side to move. The result is not checked for legality.
Move move_from_string(const Position& pos, const std::string& text);

std::ostream& operator<<(std::ostream& os, Move m);

#endif
