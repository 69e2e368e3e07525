#include "move.h"

#include <ostream>

#include "position.h"

bool Chess960 = false;

std::string move_to_string(Move m) {
  if (m == MOVE_NONE) return "(none)";
  if (m == MOVE_NULL) return "0000";

  Square from = move_from(m), to = move_to(m);

  // Standard chess writes castling as the king's move to its castling
  // square (the g- or c-file of its rank), from wherever the king stands.
  if (!Chess960 && move_is_castle(m))
    return square_to_string(from) +
           square_to_string(make_square(to > from ? FILE_G : FILE_C, square_rank(from)));

  std::string s = square_to_string(from) + square_to_string(to);
  if (move_is_promotion(m)) s += piece_type_to_char(move_promotion_piece(m), false);
  return s;
}

std::ostream& operator<<(std::ostream& os, Move m) { return os << move_to_string(m); }

namespace {

// The square of two coordinate characters, or SQ_NONE if they name none.
Square square_from_chars(char f, char r) {
  if (f < 'a' || f > 'h' || r < '1' || r > '8') return SQ_NONE;
  return make_square(file_from_char(f), rank_from_char(r));
}

}  // namespace

Move move_from_string(const Position& pos, const std::string& text) {
  if (text.size() < 4) return MOVE_NONE;

  // Text from outside is never trusted to name squares on the board.
  Square from = square_from_chars(text[0], text[1]);
  Square to = square_from_chars(text[2], text[3]);
  if (from == SQ_NONE || to == SQ_NONE) return MOVE_NONE;

  Color us = pos.side_to_move();
  Piece piece = pos.piece_on(from);

  if (type_of_piece(piece) == PAWN && text.size() > 4) {
    switch (text[4]) {
      case 'n':
      case 'N':
        return make_promotion_move(from, to, KNIGHT);
      case 'b':
      case 'B':
        return make_promotion_move(from, to, BISHOP);
      case 'r':
      case 'R':
        return make_promotion_move(from, to, ROOK);
      case 'q':
      case 'Q':
        return make_promotion_move(from, to, QUEEN);
      default:
        break;
    }
  }

  if (piece != piece_of_color_and_type(us, KING)) {
    if (piece == piece_of_color_and_type(us, PAWN) && to == pos.ep_square()) return make_ep_move(from, to);
    return make_move(from, to);
  }

  // The king takes its own rook: castling in Chess960 notation.
  Piece rook = piece_of_color_and_type(us, ROOK);
  if (pos.piece_on(to) == rook) return make_castle_move(from, to);

  if (square_distance(from, to) <= 1) return make_move(from, to);

  // A king step of two or more squares: castling with the first rook met
  // walking along the first rank in that direction.
  Rank firstRank = us == WHITE ? RANK_1 : RANK_8;
  int step = to > from ? 1 : -1;
  for (int s = int(from) + step; s >= 0 && s < 64 && square_rank(Square(s)) == firstRank; s += step)
    if (pos.piece_on(Square(s)) == rook) return make_castle_move(from, Square(s));

  return MOVE_NONE;
}
