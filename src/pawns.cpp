#include "pawns.h"

#include <cassert>
#include <iostream>
#include <type_traits>

#include "evaltrace.h"
#include "evalweights.h"

namespace {

// The penalties and bonuses by file and the candidate bonuses by rank are
// in evalweights.h.
const int StormLeverBonus[8] = {-8, -8, -13, 0, 0, -13, -8, -8};
const int KStormOpenFileBonus[8] = {31, 31, 18, 0, 0, 0, 0, 0};
const int QStormOpenFileBonus[8] = {0, 0, 0, 0, 0, 26, 42, 26};

// Bonuses of a candidate passed pawn by relative rank.

// Storm values by the pawn's square seen from its own side (a1 = 0).
// clang-format off
const int KStormTable[64] = {
    0, 0, 0,   0,   0,   0,   0,   0,
    0, 0, 0, -10, -19, -28, -33, -33,
    0, 0, 0, -10, -15, -19, -24, -24,
    0, 0, 0,   0,   1,   1,   1,   1,
    0, 0, 0,   0,   1,  10,  19,  19,
    0, 0, 0,   0,   1,  19,  31,  27,
    0, 0, 0,   0,   0,  22,  31,  22,
    0, 0, 0,   0,   0,   0,   0,   0};

const int QStormTable[64] = {
      0,   0,   0,   0,  0, 0, 0, 0,
    -22, -22, -22, -14, -6, 0, 0, 0,
     -6, -10, -10, -10, -6, 0, 0, 0,
      4,  12,  16,  12,  4, 0, 0, 0,
     16,  23,  23,  16,  0, 0, 0, 0,
     23,  31,  31,  23,  0, 0, 0, 0,
     23,  31,  31,  23,  0, 0, 0, 0,
      0,   0,   0,   0,  0, 0, 0, 0};
// clang-format on

// Shelter weights of the first, second and third rank in front of the king.
const int ShelterRankWeight[3] = {64, 32, 16};

const Bitboard KingsideFilesBB = FileFBB | FileGBB | FileHBB;
const Bitboard QueensideFilesBB = FileABB | FileBBB | FileCBB;

// The set moved one rank toward the far side of c.
template <Color C>
inline Bitboard shift_forward(Bitboard b) {
  return C == WHITE ? b << 8 : b >> 8;
}

// The squares attacked by c's pawns.
template <Color C>
inline Bitboard pawn_attack_span(Bitboard pawns) {
  // A shift by 7 or 9 can run over the board edge, so the file it would land on is masked off: a
  // White pawn on h4 (31) shifted by 9 gives 40, which is a6.
  return C == WHITE ? ((pawns << 9) & ~FileABB) | ((pawns << 7) & ~FileHBB)
                    : ((pawns >> 7) & ~FileABB) | ((pawns >> 9) & ~FileHBB);
}

}  // namespace

void PawnInfo::clear() {
  key = 0;
  passedPawns = EmptyBoardBB;
  pawnAttacks[WHITE] = pawnAttacks[BLACK] = EmptyBoardBB;
  mgValue = egValue = 0;
  ksStormValue[WHITE] = ksStormValue[BLACK] = 0;
  qsStormValue[WHITE] = qsStormValue[BLACK] = 0;
  halfOpenFiles[WHITE] = halfOpenFiles[BLACK] = 0;
  kingSquares[WHITE] = kingSquares[BLACK] = SQ_NONE;
  kingShelters[WHITE] = kingShelters[BLACK] = 0;
}

// Weighs own pawns on the king's file and its neighbours over the three ranks ahead: a White king
// on g1 with pawns on f2, g2 and h3 gets 64 + 64 + 32 = 160.
int PawnInfo::updateShelter(const Position& pos, Color c, Square ksq) {
  Bitboard pawns = pos.pieces(PAWN, c) & this_and_neighboring_files_bb(square_file(ksq));
  int r = int(relative_rank(c, ksq));
  int shelter = 0;
  for (int i = 0; i < 3 && r + i + 1 <= int(RANK_8); i++)
    shelter += ShelterRankWeight[i] * count_1s_max_15(pawns & relative_rank_bb(c, Rank(r + i + 1)));
  if (shelter > MaxKingShelter) shelter = MaxKingShelter;
  kingSquares[c] = ksq;
  kingShelters[c] = int16_t(shelter);
  return shelter;
}

