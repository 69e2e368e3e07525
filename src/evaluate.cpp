#include "evaluate.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <new>
#include <string>

#include "evaltrace.h"
#include "evalweights.h"
#include "material.h"
#include "pawns.h"
#include "position.h"
#include "ucioption.h"

namespace {

// --- Tables of the threads and the weights ------------------------------------

MaterialInfoTable* MaterialTable[THREAD_MAX];
PawnInfoTable* PawnTable[THREAD_MAX];

// Weights (256 = 100 %), check bonuses in attack units and the king-danger
// table by attack units: all 0 until read_weights first runs.
int WeightMobilityMidgame, WeightMobilityEndgame;
int WeightPawnStructureMidgame, WeightPawnStructureEndgame;
int WeightPassedPawnsMidgame, WeightPassedPawnsEndgame;
int WeightSpace;
int WeightKingSafety[2];  // by the colour of the king whose danger is weighted
int QueenContactCheckBonus, QueenCheckBonus, RookCheckBonus, BishopCheckBonus, KnightCheckBonus;
int DiscoveredCheckBonus, MateThreatBonus;
int SafetyTable[SafetyTableSize];

// What read_weights last set, as one record for diagnostics.
EvalWeights WeightsView;

const int Sign[2] = {1, -1};
const int GrainSize = 8;

// Weights a weight option of 100 reproduces ("Space" in evalweights.h).
const int WeightMobilityMidgameInternal = 248;
const int WeightMobilityEndgameInternal = 271;
const int WeightPawnStructureMidgameInternal = 233;
const int WeightPawnStructureEndgameInternal = 201;
const int WeightPassedPawnsMidgameInternal = 252;
const int WeightPassedPawnsEndgameInternal = 259;

// --- Piece activity -------------------------------------------------------------

// Attack weights of the pieces reaching the enemy king's zone.
const int KnightAttackWeight = 2;
const int BishopAttackWeight = 2;
const int RookAttackWeight = 3;
const int QueenAttackWeight = 5;
const int AttackWeight[8] = {
    0, 0, KnightAttackWeight, BishopAttackWeight, RookAttackWeight, QueenAttackWeight, 0, 0};

const Value TrappedBishopA1H1Penalty = Value(100);

// Largest mobility count that has its own entry, by piece type (the
// bonuses by count, the outpost, seventh-rank, open-file and trapped-piece
// values are in evalweights.h).
const int MaxMobility[8] = {0, 0, 8, 15, 15, 31, 0, 0};

// --- King safety ----------------------------------------------------------------

// Initial king danger by king square seen from the king's side.
// clang-format off
const int InitKingDanger[64] = {
     2,  0,  2,  5,  5,  2,  0,  2,
     2,  2,  4,  8,  8,  4,  2,  2,
     7, 10, 12, 12, 12, 12, 10,  7,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15};
// clang-format on

// The attacker needs more non-pawn material than this for a king danger.
const Value KingDangerMaterialLimit = Value(3790);
// Pieces in the king's zone give half their count times weight in attack
// units, at most 25 (from a product of 50 on).
const int MaxAttackerProduct = 49;
const int MaxAttackerUnits = 25;
// The danger is the table entry times the king's weight: a weight of 256
// (100 %) gives the entry itself in the middle game and a third of it in
// the endgame, so "King Safety Max Value" bounds it.
const int MidgameDangerDivisor = 256;
const int EndgameDangerDivisor = 768;

// The score returned for a side to move with a queen contact mate: eight
// queens' worth minus the ordinary score.
const int MateThreatValue = 8 * int(QueenValueMidgame);

// --- Passed pawns and space -----------------------------------------------------

// The passed-pawn, unstoppable-pawn and space values are in evalweights.h.
const Bitboard SpaceMask[2] = {(FileCBB | FileDBB | FileEBB | FileFBB) & (Rank2BB | Rank3BB | Rank4BB),
                               (FileCBB | FileDBB | FileEBB | FileFBB) & (Rank5BB | Rank6BB | Rank7BB)};

// --- Helpers --------------------------------------------------------------------

inline Bitboard shift_up(Bitboard b) { return b << 8; }
inline Bitboard shift_down(Bitboard b) { return b >> 8; }

// King distance from a to the square (f, r); r may lie one rank off the board.
inline int distance_to(Square a, int f, int r) {
  int df = std::abs(int(square_file(a)) - f), dr = std::abs(int(square_rank(a)) - r);
  return df > dr ? df : dr;
}

inline Value clamp_value(int64_t v) {
  const int64_t limit = EvalValueLimit;
  return Value(int(v > limit ? limit : v < -limit ? -limit : v));
}

// weight(o, internal) of an option read inside its range.
int weight_option(const std::string& name, int internal) {
  return ((get_option_value_int_in_range(name) * 256) / 100 * internal) / 256;
}

// --- Piece activity -------------------------------------------------------------

template <Color Us, PieceType Pt>
void evaluate_pieces(const Position& pos, EvalInfo& ei) {
  const Color Them = opposite_color(Us);
  const int sign = Sign[Us];
  const bool usToMove = pos.side_to_move() == Us;
  const Bitboard occupied = pos.occupied_squares();
  const Bitboard ourPieces = pos.pieces_of_color(Us), theirPieces = pos.pieces_of_color(Them);

  const int n = pos.piece_count(Us, Pt);
  for (int i = 0; i < n; i++) {
    Square s = pos.piece_list(Us, Pt, i);
    Bitboard b;
    if (Pt == KNIGHT)
      b = pos.attacks_from<KNIGHT>(s);
    else if (Pt == BISHOP)
      b = bishop_attacks_bb(s, occupied & ~pos.pieces(QUEEN, Us));
    else if (Pt == ROOK)
      b = rook_attacks_bb(s, occupied & ~pos.pieces(ROOK, QUEEN, Us));
    else
      b = queen_attacks_bb(s, occupied);

    ei.attackedBy[Us][Pt] |= b;

    if (b & ei.kingZone[Us]) {
      ei.kingAttackersCount[Us]++;
      ei.kingAttackersWeight[Us] += AttackWeight[Pt];
      Bitboard bb = b & ei.attackedBy[Them][KING];
      if (bb) ei.kingAdjacentZoneAttacksCount[Us] += count_1s_max_15(bb);
    }

    // Mobility: squares not taken by our pieces nor covered by their pawns;
    // for the side to move also not by their lesser pieces.
    Bitboard mob = b & ~ei.attackedBy[Them][PAWN] & ~ourPieces;
    if (usToMove) {
      if (Pt == ROOK) mob &= ~(ei.attackedBy[Them][KNIGHT] | ei.attackedBy[Them][BISHOP]);
      if (Pt == QUEEN)
        mob &= ~(ei.attackedBy[Them][KNIGHT] | ei.attackedBy[Them][BISHOP] | ei.attackedBy[Them][ROOK]);
    }
    int count = Pt == QUEEN ? count_1s(mob) : count_1s_max_15(mob);
    if (usToMove)
      count += 4 * (Pt == QUEEN ? count_1s(mob & theirPieces) : count_1s_max_15(mob & theirPieces));
    if (count > MaxMobility[Pt]) count = MaxMobility[Pt];
    ei.mgMobility += sign * MidgameMobilityBonus[Pt][count];
    ei.egMobility += sign * EndgameMobilityBonus[Pt][count];
    trace_weight(&MidgameMobilityBonus[Pt][count], sign);
    trace_weight(&EndgameMobilityBonus[Pt][count], sign);

    // Outposts: out of reach of enemy pawns, best when defended by a pawn and
    // no enemy minor piece can challenge it.
    if ((Pt == KNIGHT || Pt == BISHOP) && !(pos.pieces(PAWN, Them) & outpost_mask(Us, s))) {
      const int* weight = Pt == KNIGHT ? &KnightOutpostBonus[relative_square(Us, s)]
                                       : &BishopOutpostBonus[relative_square(Us, s)];
      int bonus = *weight;
      double times = 1;
      if ((bonus || EvalTracing) && (pos.attacks_from<PAWN>(s, Them) & pos.pieces(PAWN, Us))) {
        if (pos.piece_count(Them, KNIGHT) || (pos.pieces(BISHOP, Them) & SquaresByColorBB[square_color(s)])) {
          bonus += bonus / 2;
          times = 1.5;
        } else {
          bonus = 2 * bonus + bonus / 2;
          times = 2.5;
        }
      }
      ei.mgValue += sign * bonus;
      ei.egValue += sign * bonus;
      trace_weight(weight, sign * times);
    }

    if (Pt == BISHOP) {
      // A bishop that took a pawn on the seventh-rank corner and cannot
      // get out.
      Square rs = relative_square(Us, s);
      if (rs == SQ_A7 || rs == SQ_H7) {
        Square p = relative_square(Us, rs == SQ_A7 ? SQ_B6 : SQ_G6);
        Square r = relative_square(Us, rs == SQ_A7 ? SQ_B8 : SQ_G8);
        if (pos.piece_on(p) == piece_of_color_and_type(Them, PAWN) && pos.see(s, p) < 0 &&
            pos.see(s, r) < 0) {
          ei.mgValue -= sign * TrappedBishopA7H7Penalty;
          ei.egValue -= sign * TrappedBishopA7H7Penalty;
          trace_weight(&TrappedBishopA7H7Penalty, -sign);
        }
      }
      // A Chess960 bishop in the corner behind its own pawn.
      if (Chess960 && (rs == SQ_A1 || rs == SQ_H1)) {
        Square p = relative_square(Us, rs == SQ_A1 ? SQ_B2 : SQ_G2);
        if (pos.piece_on(p) == piece_of_color_and_type(Us, PAWN)) {
          int penalty;
          if (pos.square_is_occupied(relative_square(Us, rs == SQ_A1 ? SQ_B3 : SQ_G3)))
            penalty = 2 * TrappedBishopA1H1Penalty;
          else if (pos.piece_on(relative_square(Us, rs == SQ_A1 ? SQ_C3 : SQ_F3)) ==
                   piece_of_color_and_type(Us, PAWN))
            penalty = TrappedBishopA1H1Penalty;
          else
            penalty = TrappedBishopA1H1Penalty / 2;
          ei.mgValue -= sign * penalty;
          ei.egValue -= sign * penalty;
        }
      }
    }

    if (Pt == ROOK || Pt == QUEEN) {
      if (relative_rank(Us, s) == RANK_7 && relative_rank(Us, pos.king_square(Them)) == RANK_8) {
        ei.mgValue += sign * (Pt == ROOK ? MidgameRookOn7thBonus : MidgameQueenOn7thBonus);
        ei.egValue += sign * (Pt == ROOK ? EndgameRookOn7thBonus : EndgameQueenOn7thBonus);
        trace_weight(Pt == ROOK ? &MidgameRookOn7thBonus : &MidgameQueenOn7thBonus, sign);
        trace_weight(Pt == ROOK ? &EndgameRookOn7thBonus : &EndgameQueenOn7thBonus, sign);
      }
    }

    if (Pt == ROOK) {
      File f = square_file(s);
      if (ei.pi->file_is_half_open(Us, f)) {
        const bool open = ei.pi->file_is_half_open(Them, f);
        const int bonus = open ? RookOpenFileBonus : RookHalfOpenFileBonus;
        ei.mgValue += sign * bonus;
        ei.egValue += sign * bonus;
        trace_weight(open ? &RookOpenFileBonus : &RookHalfOpenFileBonus, sign);
      } else if (count <= 6) {
        // A rook shut in by its own king and pawns.
        Square ksq = pos.king_square(Us);
        File kf = square_file(ksq);
        bool trapped = kf >= FILE_E ? f > kf && !ei.pi->has_open_file_to_right(Us, kf)
                                    : f < kf && !ei.pi->has_open_file_to_left(Us, kf);
        if (trapped && (relative_rank(Us, ksq) == RANK_1 || square_rank(ksq) == square_rank(s))) {
          int penalty = TrappedRookPenalty - 16 * count;
          if (pos.can_castle(Us)) penalty /= 2;
          ei.mgValue -= sign * penalty;
          trace_weight(&TrappedRookPenalty, pos.can_castle(Us) ? -0.5 * sign : -sign);
        }
      }
    }
  }
}

// The piece pass of one colour.
template <Color Us>
void evaluate_pieces_of_color(const Position& pos, EvalInfo& ei) {
  evaluate_pieces<Us, KNIGHT>(pos, ei);
  evaluate_pieces<Us, BISHOP>(pos, ei);
  evaluate_pieces<Us, ROOK>(pos, ei);
  evaluate_pieces<Us, QUEEN>(pos, ei);
  ei.attackedBy[Us][0] = ei.attackedBy[Us][PAWN] | ei.attackedBy[Us][KNIGHT] | ei.attackedBy[Us][BISHOP] |
                         ei.attackedBy[Us][ROOK] | ei.attackedBy[Us][QUEEN] | ei.attackedBy[Us][KING];
}

// --- King safety ----------------------------------------------------------------

// The shelter of K's king, 0 beyond its fourth rank; added to the score.
template <Color K>
int evaluate_shelter(const Position& pos, EvalInfo& ei) {
  Square ksq = pos.king_square(K);
  int shelter = relative_rank(K, ksq) <= RANK_4 ? ei.pi->get_king_shelter(pos, K, ksq) : 0;
  ei.mgValue += Sign[K] * shelter;
  return shelter;
}

// The danger to K's king, when the attacker has enough force for it.
template <Color K>
void evaluate_king_danger(const Position& pos, EvalInfo& ei, int shelter) {
  const Color A = opposite_color(K);
  const Square ksq = pos.king_square(K);
  const bool attackerToMove = pos.side_to_move() == A;

  if (!pos.piece_count(A, QUEEN) || ei.kingAttackersCount[A] < 2 ||
      pos.non_pawn_material(A) <= KingDangerMaterialLimit || !ei.kingAdjacentZoneAttacksCount[A])
    return;

  const Bitboard occupied = pos.occupied_squares();
  const Bitboard kz = ei.attackedBy[K][KING];
  const Bitboard attackerMinorsAndRooks =
      ei.attackedBy[A][PAWN] | ei.attackedBy[A][KNIGHT] | ei.attackedBy[A][BISHOP] | ei.attackedBy[A][ROOK];
  const Bitboard undefended = kz & ei.attackedBy[A][0] &
                              ~(ei.attackedBy[K][PAWN] | ei.attackedBy[K][KNIGHT] | ei.attackedBy[K][BISHOP] |
                                ei.attackedBy[K][ROOK] | ei.attackedBy[K][QUEEN]);

  int product = ei.kingAttackersCount[A] * ei.kingAttackersWeight[A];
  int units = (product > MaxAttackerProduct ? MaxAttackerUnits : product / 2) +
              3 * (ei.kingAdjacentZoneAttacksCount[A] + count_1s_max_15(undefended)) +
              InitKingDanger[relative_square(K, ksq)] - (shelter >> 5);

  // Queen contact checks: squares next to the king that the queen reaches,
  // that only the king defends and that another attacker covers.
  Bitboard qc = undefended & ei.attackedBy[A][QUEEN] & ~pos.pieces_of_color(A) & attackerMinorsAndRooks;
  if (qc) {
    units += count_1s_max_15(qc) * QueenContactCheckBonus * (attackerToMove ? 2 : 1);

    // Is one of them mate? The king must have no flight square left.
    if (!pos.is_check()) {
      Bitboard escapes = kz & ~pos.pieces_of_color(K) & ~attackerMinorsAndRooks;
      Bitboard occ = occupied & ClearMaskBB[ksq];
      Bitboard pinned = EmptyBoardBB;
      bool pinnedKnown = false;
      for_each_square(qc, [&](Square s) {
        if (escapes & ~queen_attacks_bb(s, occ)) return;
        for (int i = 0; i < pos.piece_count(A, QUEEN); i++) {
          Square from = pos.piece_list(A, QUEEN, i);
          if (!bit_is_set(queen_attacks_bb(from, occupied), s)) continue;
          if (!pinnedKnown) {
            pinned = pos.pinned_pieces(A);
            pinnedKnown = true;
          }
          if (bit_is_set(pinned, from)) continue;
          Bitboard occ2 = occ & ClearMaskBB[from];
          if ((rook_attacks_bb(s, occ2) & pos.pieces(ROOK, QUEEN, K)) ||
              (bishop_attacks_bb(s, occ2) & pos.pieces(BISHOP, QUEEN, K)))
            continue;
          ei.mateThreat[A] = make_move(from, s);
        }
      });
    }
  }

  // Safe checks by the other pieces.
  const Bitboard safe = ~pos.pieces_of_color(A) & ~ei.attackedBy[K][0];
  if (QueenCheckBonus > 0 || RookCheckBonus > 0) {
    Bitboard r = rook_attacks_bb(ksq, occupied) & safe;
    units += QueenCheckBonus * count_1s_max_15(r & ei.attackedBy[A][QUEEN]) +
             RookCheckBonus * count_1s_max_15(r & ei.attackedBy[A][ROOK]);
  }
  if (QueenCheckBonus > 0 || BishopCheckBonus > 0) {
    Bitboard d = bishop_attacks_bb(ksq, occupied) & safe;
    units += QueenCheckBonus * count_1s_max_15(d & ei.attackedBy[A][QUEEN]) +
             BishopCheckBonus * count_1s_max_15(d & ei.attackedBy[A][BISHOP]);
  }
  if (KnightCheckBonus > 0) {
    Bitboard n = pos.attacks_from<KNIGHT>(ksq) & safe & ei.attackedBy[A][KNIGHT];
    units += KnightCheckBonus * count_1s_max_15(n);
  }
  if (DiscoveredCheckBonus != 0)
    units += count_1s_max_15(pos.discovered_check_candidates(A) & ~pos.pieces(PAWN)) * DiscoveredCheckBonus *
             (attackerToMove ? 2 : 1);

  if (ei.mateThreat[A] != MOVE_NONE) units += MateThreatBonus;

  units = units < 0 ? 0 : units >= SafetyTableSize ? SafetyTableSize - 1 : units;
  const int S = SafetyTable[units];

  ei.mgKingDanger[K] = Value(WeightKingSafety[K] * S / MidgameDangerDivisor);
  ei.egKingDanger[K] = Value(WeightKingSafety[K] * S / EndgameDangerDivisor);

  if (pos.side_to_move() == K) ei.futilityMargin += ei.mgKingDanger[K];
}

// --- Passed pawns and space -----------------------------------------------------

template <Color Us>
void evaluate_passed_pawns_of_color(const Position& pos, EvalInfo& ei, int movesToGo[], bool unstoppable[]) {
  const Color Them = opposite_color(Us);
  const int sign = Sign[Us];
  const int push = Us == WHITE ? 1 : -1;
  const Square ourKing = pos.king_square(Us), theirKing = pos.king_square(Them);
  const Bitboard ourPawns = pos.pieces(PAWN, Us);

  for_each_square(ei.pi->passed_pawns() & ourPawns, [&](Square s) {
    const int r = int(relative_rank(Us, s));
    const File f = square_file(s);
    const Bitboard path = squares_in_front_of(Us, s);

    int tr = (r - 1) * (r - 2);
    if (tr < 0) tr = 0;

    // What the rook-pawn rule below does to the endgame bonus, for the trace.
    double egTimes = sign;
    if (EvalTracing && (f == FILE_A || f == FILE_H)) {
      if (pos.non_pawn_material(Them) <= KnightValueMidgame)
        egTimes *= 1.25;
      else if (pos.pieces(ROOK, QUEEN, Them))
        egTimes *= 0.75;
    }

    int mb = PassedPawnMidgameBonus * tr;
    int eb = PassedPawnEndgameBase * ((r - 1) * (r - 1) + 1);
    trace_weight(&PassedPawnMidgameBonus, sign * tr);
    trace_weight(&PassedPawnEndgameBase, egTimes * ((r - 1) * (r - 1) + 1));

    if (tr > 0) {
      // The block squares one and two ranks ahead; the second may lie just
      // beyond the last rank, where only its distances count.
      const int blockRank = int(square_rank(s)) + push, block2Rank = blockRank + push;
      const Square block = make_square(f, Rank(blockRank));
      eb += tr * (PassedPawnTheirKingDistance * distance_to(theirKing, f, blockRank) -
                  PassedPawnOurKingDistance * distance_to(ourKing, f, blockRank) -
                  PassedPawnOurKingDistance2 * distance_to(ourKing, f, block2Rank));
      trace_weight(&PassedPawnTheirKingDistance, egTimes * tr * distance_to(theirKing, f, blockRank));
      trace_weight(&PassedPawnOurKingDistance, -egTimes * tr * distance_to(ourKing, f, blockRank));
      trace_weight(&PassedPawnOurKingDistance2, -egTimes * tr * distance_to(ourKing, f, block2Rank));

      if (pos.square_is_empty(block)) {
        Bitboard defended = path & ei.attackedBy[Us][0];
        Bitboard attacked;
        if (bit_is_set(ei.attackedBy[Them][ROOK] | ei.attackedBy[Them][QUEEN], s) &&
            (squares_behind(Us, s) & pos.pieces(ROOK, QUEEN, Them)))
          attacked = path;
        else
          attacked = path & ei.attackedBy[Them][0];
        Bitboard blocked = attacked | (path & pos.pieces_of_color(Them));

        if (!blocked) {
          const bool allDefended = defended == path;
          eb += tr * (allDefended ? PassedPawnFreeDefendedBonus : PassedPawnFreeBonus);
          trace_weight(allDefended ? &PassedPawnFreeDefendedBonus : &PassedPawnFreeBonus, egTimes * tr);
        } else {
          const bool undefended = (blocked & ~defended) != 0;
          eb += tr * (undefended ? PassedPawnBlockedUndefendedBonus : PassedPawnBlockedDefendedBonus);
          trace_weight(undefended ? &PassedPawnBlockedUndefendedBonus : &PassedPawnBlockedDefendedBonus,
                       egTimes * tr);
        }

        if (!(path & pos.pieces_of_color(Us))) {
          eb += PassedPawnClearPathBonus * tr;
          trace_weight(&PassedPawnClearPathBonus, egTimes * tr);
        }
      }
    }

    // Supported by a neighbour abreast or by a pawn behind.
    if (ourPawns & neighboring_files_bb(f) & rank_bb(s)) {
      eb += PassedPawnSupportedAbreastBonus * (r - 1);
      trace_weight(&PassedPawnSupportedAbreastBonus, egTimes * (r - 1));
    } else if (pos.attacks_from<PAWN>(s, Them) & ourPawns) {
      eb += PassedPawnSupportedBehindBonus * (r - 1);
      trace_weight(&PassedPawnSupportedBehindBonus, egTimes * (r - 1));
    }

    // The race against a lone king in a pawn ending.
    if (pos.non_pawn_material(Them) == VALUE_ZERO) {
      Square q = make_square(f, Us == WHITE ? RANK_8 : RANK_1);
      int d = square_distance(s, q) - square_distance(theirKing, q) + (pos.side_to_move() == Them ? 1 : 0);
      if (d < 0) {
        int n = count_1s_max_15(path & pos.occupied_squares());
        if (d + n < 0) {
          unstoppable[Us] = true;
          int moves = square_distance(s, q) + n;
          if (moves < movesToGo[Us]) movesToGo[Us] = moves;
        }
      }
    }

    // Rook pawns: strong against a knight, weak against a rook.
    if (f == FILE_A || f == FILE_H) {
      if (pos.non_pawn_material(Them) <= KnightValueMidgame)
        eb += eb / 4;
      else if (pos.pieces(ROOK, QUEEN, Them))
        eb -= eb / 4;
    }

    ei.mgValue += sign * mb * WeightPassedPawnsMidgame / 256;
    ei.egValue += sign * eb * WeightPassedPawnsEndgame / 256;
  });
}

void evaluate_passed_pawns(const Position& pos, EvalInfo& ei) {
  int movesToGo[2] = {100, 100};
  bool unstoppable[2] = {false, false};
  evaluate_passed_pawns_of_color<WHITE>(pos, ei, movesToGo, unstoppable);
  evaluate_passed_pawns_of_color<BLACK>(pos, ei, movesToGo, unstoppable);

  if (unstoppable[WHITE] && !unstoppable[BLACK]) {
    ei.egValue += UnstoppablePawnValue - RaceMoveValue * movesToGo[WHITE];
    trace_weight(&UnstoppablePawnValue, 1);
    trace_weight(&RaceMoveValue, -movesToGo[WHITE]);
  } else if (unstoppable[BLACK] && !unstoppable[WHITE]) {
    ei.egValue -= UnstoppablePawnValue - RaceMoveValue * movesToGo[BLACK];
    trace_weight(&UnstoppablePawnValue, -1);
    trace_weight(&RaceMoveValue, movesToGo[BLACK]);
  } else if (unstoppable[WHITE] && unstoppable[BLACK]) {
    // In plies, the side to move one ply ahead.
    int w = 2 * movesToGo[WHITE], b = 2 * movesToGo[BLACK];
    if (pos.side_to_move() == WHITE)
      w--;
    else
      b--;
    if (b - 2 > w) {
      ei.egValue += UnstoppablePawnValue - RaceMoveValue * (w / 2);
      trace_weight(&UnstoppablePawnValue, 1);
      trace_weight(&RaceMoveValue, -(w / 2));
    } else if (b < w - 2) {
      ei.egValue -= UnstoppablePawnValue - RaceMoveValue * (b / 2);
      trace_weight(&UnstoppablePawnValue, -1);
      trace_weight(&RaceMoveValue, b / 2);
    }
  }
}

template <Color Us>
void evaluate_space(const Position& pos, EvalInfo& ei, int spaceWeight) {
  const Color Them = opposite_color(Us);
  const Bitboard ourPawns = pos.pieces(PAWN, Us);

  Bitboard safe = SpaceMask[Us] & ~ourPawns & ~ei.attackedBy[Them][PAWN] &
                  ~(ei.attackedBy[Them][0] & ~ei.attackedBy[Us][0]);
  Bitboard behind = ourPawns;
  behind |= Us == WHITE ? behind >> 8 : behind << 8;
  behind |= Us == WHITE ? behind >> 16 : behind << 16;

  int count = count_1s_max_15(safe) + count_1s_max_15(safe & behind);
  ei.mgValue += Sign[Us] * (count * spaceWeight * WeightSpace / 256);
  // The option's share of the weight: WeightSpace is WeightSpaceInternal
  // times the option's percentage.
  trace_weight(&WeightSpaceInternal, Sign[Us] * double(count * spaceWeight) / 256 *
                                         (WeightSpaceInternal ? double(WeightSpace) / WeightSpaceInternal : 1));
}

// Every field zero, field by field: cheaper than a block fill of the record.
inline void clear_eval_info(EvalInfo& ei) {
  ei.mgValue = ei.egValue = VALUE_ZERO;
  ei.mi = nullptr;
  ei.pi = nullptr;
  for (Color c = WHITE; c <= BLACK; c++) {
    for (int pt = 0; pt < 8; pt++) ei.attackedBy[c][pt] = EmptyBoardBB;
    ei.kingZone[c] = EmptyBoardBB;
    ei.kingAttackersCount[c] = ei.kingAttackersWeight[c] = ei.kingAdjacentZoneAttacksCount[c] = 0;
    ei.mgKingDanger[c] = ei.egKingDanger[c] = VALUE_ZERO;
    ei.mateThreat[c] = MOVE_NONE;
  }
  ei.mgMobility = ei.egMobility = ei.futilityMargin = VALUE_ZERO;
}

// --- Safety table ---------------------------------------------------------------

// Rebuilds the king-danger table from its five options.
void build_safety_table() {
  const std::string curve = get_option_value_string("King Safety Curve");
  const int64_t c = get_option_value_int_in_range("King Safety Coefficient");
  const int x = get_option_value_int_in_range("King Safety X Intercept");
  const int maxSlope = get_option_value_int_in_range("King Safety Max Slope");
  const int maxValue = (get_option_value_int_in_range("King Safety Max Value") * 256) / 100;
  int* t = SafetyTable;

  // The curve in exact integer arithmetic, so every build gets the same
  // table: the products are whole numbers and truncate as the quotients do.
  for (int i = 0; i < SafetyTableSize; i++) {
    int64_t d = i - x;
    if (i < x)
      t[i] = 0;
    else if (curve == "Linear")
      t[i] = int(d * c);
    else if (curve == "Quadratic")
      t[i] = int(d * d * c / 100);
    else if (curve == "Cubic")
      t[i] = int(d * d * d * c / 100);
  }

  for (int i = 0; i < SafetyTableSize; i++) {
    if (i + 1 < SafetyTableSize && t[i + 1] - t[i] > maxSlope)
      for (int k = i + 1; k < SafetyTableSize; k++) t[k] = t[i] + (k - i) * maxSlope;
    if (t[i] > maxValue) t[i] = maxValue;
  }
}

}  // namespace

