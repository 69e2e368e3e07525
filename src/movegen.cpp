// Move generators. Pawn moves of one kind come from one shift of the whole
// pawn set; every other piece costs one attack lookup. The order in which
// moves are written is part of the interface (the move picker keeps it among
// equal scores), so each generator lists its groups in a fixed sequence and
// every group in ascending order of destination unless noted.

#include "movegen.h"

#include <cassert>

namespace {

enum MoveType { CAPTURE, NON_CAPTURE, CHECK, EVASION };
enum CastlingSide { KING_SIDE, QUEEN_SIDE };

// Per-colour constants of the pawn generators. "ToH" captures increase the
// file (+9 for White, -7 for Black), "ToA" captures decrease it.
template <Color Us>
struct PawnTraits;

template <>
struct PawnTraits<WHITE> {
  static constexpr SquareDelta Push = DELTA_N;
  static constexpr SquareDelta ToH = DELTA_NE;
  static constexpr SquareDelta ToA = DELTA_NW;
  static constexpr Bitboard Rank3 = Rank3BB;
  static constexpr Bitboard Rank7 = Rank7BB;
  static constexpr Bitboard Rank8 = Rank8BB;
};

template <>
struct PawnTraits<BLACK> {
  static constexpr SquareDelta Push = DELTA_S;
  static constexpr SquareDelta ToH = DELTA_SE;
  static constexpr SquareDelta ToA = DELTA_SW;
  static constexpr Bitboard Rank3 = Rank6BB;
  static constexpr Bitboard Rank7 = Rank2BB;
  static constexpr Bitboard Rank8 = Rank1BB;
};

// Moves a set of pawns one step by Delta: a left shift for White, a right
// shift for Black. Callers mask the set first so that nothing wraps.
template <Color Us, SquareDelta Delta>
inline Bitboard move_pawns(Bitboard p) {
  return Us == WHITE ? p << int(Delta) : p >> -int(Delta);
}

inline Bitboard sq_bb(Square s) { return SetMaskBB[s]; }

// Writes a plain move onto every square of b, from the square Delta behind it.
template <SquareDelta Delta>
inline MoveStack* serialize_pawn_moves(Bitboard b, MoveStack* mlist) {
  for_each_square(b, [&](Square to) { (mlist++)->move = make_move(to - Delta, to); });
  return mlist;
}

// Promotions onto every square of b: the queen, the three under-promotions
// (rook, bishop, knight), or all four in that order.
template <SquareDelta Delta, bool Queen, bool Under>
inline MoveStack* serialize_promotions(Bitboard b, MoveStack* mlist) {
  while (b) {
    Square to = pop_1st_bit(&b);
    Square from = to - Delta;
    if (Queen) (mlist++)->move = make_promotion_move(from, to, QUEEN);
    if (Under) {
      (mlist++)->move = make_promotion_move(from, to, ROOK);
      (mlist++)->move = make_promotion_move(from, to, BISHOP);
      (mlist++)->move = make_promotion_move(from, to, KNIGHT);
    }
  }
  return mlist;
}

// The squares of one rank from a to b, both included.
inline Bitboard squares_from_to(Square a, Square b) {
  Square lo = a < b ? a : b, hi = a < b ? b : a;
  return (SetMaskBB[hi] << 1) - SetMaskBB[lo];
}

inline MoveStack* serialize_moves(Square from, Bitboard b, MoveStack* mlist) {
  const Move origin = make_move(from, SQ_A1);
  for_each_square(b, [&](Square to) { (mlist++)->move = Move(int(origin) | int(to)); });
  return mlist;
}

// The en-passant capture from..to leaves the own king safe: no slider
// reaches it once both pawns have left their squares.
inline bool ep_capture_is_safe(const Position& pos, Color us, Square from, Square to, Square ksq) {
  Color them = opposite_color(us);
  Square capsq = make_square(square_file(to), square_rank(from));
  Bitboard b = (pos.occupied_squares() ^ sq_bb(from) ^ sq_bb(capsq)) | sq_bb(to);
  return !(rook_attacks_bb(ksq, b) & pos.pieces(ROOK, QUEEN, them)) &&
         !(bishop_attacks_bb(ksq, b) & pos.pieces(BISHOP, QUEEN, them));
}

// Captures, queen promotions and en passant (CAPTURE); under-promotions and
// pushes (NON_CAPTURE); quiet checking pushes and discovered-check
// under-promotions (CHECK).
template <Color Us, MoveType Type>
MoveStack* generate_pawn_moves(const Position& pos, MoveStack* mlist, Bitboard dc = EmptyBoardBB,
                               Square ksq = SQ_NONE) {
  typedef PawnTraits<Us> T;
  const Color Them = opposite_color(Us);
  const Bitboard pawns = pos.pieces(PAWN, Us);
  const Bitboard enemies = pos.pieces_of_color(Them);
  const Bitboard empty = pos.empty_squares();
  const Bitboard pawns7 = pawns & T::Rank7;
  Bitboard b;

  if (Type == CAPTURE) {
    b = move_pawns<Us, T::ToH>(pawns & ~FileHBB) & enemies;
    if (pawns7) {
      mlist = serialize_promotions<T::ToH, true, false>(b & T::Rank8, mlist);
      b &= ~T::Rank8;
    }
    mlist = serialize_pawn_moves<T::ToH>(b, mlist);

    b = move_pawns<Us, T::ToA>(pawns & ~FileABB) & enemies;
    if (pawns7) {
      mlist = serialize_promotions<T::ToA, true, false>(b & T::Rank8, mlist);
      b &= ~T::Rank8;
    }
    mlist = serialize_pawn_moves<T::ToA>(b, mlist);

    if (pawns7)
      mlist = serialize_promotions<T::Push, true, false>(move_pawns<Us, T::Push>(pawns7) & empty, mlist);

    Square ep = pos.ep_square();
    if (ep != SQ_NONE) {
      assert(relative_rank(Us, ep) == RANK_6);
      // A square set by FEN may have no capturer; it then yields nothing.
      b = pos.attacks_from<PAWN>(ep, Them) & pawns;
      while (b) (mlist++)->move = make_ep_move(pop_1st_bit(&b), ep);
    }
    return mlist;
  }

  // Under-promotions: all of them for NON_CAPTURE, for CHECK only those of
  // discovered-check candidates.
  Bitboard promoters = Type == CHECK ? pawns7 & dc : pawns7;
  if (promoters) {
    b = move_pawns<Us, T::ToH>(promoters & ~FileHBB) & enemies;
    mlist = serialize_promotions<T::ToH, false, true>(b, mlist);
    b = move_pawns<Us, T::ToA>(promoters & ~FileABB) & enemies;
    mlist = serialize_promotions<T::ToA, false, true>(b, mlist);
    b = move_pawns<Us, T::Push>(promoters) & empty;
    mlist = serialize_promotions<T::Push, false, true>(b, mlist);
  }

  Bitboard single = move_pawns<Us, T::Push>(pawns & ~T::Rank7) & empty;
  Bitboard dbl = move_pawns<Us, T::Push>(single & T::Rank3) & empty;

  if (Type == CHECK) {
    // A push checks when it lands where a pawn attacks the king, or when a
    // candidate leaves a line that does not run along its own file.
    Bitboard checkSqs = pos.attacks_from<PAWN>(ksq, Them);
    Bitboard movers = pawns & dc & ~file_bb(ksq);
    Bitboard dcSingle = move_pawns<Us, T::Push>(movers & ~T::Rank7) & empty;
    Bitboard dcDouble = move_pawns<Us, T::Push>(dcSingle & T::Rank3) & empty;
    single = (single & checkSqs) | dcSingle;
    dbl = (dbl & checkSqs) | dcDouble;
  }

  mlist = serialize_pawn_moves<T::Push>(single, mlist);
  mlist = serialize_pawn_moves<SquareDelta(2 * int(T::Push))>(dbl, mlist);
  return mlist;
}

// Every move of each piece of type Pt (list order) onto target.
template <PieceType Pt>
inline MoveStack* generate_piece_moves(const Position& pos, MoveStack* mlist, Color us, Bitboard target) {
  const Square* pl = pos.piece_list_begin(us, Pt);
  for (int i = pos.piece_count(us, Pt); i > 0; --i, ++pl) {
    Square from = *pl;
    mlist = serialize_moves(from, pos.attacks_from<Pt>(from) & target, mlist);
  }
  return mlist;
}

template <PieceType Pt>
inline Bitboard pseudo_attacks(Square s) {
  return Pt == BISHOP ? BishopPseudoAttacks[s] : Pt == ROOK ? RookPseudoAttacks[s] : QueenPseudoAttacks[s];
}

// Quiet checks of the pieces of type Pt, by ascending square: discovered-
// check candidates move anywhere, the others only onto checkSqs.
template <PieceType Pt>
MoveStack* generate_piece_checks(const Position& pos, MoveStack* mlist, Color us, Bitboard dc, Bitboard empty,
                                 Bitboard checkSqs) {
  Bitboard ours = pos.pieces(Pt, us);
  Bitboard b = ours & dc;
  while (b) {
    Square from = pop_1st_bit(&b);
    mlist = serialize_moves(from, pos.attacks_from<Pt>(from) & empty, mlist);
  }
  if (!checkSqs) return mlist;
  b = ours & ~dc;
  while (b) {
    Square from = pop_1st_bit(&b);
    if (Pt != KNIGHT && !(pseudo_attacks<Pt>(from) & checkSqs)) continue;
    mlist = serialize_moves(from, pos.attacks_from<Pt>(from) & checkSqs, mlist);
  }
  return mlist;
}

// The castling move of one side, written only if it is legal.
template <CastlingSide Side>
MoveStack* generate_castle_moves(const Position& pos, MoveStack* mlist, Color us) {
  if (Side == KING_SIDE ? !pos.can_castle_kingside(us) : !pos.can_castle_queenside(us)) return mlist;

  const Color them = opposite_color(us);
  const Square ksq = pos.king_square(us);
  const Square rsq = Side == KING_SIDE ? pos.initial_kr_square(us) : pos.initial_qr_square(us);
  const Square kto = relative_square(us, Side == KING_SIDE ? SQ_G1 : SQ_C1);
  const Square rto = relative_square(us, Side == KING_SIDE ? SQ_F1 : SQ_D1);

  assert(pos.piece_on(ksq) == piece_of_color_and_type(us, KING));
  assert(pos.piece_on(rsq) == piece_of_color_and_type(us, ROOK));

  // Every square between king and rook lies on one of the two paths: a
  // piece there is the usual, cheap refusal.
  if (BetweenBB[ksq][rsq] & pos.occupied_squares()) return mlist;

  const Bitboard others = pos.occupied_squares() & ~(sq_bb(ksq) | sq_bb(rsq));
  const Bitboard kingPath = squares_from_to(ksq, kto), rookPath = squares_from_to(rsq, rto);
  if (others & (kingPath | rookPath)) return mlist;

  const Bitboard enemies = pos.pieces_of_color(them);
  for (Bitboard b = kingPath; b;)
    if (pos.attackers_to(pop_1st_bit(&b)) & enemies) return mlist;

  // With the rook on the b-file, the square it leaves may open the first
  // rank from the corner onto the king's destination.
  if (Side == QUEEN_SIDE && square_file(rsq) == FILE_B) {
    Piece corner = pos.piece_on(relative_square(us, SQ_A1));
    if (corner == piece_of_color_and_type(them, ROOK) || corner == piece_of_color_and_type(them, QUEEN))
      return mlist;
  }

  (mlist++)->move = make_castle_move(ksq, rsq);
  return mlist;
}

// Whether castling on this side might check the king on ksq: the rook's
// destination looks at it along a rank or file (own king lifted).
template <CastlingSide Side>
inline bool castling_is_check(const Position& pos, Color us, Square ksq) {
  const Square rto = relative_square(us, Side == KING_SIDE ? SQ_F1 : SQ_D1);
  const File rfile = Side == KING_SIDE ? FILE_F : FILE_D;
  if (square_rank(ksq) != relative_rank(us, SQ_A1) && square_file(ksq) != rfile) return false;
  Bitboard occ = pos.occupied_squares() & ~sq_bb(pos.king_square(us));
  return (rook_attacks_bb(rto, occ) & sq_bb(ksq)) != 0;
}

template <Color Us>
MoveStack* do_generate_captures(const Position& pos, MoveStack* mlist) {
  const Bitboard target = pos.pieces_of_color(opposite_color(Us));
  mlist = generate_piece_moves<QUEEN>(pos, mlist, Us, target);
  mlist = generate_piece_moves<ROOK>(pos, mlist, Us, target);
  mlist = generate_piece_moves<BISHOP>(pos, mlist, Us, target);
  mlist = generate_piece_moves<KNIGHT>(pos, mlist, Us, target);
  mlist = generate_pawn_moves<Us, CAPTURE>(pos, mlist);
  return serialize_moves(pos.king_square(Us), pos.attacks_from<KING>(pos.king_square(Us)) & target, mlist);
}

template <Color Us>
MoveStack* do_generate_noncaptures(const Position& pos, MoveStack* mlist) {
  const Bitboard target = pos.empty_squares();
  mlist = generate_pawn_moves<Us, NON_CAPTURE>(pos, mlist);
  mlist = generate_piece_moves<KNIGHT>(pos, mlist, Us, target);
  mlist = generate_piece_moves<BISHOP>(pos, mlist, Us, target);
  mlist = generate_piece_moves<ROOK>(pos, mlist, Us, target);
  mlist = generate_piece_moves<QUEEN>(pos, mlist, Us, target);
  mlist = serialize_moves(pos.king_square(Us), pos.attacks_from<KING>(pos.king_square(Us)) & target, mlist);
  mlist = generate_castle_moves<KING_SIDE>(pos, mlist, Us);
  return generate_castle_moves<QUEEN_SIDE>(pos, mlist, Us);
}

template <Color Us>
MoveStack* do_generate_non_capture_checks(const Position& pos, MoveStack* mlist, Bitboard dc) {
  const Color Them = opposite_color(Us);
  const Square ksq = pos.king_square(Them);
  const Bitboard empty = pos.empty_squares();
  const Bitboard occ = pos.occupied_squares();

  assert(pos.piece_on(ksq) == piece_of_color_and_type(Them, KING));
  assert(!(dc & pos.pieces(QUEEN, Us)));

  mlist = generate_pawn_moves<Us, CHECK>(pos, mlist, dc, ksq);

  Bitboard bishopSqs = bishop_attacks_bb(ksq, occ) & empty;
  Bitboard rookSqs = rook_attacks_bb(ksq, occ) & empty;
  mlist = generate_piece_checks<KNIGHT>(pos, mlist, Us, dc, empty, StepAttackBB[WN][ksq] & empty);
  mlist = generate_piece_checks<BISHOP>(pos, mlist, Us, dc, empty, bishopSqs);
  mlist = generate_piece_checks<ROOK>(pos, mlist, Us, dc, empty, rookSqs);
  mlist = generate_piece_checks<QUEEN>(pos, mlist, Us, EmptyBoardBB, empty, bishopSqs | rookSqs);

  const Square from = pos.king_square(Us);
  if (dc & sq_bb(from))
    mlist = serialize_moves(from, pos.attacks_from<KING>(from) & empty & ~QueenPseudoAttacks[ksq], mlist);

  if (pos.can_castle_queenside(Us) && castling_is_check<QUEEN_SIDE>(pos, Us, ksq))
    mlist = generate_castle_moves<QUEEN_SIDE>(pos, mlist, Us);
  if (pos.can_castle_kingside(Us) && castling_is_check<KING_SIDE>(pos, Us, ksq))
    mlist = generate_castle_moves<KING_SIDE>(pos, mlist, Us);
  return mlist;
}

// Blocks of the check by the pieces of type Pt (list order, pinned skipped).
template <PieceType Pt>
inline MoveStack* generate_blocks(const Position& pos, MoveStack* mlist, Color us, Bitboard pinned,
                                  Bitboard blockSquares) {
  const Square* pl = pos.piece_list_begin(us, Pt);
  for (int i = pos.piece_count(us, Pt); i > 0; --i, ++pl) {
    Square from = *pl;
    if (pinned & sq_bb(from)) continue;
    mlist = serialize_moves(from, pos.attacks_from<Pt>(from) & blockSquares, mlist);
  }
  return mlist;
}

template <Color Us>
MoveStack* do_generate_evasions(const Position& pos, MoveStack* mlist, Bitboard pinned) {
  typedef PawnTraits<Us> T;
  const Color Them = opposite_color(Us);
  const Square ksq = pos.king_square(Us);
  const Bitboard checkers = pos.checkers();
  const Bitboard occ = pos.occupied_squares();
  const Bitboard ours = pos.pieces_of_color(Us);

  assert(pos.piece_on(ksq) == piece_of_color_and_type(Us, KING));
  assert(checkers && !(checkers & ours));

  // Squares the checking sliders attack through the king: stepping back
  // along the line is no escape.
  const Bitboard noKing = occ ^ sq_bb(ksq);
  Bitboard sliderAttacks = EmptyBoardBB;
  Bitboard b = checkers & pos.pieces(BISHOP, QUEEN);
  while (b) sliderAttacks |= bishop_attacks_bb(pop_1st_bit(&b), noKing);
  b = checkers & pos.pieces(ROOK, QUEEN);
  while (b) sliderAttacks |= rook_attacks_bb(pop_1st_bit(&b), noKing);

  b = pos.attacks_from<KING>(ksq) & ~ours & ~sliderAttacks;
  const Bitboard enemies = pos.pieces_of_color(Them);
  while (b) {
    Square to = pop_1st_bit(&b);
    if (!(pos.attackers_to(to) & enemies)) (mlist++)->move = make_move(ksq, to);
  }

  if (checkers & (checkers - 1)) return mlist;

  const Square checksq = first_1(checkers);
  const Bitboard unpinned = ~pinned;

  // Captures of the checker: pawns first (four promotions on the last
  // rank), then the pieces by ascending square.
  b = pos.attacks_from<PAWN>(checksq, Them) & pos.pieces(PAWN, Us) & unpinned;
  while (b) {
    Square from = pop_1st_bit(&b);
    if (T::Rank8 & sq_bb(checksq)) {
      (mlist++)->move = make_promotion_move(from, checksq, QUEEN);
      (mlist++)->move = make_promotion_move(from, checksq, ROOK);
      (mlist++)->move = make_promotion_move(from, checksq, BISHOP);
      (mlist++)->move = make_promotion_move(from, checksq, KNIGHT);
    } else
      (mlist++)->move = make_move(from, checksq);
  }

  b = ((StepAttackBB[WN][checksq] & pos.pieces(KNIGHT, Us)) |
       (bishop_attacks_bb(checksq, occ) & pos.pieces(BISHOP, QUEEN, Us)) |
       (rook_attacks_bb(checksq, occ) & pos.pieces(ROOK, QUEEN, Us))) &
      unpinned;
  while (b) (mlist++)->move = make_move(pop_1st_bit(&b), checksq);

  // Blocks of a sliding check.
  const Bitboard blockSquares = BetweenBB[checksq][ksq];
  if (sliderAttacks && blockSquares) {
    assert(!(blockSquares & occ));
    Bitboard single = move_pawns<Us, T::Push>(pos.pieces(PAWN, Us) & unpinned) & ~occ;
    Bitboard dbl = move_pawns<Us, T::Push>(single & T::Rank3) & ~occ & blockSquares;
    single &= blockSquares;
    mlist = serialize_promotions<T::Push, true, true>(single & T::Rank8, mlist);
    mlist = serialize_pawn_moves<T::Push>(single & ~T::Rank8, mlist);
    mlist = serialize_pawn_moves<SquareDelta(2 * int(T::Push))>(dbl, mlist);

    mlist = generate_blocks<KNIGHT>(pos, mlist, Us, pinned, blockSquares);
    mlist = generate_blocks<BISHOP>(pos, mlist, Us, pinned, blockSquares);
    mlist = generate_blocks<ROOK>(pos, mlist, Us, pinned, blockSquares);
    mlist = generate_blocks<QUEEN>(pos, mlist, Us, pinned, blockSquares);
  }

  // En passant removes a checking pawn only if it is the pawn that just
  // made the double step; a position set up by FEN can hold a pawn check
  // by another pawn, or a slider behind the captured pawn, so the capture
  // is also tested for uncovering the king.
  const Square ep = pos.ep_square();
  if (ep != SQ_NONE && (pos.pieces(PAWN, Them) & checkers) && checksq == ep - T::Push) {
    b = pos.attacks_from<PAWN>(ep, Them) & pos.pieces(PAWN, Us) & unpinned;
    while (b) {
      Square from = pop_1st_bit(&b);
      if (ep_capture_is_safe(pos, Us, from, ep, ksq)) (mlist++)->move = make_ep_move(from, ep);
    }
  }
  return mlist;
}

}  // namespace