// Entries are plain data, so zeroed memory is a table of empty entries.
static_assert(std::is_trivially_default_constructible<PawnInfo>::value &&
                  std::is_trivially_destructible<PawnInfo>::value,
              "pawn table entries must be plain data");

PawnInfoTable::PawnInfoTable(unsigned numOfEntries, TableMemory m)
    : size(numOfEntries), entries(nullptr), memory(m) {
  assert(numOfEntries >= 2 && (numOfEntries & (numOfEntries - 1)) == 0);
  // Zero pages cost nothing until a slot is first written.
  entries = static_cast<PawnInfo*>(memory.allocate(size_t(size) * sizeof(PawnInfo)));
  if (!entries) {
    std::cerr << "Failed to allocate " << size_t(numOfEntries) * sizeof(PawnInfo)
              << " bytes for pawn hash table." << std::endl;
    return;
  }
  // Key 0 (no pawns) belongs to slot 0: give that empty slot a key of the
  // last slot instead. Every other zeroed slot already holds a foreign key.
  entries[0].key = ~Key(0);
}

PawnInfoTable::~PawnInfoTable() {
  if (entries) memory.release(entries, size_t(size) * sizeof(PawnInfo));
}

PawnInfo* PawnInfoTable::recompute(const Position& pos) {
  Key key = pos.get_pawn_key();
  return compute(pos, entries + (uint32_t(key) & (size - 1)), key);
}

PawnInfo* PawnInfoTable::compute(const Position& pos, PawnInfo* pi, Key key) {
  // Needed on reuse, since evaluate_pawns adds bits to passedPawns and halfOpenFiles without
  // resetting them; the key is set afterwards because clear zeroes it.
  pi->clear();
  pi->key = key;

  Bitboard whitePawns = pos.pieces(PAWN, WHITE), blackPawns = pos.pieces(PAWN, BLACK);
  pi->pawnAttacks[WHITE] = pawn_attack_span<WHITE>(whitePawns);
  pi->pawnAttacks[BLACK] = pawn_attack_span<BLACK>(blackPawns);

  int mg[2] = {0, 0}, eg[2] = {0, 0};
  evaluate_pawns<WHITE>(pos, pi, mg[WHITE], eg[WHITE]);
  evaluate_pawns<BLACK>(pos, pi, mg[BLACK], eg[BLACK]);
  pi->mgValue = int16_t(mg[WHITE] - mg[BLACK]);
  pi->egValue = int16_t(eg[WHITE] - eg[BLACK]);
  return pi;
}