// --- The driver -----------------------------------------------------------------

Value evaluate(const Position& pos, EvalInfo& ei, int threadID) {
  assert(threadID >= 0 && threadID < THREAD_MAX);
  assert(MaterialTable[threadID] && PawnTable[threadID]);
  assert(pos.is_ok());

  clear_eval_info(ei);
  ei.mgValue = pos.mg_value();
  ei.egValue = pos.eg_value();

  // Material: an endgame function may decide everything.
  // The tuner's build computes both entries afresh, so their weights are
  // traced and a changed weight takes effect.
  ei.mi = EvalTracing ? MaterialTable[threadID]->recompute(pos) : MaterialTable[threadID]->get_material_info(pos);
  ei.mgValue += ei.mi->material_value();
  ei.egValue += ei.mi->material_value();
  if (ei.mi->specialized_eval_exists()) {
    if constexpr (EvalTracing) eval_trace().fixed = true;
    return clamp_value(ei.mi->evaluate(pos));
  }

  ScaleFactor factor[2];
  factor[WHITE] = ei.mi->scale_factor(pos, WHITE);
  factor[BLACK] = ei.mi->scale_factor(pos, BLACK);

  // Pawn structure.
  ei.pi = EvalTracing ? PawnTable[threadID]->recompute(pos) : PawnTable[threadID]->get_pawn_info(pos);
  ei.mgValue += ei.pi->mg_value() * WeightPawnStructureMidgame / 256;
  ei.egValue += ei.pi->eg_value() * WeightPawnStructureEndgame / 256;

  // King and pawn attacks, the zones around the kings.
  ei.attackedBy[WHITE][KING] = pos.attacks_from<KING>(pos.king_square(WHITE));
  ei.attackedBy[BLACK][KING] = pos.attacks_from<KING>(pos.king_square(BLACK));
  ei.kingZone[WHITE] = ei.attackedBy[BLACK][KING] | shift_down(ei.attackedBy[BLACK][KING]);
  ei.kingZone[BLACK] = ei.attackedBy[WHITE][KING] | shift_up(ei.attackedBy[WHITE][KING]);
  ei.attackedBy[WHITE][PAWN] = ei.pi->pawn_attacks(WHITE);
  ei.attackedBy[BLACK][PAWN] = ei.pi->pawn_attacks(BLACK);
  for (Color c = WHITE; c <= BLACK; c++) {
    Bitboard b = ei.attackedBy[c][PAWN] & ei.attackedBy[opposite_color(c)][KING];
    if (b) ei.kingAttackersCount[c] = count_1s_max_15(b) / 2;
  }

  // Pieces: the side to move last, as its mobility reads the other's attacks.
  if (pos.side_to_move() == WHITE) {
    evaluate_pieces_of_color<BLACK>(pos, ei);
    evaluate_pieces_of_color<WHITE>(pos, ei);
  } else {
    evaluate_pieces_of_color<WHITE>(pos, ei);
    evaluate_pieces_of_color<BLACK>(pos, ei);
  }

  if (ei.pi->passed_pawns()) evaluate_passed_pawns(pos, ei);

  const Phase phase = pos.game_phase();

  if (phase > PHASE_ENDGAME) {
    // Pawn storms when the kings stand on opposite wings.
    File wkf = square_file(pos.king_square(WHITE)), bkf = square_file(pos.king_square(BLACK));
    if (wkf >= FILE_E && bkf <= FILE_D)
      ei.mgValue += ei.pi->queenside_storm_value(WHITE) - ei.pi->kingside_storm_value(BLACK);
    else if (wkf <= FILE_D && bkf >= FILE_E)
      ei.mgValue += ei.pi->kingside_storm_value(WHITE) - ei.pi->queenside_storm_value(BLACK);

    if (ei.mi->space_weight() > 0) {
      evaluate_space<WHITE>(pos, ei, ei.mi->space_weight());
      evaluate_space<BLACK>(pos, ei, ei.mi->space_weight());
    }
  }

  ei.mgValue += WeightMobilityMidgame * ei.mgMobility / 256;
  ei.egValue += WeightMobilityEndgame * ei.egMobility / 256;

  // King safety: both shelters, then both dangers.
  int whiteShelter = evaluate_shelter<WHITE>(pos, ei);
  int blackShelter = evaluate_shelter<BLACK>(pos, ei);
  evaluate_king_danger<WHITE>(pos, ei, whiteShelter);
  evaluate_king_danger<BLACK>(pos, ei, blackShelter);
  ei.mgValue += ei.mgKingDanger[BLACK] - ei.mgKingDanger[WHITE];
  ei.egValue += ei.egKingDanger[BLACK] - ei.egKingDanger[WHITE];

  // Opposite-coloured bishops draw many endings.
  if (phase < PHASE_MIDGAME && pos.piece_count(WHITE, BISHOP) == 1 && pos.piece_count(BLACK, BISHOP) == 1 &&
      square_color(pos.piece_list(WHITE, BISHOP, 0)) != square_color(pos.piece_list(BLACK, BISHOP, 0)) &&
      ((ei.egValue > 0 && factor[WHITE] == SCALE_FACTOR_NORMAL) ||
       (ei.egValue < 0 && factor[BLACK] == SCALE_FACTOR_NORMAL))) {
    ScaleFactor sf;
    if (pos.non_pawn_material(WHITE) == BishopValueMidgame &&
        pos.non_pawn_material(BLACK) == BishopValueMidgame)
      sf = ScaleFactor(count_1s_max_15(pos.pieces(PAWN)) == 1 ? 8 : 32);
    else
      sf = ScaleFactor(50);
    if (factor[WHITE] == SCALE_FACTOR_NORMAL) factor[WHITE] = sf;
    if (factor[BLACK] == SCALE_FACTOR_NORMAL) factor[BLACK] = sf;
  }

  if constexpr (EvalTracing) {
    EvalTrace& t = eval_trace();
    t.mgValue = ei.mgValue;
    t.egValue = ei.egValue;
    t.factor[WHITE] = factor[WHITE];
    t.factor[BLACK] = factor[BLACK];
    t.fixed = ei.mateThreat[pos.side_to_move()] != MOVE_NONE;
  }

  // Blend by phase, round to the grain, turn to the side to move.
  const int64_t sf = ei.egValue > 0 ? factor[WHITE] : factor[BLACK];
  const int64_t e = int64_t(ei.egValue) * sf / 64;
  int64_t r = (int64_t(phase) * int(ei.mgValue) + (128 - int64_t(phase)) * e) / 128;
  r &= ~int64_t(GrainSize - 1);
  const int64_t v = r * Sign[pos.side_to_move()];

  return clamp_value(ei.mateThreat[pos.side_to_move()] != MOVE_NONE ? MateThreatValue - v : v);
}

