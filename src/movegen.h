// Move generators. Each writes the moves of the side to move into a
// caller-supplied array (only the move field) and returns the element after
// the last one written. Captures, quiet moves and quiet checks are
// pseudo-legal; castling moves and evasions are legal. The order in which
// moves are written is fixed. The move picker's sort does not keep it among
// equal scores (it is not stable), but it is deterministic: the same list
// always comes out in the same order, with every standard library
// (movesort.h).
#ifndef TARNWICK_MOVEGEN_H
#define TARNWICK_MOVEGEN_H

#include "bitboard.h"
#include "move.h"
#include "position.h"

// Upper bound on the moves of one position; list arrays hold at least this.
const int MaxMovesPerPosition = 256;

// Captures, en-passant captures and queen promotions.
MoveStack* generate_captures(const Position& pos, MoveStack* mlist);
// Quiet moves, under-promotions and castling; not in check.
MoveStack* generate_noncaptures(const Position& pos, MoveStack* mlist);
// Quiet checking moves; dc = discovered_check_candidates(side to move); not in check.
MoveStack* generate_non_capture_checks(const Position& pos, MoveStack* mlist, Bitboard dc);
// All legal moves when in check; pinned = pinned_pieces(side to move).
MoveStack* generate_evasions(const Position& pos, MoveStack* mlist, Bitboard pinned);
// All moves: evasions in check, else captures then quiet moves, legal unless pseudoLegal.
MoveStack* generate_moves(const Position& pos, MoveStack* mlist, bool pseudoLegal = false);

// Full legality check of a move of unknown origin.
bool move_is_legal(const Position& pos, Move m);
// Fast check; not in check; pinned = pinned_pieces(side to move).
bool move_is_legal(const Position& pos, Move m, Bitboard pinned);

#endif