template <Color Us>
void PawnInfoTable::evaluate_pawns(const Position& pos, PawnInfo* pi, int& mg, int& eg) {
  const Color Them = opposite_color(Us);
  const Bitboard ourPawns = pos.pieces(PAWN, Us), theirPawns = pos.pieces(PAWN, Them);
  const Bitboard allPawns = ourPawns | theirPawns;

  int ksStorm = 0, qsStorm = 0;
  for (File f = FILE_A; f <= FILE_H; f++)
    if (!(ourPawns & file_bb(f))) {
      pi->halfOpenFiles[Us] |= uint8_t(1 << f);
      ksStorm += KStormOpenFileBonus[f];
      qsStorm += QStormOpenFileBonus[f];
    }

  for_each_square(ourPawns, [&](Square s) {
    File f = square_file(s);
    Rank r = square_rank(s);
    Square rs = relative_square(Us, s);
    Rank rr = relative_rank(Us, s);
    Rank behind = Us == WHITE ? Rank(r - 1) : Rank(r + 1);

    bool passed = !(theirPawns & passed_pawn_mask(Us, s));
    bool isolated = !(ourPawns & neighboring_files_bb(f));
    bool doubled = (ourPawns & squares_behind(Us, s)) != 0;
    bool chain = (ourPawns & neighboring_files_bb(f) & (rank_bb(r) | rank_bb(behind))) != 0;
    bool opposed = (theirPawns & file_bb(f)) != 0;
    bool backward = false, candidate = false;

    // Storms: a pawn marching on the enemy king's wing, with levers.
    int k = KStormTable[rs];
    if (f >= FILE_F)
      for_each_square(theirPawns & outpost_mask(Us, s) & KingsideFilesBB, [&](Square l) {
        int t = StormLeverBonus[f] - 2 * square_distance(s, l);
        if (theirPawns & neighboring_files_bb(square_file(l)) & rank_bb(l))
          k += t;
        else if (square_file(l) == FILE_H)
          k += 4 * t;
        else
          k += 2 * t;
      });
    ksStorm += k;

    int q = QStormTable[rs];
    if (f <= FILE_C)
      for_each_square(theirPawns & outpost_mask(Us, s) & QueensideFilesBB, [&](Square l) {
        int t = StormLeverBonus[f] - 4 * square_distance(s, l);
        if (theirPawns & neighboring_files_bb(square_file(l)) & rank_bb(l))
          q += t;
        else if (square_file(l) == FILE_A)
          q += 4 * t;
        else
          q += 2 * t;
      });
    qsStorm += q;

    if (passed) {
      // Only the frontmost pawn of a file counts as the passed pawn.
      if (!(ourPawns & squares_in_front_of(Us, s))) set_bit(&pi->passedPawns, s);
    } else {
      // Backward: it cannot be supported by a neighbour and its advance is
      // stopped by an enemy pawn.
      if (!isolated && !chain && !(pos.attacks_from<PAWN>(s, Us) & theirPawns) &&
          !(ourPawns & neighboring_files_bb(f) & behind_bb(Us, s))) {
        Bitboard b = pos.attacks_from<PAWN>(s, Us);
        while (b && !(b & allPawns)) b = shift_forward<Us>(b);
        backward = ((b | shift_forward<Us>(b)) & theirPawns) != 0;
      }
      // Candidate: unopposed, and the helpers outnumber the sentries.
      candidate =
          !opposed && count_1s_max_15(ourPawns & neighboring_files_bb(f) & (behind_bb(Us, s) | rank_bb(r))) >=
                          count_1s_max_15(theirPawns & neighboring_files_bb(f) & in_front_bb(Us, s));
    }

    // Traced from White's view.
    const int sign = Us == WHITE ? 1 : -1;
    if (isolated) {
      mg -= IsolatedPawnMidgamePenalty[f];
      eg -= IsolatedPawnEndgamePenalty[f];
      if (!opposed) {
        mg -= IsolatedPawnMidgamePenalty[f] / 2;
        eg -= IsolatedPawnEndgamePenalty[f] / 2;
      }
      trace_weight(&IsolatedPawnMidgamePenalty[f], -sign * (opposed ? 1 : 1.5));
      trace_weight(&IsolatedPawnEndgamePenalty[f], -sign * (opposed ? 1 : 1.5));
    }
    if (doubled) {
      mg -= DoubledPawnMidgamePenalty[f];
      eg -= DoubledPawnEndgamePenalty[f];
      trace_weight(&DoubledPawnMidgamePenalty[f], -sign);
      trace_weight(&DoubledPawnEndgamePenalty[f], -sign);
    }
    if (backward) {
      mg -= BackwardPawnMidgamePenalty[f];
      eg -= BackwardPawnEndgamePenalty[f];
      if (!opposed) {
        mg -= BackwardPawnMidgamePenalty[f] / 2;
        eg -= BackwardPawnEndgamePenalty[f] / 2;
      }
      trace_weight(&BackwardPawnMidgamePenalty[f], -sign * (opposed ? 1 : 1.5));
      trace_weight(&BackwardPawnEndgamePenalty[f], -sign * (opposed ? 1 : 1.5));
    }
    if (chain) {
      mg += ChainMidgameBonus[f];
      eg += ChainEndgameBonus[f];
      trace_weight(&ChainMidgameBonus[f], sign);
      trace_weight(&ChainEndgameBonus[f], sign);
    }
    if (candidate) {
      mg += CandidateMidgameBonus[rr];
      eg += CandidateEndgameBonus[rr];
      trace_weight(&CandidateMidgameBonus[rr], sign);
      trace_weight(&CandidateEndgameBonus[rr], sign);
    }
  });

  pi->ksStormValue[Us] = int16_t(ksStorm);
  pi->qsStormValue[Us] = int16_t(qsStorm);
}