MoveStack* generate_captures(const Position& pos, MoveStack* mlist) {
  assert(pos.is_ok());
  return pos.side_to_move() == WHITE ? do_generate_captures<WHITE>(pos, mlist)
                                     : do_generate_captures<BLACK>(pos, mlist);
}

MoveStack* generate_noncaptures(const Position& pos, MoveStack* mlist) {
  assert(pos.is_ok());
  assert(!pos.is_check());
  return pos.side_to_move() == WHITE ? do_generate_noncaptures<WHITE>(pos, mlist)
                                     : do_generate_noncaptures<BLACK>(pos, mlist);
}

MoveStack* generate_non_capture_checks(const Position& pos, MoveStack* mlist, Bitboard dc) {
  assert(pos.is_ok());
  assert(!pos.is_check());
  return pos.side_to_move() == WHITE ? do_generate_non_capture_checks<WHITE>(pos, mlist, dc)
                                     : do_generate_non_capture_checks<BLACK>(pos, mlist, dc);
}

MoveStack* generate_evasions(const Position& pos, MoveStack* mlist, Bitboard pinned) {
  assert(pos.is_ok());
  assert(pos.is_check());
  return pos.side_to_move() == WHITE ? do_generate_evasions<WHITE>(pos, mlist, pinned)
                                     : do_generate_evasions<BLACK>(pos, mlist, pinned);
}