#ifdef TARNWICK_EVAL_TUNER
EvalTrace& eval_trace() {
  thread_local EvalTrace trace;
  return trace;
}
#endif

Value quick_evaluate(const Position& pos) {
  const int phase = pos.game_phase();
  const int mg = pos.mg_value(), eg = pos.eg_value();
  int r = (phase * mg + (128 - phase) * (eg * 64 / 64)) / 128;
  r &= ~(GrainSize - 1);
  return Value(r * Sign[pos.side_to_move()]);
}

// --- Start-up and weights -------------------------------------------------------

namespace {

TableMemory ThreadTableMemory = SystemTableMemory;

// Makes a table with the threads' table memory: nullptr when it is not ready.
template <typename Table>
Table* make_table(unsigned entries) {
  Table* t = new (std::nothrow) Table(entries, ThreadTableMemory);
  if (t && !t->ready()) {
    delete t;
    t = nullptr;
  }
  return t;
}

}  // namespace

void use_thread_table_memory(TableMemory m) { ThreadTableMemory = m; }

int init_eval(int threads) {
  // "Threads" comes from the options: never drop thread 0, never go past
  // the table slots.
  if (threads < 1) threads = 1;
  if (threads > THREAD_MAX) threads = THREAD_MAX;

  // The first thread whose tables cannot be had ends the count.
  int ready = 0;
  while (ready < threads) {
    int i = ready;
    if (!PawnTable[i]) PawnTable[i] = make_table<PawnInfoTable>(PawnTableSize);
    if (!MaterialTable[i]) MaterialTable[i] = make_table<MaterialInfoTable>(MaterialTableSize);
    if (!PawnTable[i] || !MaterialTable[i]) break;
    ready++;
  }
  for (int i = ready; i < THREAD_MAX; i++) {
    delete PawnTable[i];
    delete MaterialTable[i];
    PawnTable[i] = nullptr;
    MaterialTable[i] = nullptr;
  }
  return ready;
}

