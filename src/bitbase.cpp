#include "bitbase.h"

#include <cstdlib>
#include <iostream>
#include <new>
#include <vector>

#include "application.h"
#include "bitboard.h"
#include "piece.h"

namespace {

uint8_t KPKBitbase[KPKBitbaseSize];

// Working classification of one position during generation. WIN is used
// for White to move, LOSS for Black to move.
enum Result : uint8_t { RESULT_UNKNOWN, RESULT_INVALID, RESULT_WIN, RESULT_LOSS, RESULT_DRAW };

// Fields of an index: side to move in bit 0, Black king in bits 1-6, White
// king in bits 7-12, pawn (file + 4 x (rank - 1)) from bit 13.
const int BkShift = 1, WkShift = 7, PawnShift = 13;
const int PawnStep = 4 << PawnShift;  // the pawn one rank further

struct Decoded {
  Color stm;
  Square bk, wk, p;
};

inline Decoded decode(int index) {
  int p = index >> PawnShift;
  return {Color(index & 1), Square((index >> BkShift) & 63), Square((index >> WkShift) & 63),
          Square((p & 3) + 8 * (p >> 2) + 8)};
}

inline Bitboard king_attacks(Square s) { return StepAttackBB[WK][s]; }
inline Bitboard pawn_attacks(Square s) { return StepAttackBB[WP][s]; }

Result initial_result(int index) {
  Decoded d = decode(index);
  if (d.wk == d.bk || d.wk == d.p || d.bk == d.p) return RESULT_INVALID;

  if (d.stm == WHITE) {
    if (bit_is_set(king_attacks(d.wk) | pawn_attacks(d.p), d.bk)) return RESULT_INVALID;
    // Stalemate of the king in the corner behind its rook pawn.
    if (d.wk == SQ_A8 && d.p == SQ_A7 && (d.bk == SQ_C8 || d.bk == SQ_C7)) return RESULT_DRAW;
    if (square_rank(d.p) == RANK_7) {
      Square q = d.p + DELTA_N;
      if (square_distance(d.bk, q) > 1 || bit_is_set(king_attacks(d.wk), q)) return RESULT_WIN;
    }
    return RESULT_UNKNOWN;
  }

  if (bit_is_set(king_attacks(d.bk), d.wk)) return RESULT_INVALID;
  Bitboard covered = king_attacks(d.wk) | pawn_attacks(d.p);
  if (!(king_attacks(d.bk) & ~covered)) return RESULT_DRAW;
  if (bit_is_set(king_attacks(d.bk), d.p) && !bit_is_set(king_attacks(d.wk), d.p)) return RESULT_DRAW;
  return RESULT_UNKNOWN;
}

// The new classification of an unknown position from its successors.
Result reclassify(const uint8_t* results, int index) {
  Decoded d = decode(index);
  bool unknownSeen = false;

  if (d.stm == BLACK) {
    int base = index & ~((63 << BkShift) | 1);
    Bitboard b = king_attacks(d.bk);
    while (b) {
      Result r = Result(results[base | (pop_1st_bit(&b) << BkShift)]);
      if (r == RESULT_DRAW) return RESULT_DRAW;
      if (r == RESULT_UNKNOWN) unknownSeen = true;
    }
    return unknownSeen ? RESULT_UNKNOWN : RESULT_LOSS;
  }

  int base = (index & ~(63 << WkShift)) | 1;
  Bitboard b = king_attacks(d.wk);
  while (b) {
    Result r = Result(results[base | (pop_1st_bit(&b) << WkShift)]);
    if (r == RESULT_LOSS) return RESULT_WIN;
    if (r == RESULT_UNKNOWN) unknownSeen = true;
  }
  if (square_rank(d.p) == RANK_7) return unknownSeen ? RESULT_UNKNOWN : RESULT_DRAW;

  Result r = Result(results[(index + PawnStep) | 1]);
  if (r == RESULT_LOSS) return RESULT_WIN;
  if (r == RESULT_UNKNOWN) unknownSeen = true;

  Square front = d.p + DELTA_N;
  if (square_rank(d.p) == RANK_2 && front != d.wk && front != d.bk) {
    r = Result(results[(index + 2 * PawnStep) | 1]);
    if (r == RESULT_UNKNOWN) return RESULT_UNKNOWN;
    if (r == RESULT_LOSS) return RESULT_WIN;
  }
  return unknownSeen ? RESULT_UNKNOWN : RESULT_DRAW;
}

}  // namespace

void init_bitbases() { generate_kpk_bitbase(KPKBitbase); }

void generate_kpk_bitbase(uint8_t bitbase[]) {
  uint8_t* results = new (std::nothrow) uint8_t[KPKIndexMax];
  std::vector<int> unknown;
  if (!results) {
    std::cerr << "Failed to allocate " << KPKIndexMax << " bytes for the KPK bitbase." << std::endl;
    Application::exit_with_failure();
  }

  for (int i = 0; i < KPKIndexMax; i++) {
    results[i] = initial_result(i);
    if (results[i] == RESULT_UNKNOWN) unknown.push_back(i);
  }

  // Passes in increasing index order over the positions still unknown, each
  // seeing the changes made earlier in the same pass, until one changes
  // nothing.
  size_t before;
  do {
    before = unknown.size();
    size_t kept = 0;
    for (size_t k = 0; k < unknown.size(); k++) {
      int i = unknown[k];
      Result r = reclassify(results, i);
      results[i] = r;
      if (r == RESULT_UNKNOWN) unknown[kept++] = i;
    }
    unknown.resize(kept);
  } while (unknown.size() != before);

  for (int i = 0; i < KPKBitbaseSize; i++) bitbase[i] = 0;
  for (int i = 0; i < KPKIndexMax; i++)
    if (results[i] == RESULT_WIN || results[i] == RESULT_LOSS) bitbase[i / 8] |= uint8_t(1 << (i & 7));

  delete[] results;
}

bool probe_kpk(Square wksq, Square wpsq, Square bksq, Color stm) {
  int index = kpk_index(wksq, wpsq, bksq, stm);
  return (KPKBitbase[index / 8] >> (index & 7)) & 1;
}