MoveStack* generate_moves(const Position& pos, MoveStack* mlist, bool pseudoLegal) {
  assert(pos.is_ok());
  const Color us = pos.side_to_move();
  const Bitboard pinned = pos.pinned_pieces(us);

  MoveStack* last;
  if (us == WHITE) {
    if (pos.is_check()) return do_generate_evasions<WHITE>(pos, mlist, pinned);
    last = do_generate_noncaptures<WHITE>(pos, do_generate_captures<WHITE>(pos, mlist));
  } else {
    if (pos.is_check()) return do_generate_evasions<BLACK>(pos, mlist, pinned);
    last = do_generate_noncaptures<BLACK>(pos, do_generate_captures<BLACK>(pos, mlist));
  }
  if (pseudoLegal) return last;

  // Only king steps, en passant and moves of pinned pieces can be illegal
  // here; the others skip the test. A dropped move is replaced by the last
  // one, which is then tested in its place.
  // (Castling starts from the king's square too; the test passes it at once.)
  const Bitboard riskyOrigins = pinned | sq_bb(pos.king_square(us));
  for (MoveStack* cur = mlist; cur != last;) {
    Move m = cur->move;
    bool risky = (riskyOrigins & sq_bb(move_from(m))) || move_is_ep(m);
    if (risky && !pos.pl_move_is_legal(m, pinned))
      cur->move = (--last)->move;
    else
      ++cur;
  }
  return last;
}