void quit_eval() {
  for (int i = 0; i < THREAD_MAX; i++) {
    delete PawnTable[i];
    delete MaterialTable[i];
    PawnTable[i] = nullptr;
    MaterialTable[i] = nullptr;
  }
}

void read_weights(Color us) {
  WeightMobilityMidgame = weight_option("Mobility (Middle Game)", WeightMobilityMidgameInternal);
  WeightMobilityEndgame = weight_option("Mobility (Endgame)", WeightMobilityEndgameInternal);
  WeightPawnStructureMidgame =
      weight_option("Pawn Structure (Middle Game)", WeightPawnStructureMidgameInternal);
  WeightPawnStructureEndgame = weight_option("Pawn Structure (Endgame)", WeightPawnStructureEndgameInternal);
  WeightPassedPawnsMidgame = weight_option("Passed Pawns (Middle Game)", WeightPassedPawnsMidgameInternal);
  WeightPassedPawnsEndgame = weight_option("Passed Pawns (Endgame)", WeightPassedPawnsEndgameInternal);
  WeightSpace = weight_option("Space", WeightSpaceInternal);

  const Color them = opposite_color(us);
  WeightKingSafety[us] = (get_option_value_int_in_range("Cowardice") * 256) / 100;
  WeightKingSafety[them] = (get_option_value_int_in_range("Aggressiveness") * 256) / 100;
  if (get_option_value_bool("UCI_AnalyseMode"))
    WeightKingSafety[us] = WeightKingSafety[them] = (WeightKingSafety[us] + WeightKingSafety[them]) / 2;

  QueenContactCheckBonus = get_option_value_int_in_range("Queen Contact Check Bonus");
  QueenCheckBonus = get_option_value_int_in_range("Queen Check Bonus");
  RookCheckBonus = get_option_value_int_in_range("Rook Check Bonus");
  BishopCheckBonus = get_option_value_int_in_range("Bishop Check Bonus");
  KnightCheckBonus = get_option_value_int_in_range("Knight Check Bonus");
  DiscoveredCheckBonus = get_option_value_int_in_range("Discovered Check Bonus");
  MateThreatBonus = get_option_value_int_in_range("Mate Threat Bonus");

  build_safety_table();

  WeightsView = {WeightMobilityMidgame,
                 WeightMobilityEndgame,
                 WeightPawnStructureMidgame,
                 WeightPawnStructureEndgame,
                 WeightPassedPawnsMidgame,
                 WeightPassedPawnsEndgame,
                 WeightSpace,
                 {WeightKingSafety[WHITE], WeightKingSafety[BLACK]},
                 QueenContactCheckBonus,
                 QueenCheckBonus,
                 RookCheckBonus,
                 BishopCheckBonus,
                 KnightCheckBonus,
                 DiscoveredCheckBonus,
                 MateThreatBonus,
                 {}};
  std::copy(SafetyTable, SafetyTable + SafetyTableSize, WeightsView.safetyTable);
}

const EvalWeights& eval_weights() { return WeightsView; }

MaterialInfoTable* material_table(int threadID) {
  return threadID >= 0 && threadID < THREAD_MAX ? MaterialTable[threadID] : nullptr;
}

PawnInfoTable* pawn_table(int threadID) {
  return threadID >= 0 && threadID < THREAD_MAX ? PawnTable[threadID] : nullptr;
}