bool move_is_legal(const Position& pos, Move m) {
  MoveStack mlist[MaxMovesPerPosition];
  MoveStack* last;
  if (pos.is_check())
    last = generate_evasions(pos, mlist, pos.pinned_pieces(pos.side_to_move()));
  else
    last = generate_noncaptures(pos, generate_captures(pos, mlist));

  for (MoveStack* cur = mlist; cur != last; ++cur)
    if (cur->move == m) return pos.pl_move_is_legal(m);
  return false;
}

bool move_is_legal(const Position& pos, Move m, Bitboard pinned) {
  assert(pos.is_ok());
  assert(!pos.is_check());
  assert(!Position::DeepChecks || pinned == pos.pinned_pieces(pos.side_to_move()));

  if (move_is_castle(m) || move_is_ep(m)) return move_is_legal(pos, m);

  const Color us = pos.side_to_move();
  const Square from = move_from(m), to = move_to(m);
  const Piece pc = pos.piece_on(from);

  if (pc == EMPTY || color_of_piece(pc) != us) return false;
  if (pos.square_is_occupied(to) && pos.color_of_piece_on(to) == us) return false;

  if (type_of_piece(pc) == PAWN) {
    if (us == WHITE ? to <= from : to >= from) return false;

    // The promotion field must name a knight..queen exactly when the pawn
    // reaches the last rank.
    bool lastRank = relative_rank(us, to) == RANK_8;
    PieceType promotion = move_promotion_piece(m);
    if (lastRank ? (promotion < KNIGHT || promotion > QUEEN) : promotion != NO_PIECE_TYPE) return false;

    const Square push = from + pawn_push(us);
    switch (int(to) - int(from)) {
      case 7:
      case -7:
      case 9:
      case -9:
        // Only a real diagonal step onto an enemy piece (no wrap across
        // the board edge).
        if (!(pos.attacks_from<PAWN>(from, us) & sq_bb(to)) || pos.square_is_empty(to)) return false;
        break;
      case 8:
      case -8:
        if (pos.square_is_occupied(to)) return false;
        break;
      case 16:
      case -16:
        if (relative_rank(us, to) != RANK_4 || pos.square_is_occupied(to) || pos.square_is_occupied(push))
          return false;
        break;
      default:
        return false;
    }
    return pos.pl_move_is_legal(m, pinned);
  }

  if (move_is_promotion(m)) return false;
  if (!(pos.attacks_from(pc, from) & sq_bb(to))) return false;
  return pos.pl_move_is_legal(m, pinned);
}
