#include "bitbase.h"

#include "bitboard.h"
#include "piece.h"

namespace {

uint8_t KPKBitbase[KPKBitbaseSize];

// The squares next to some square of b.
inline Bitboard king_spread(Bitboard b) {
  Bitboard h = ((b & ~FileHBB) << 1) | ((b & ~FileABB) >> 1);
  return h | (h << 8) | (h >> 8) | (b << 8) | (b >> 8);
}

inline Bitboard king_attacks(Square s) { return StepAttackBB[WK][s]; }
inline Bitboard pawn_attacks(Square s) { return StepAttackBB[WP][s]; }

// The pawn squares in index order: files a-d, ranks 2-7.
inline Square pawn_square(int p) { return make_square(File(p & 3), Rank((p >> 2) + 1)); }

// One pawn square's positions, a board of Black king squares for each
// White king square and side to move. A position is won for White when
// White, to move, can reach a lost Black-to-move position, or promotes
// safely; lost for Black when every Black king move reaches a won one.
// Stalemates and a pawn left hanging to the Black king are draws, and so is
// every position the passes never decide (play goes round in circles).
struct Slice {
  Bitboard validW[64], validB[64];  // legal positions
  Bitboard openW[64], openB[64];    // positions that may still turn out won or lost
  Bitboard wonW[64], lostB[64];
};

void init_slice(Slice& s, Square p) {
  Square q = p + DELTA_N;  // the square in front of the pawn
  for (Square wk = SQ_A1; wk <= SQ_H8; wk++) {
    Bitboard free = ~SetMaskBB[wk] & ~SetMaskBB[p];
    if (wk == p) free = EmptyBoardBB;
    s.validW[wk] = free & ~king_attacks(wk) & ~pawn_attacks(p);
    s.validB[wk] = free & ~king_attacks(wk);
    s.wonW[wk] = s.lostB[wk] = EmptyBoardBB;

    // White to move, pawn on the seventh: the pawn queens unless the Black
    // king takes the new queen; the White king stalemated in the corner
    // behind its rook pawn is a draw.
    s.openW[wk] = s.validW[wk];
    if (square_rank(p) == RANK_7) {
      if (wk == SQ_A8 && p == SQ_A7) s.openW[wk] &= ~(SetMaskBB[SQ_C8] | SetMaskBB[SQ_C7]);
      s.wonW[wk] =
          s.openW[wk] & (bit_is_set(king_attacks(wk), q) ? ~EmptyBoardBB : ~(king_attacks(q) | SetMaskBB[q]));
    }

    // Black to move: drawn without a flight square, or when the Black king
    // takes the undefended pawn.
    Bitboard covered = king_attacks(wk) | pawn_attacks(p);
    Bitboard stalemated = EmptyBoardBB;
    for (Square bk = SQ_A1; bk <= SQ_H8; bk++)
      if (!(king_attacks(bk) & ~covered)) stalemated |= SetMaskBB[bk];
    Bitboard takes = bit_is_set(king_attacks(wk), p) ? EmptyBoardBB : king_attacks(p);
    s.openB[wk] = s.validB[wk] & ~stalemated & ~takes;
  }
}

// Passes over the slice until one decides nothing new. Pawn moves lead into
// the slices of one and two ranks further (already solved, or null).
void solve_slice(Slice& s, Square p, const Slice* push1, const Slice* push2) {
  Square front = p + DELTA_N;
  bool changed;
  do {
    changed = false;
    for (Square wk = SQ_A1; wk <= SQ_H8; wk++) {
      Bitboard reach = EmptyBoardBB;
      for_each_square(king_attacks(wk), [&](Square to) { reach |= s.lostB[to]; });
      if (push1) reach |= push1->lostB[wk];
      if (push2 && wk != front) reach |= push2->lostB[wk] & ~SetMaskBB[front];
      Bitboard won = s.wonW[wk] | (s.openW[wk] & reach);
      if (won != s.wonW[wk]) {
        s.wonW[wk] = won;
        changed = true;
      }
    }
    for (Square wk = SQ_A1; wk <= SQ_H8; wk++) {
      // A Black king square survives if it has a legal move to a position
      // not won for White.
      Bitboard escape = s.validW[wk] & ~s.wonW[wk];
      Bitboard lost = s.openB[wk] & ~king_spread(escape);
      if (lost != s.lostB[wk]) {
        s.lostB[wk] = lost;
        changed = true;
      }
    }
  } while (changed);
}

}  // namespace

void init_bitbases() { generate_kpk_bitbase(KPKBitbase); }

void generate_kpk_bitbase(uint8_t bitbase[]) {
  // Pawn moves only go up the board: solve the slices from the seventh rank
  // down, each after the slices its pawn moves lead to.
  static Slice slices[24];
  for (int p = 23; p >= 0; p--) {
    Square psq = pawn_square(p);
    init_slice(slices[p], psq);
    const Slice* push1 = square_rank(psq) < RANK_7 ? &slices[p + 4] : nullptr;
    const Slice* push2 = square_rank(psq) == RANK_2 ? &slices[p + 8] : nullptr;
    solve_slice(slices[p], psq, push1, push2);
  }

  // Bit stm + 2 x (bk + 64 x (wk + 64 x p)): 128 bits per White king square.
  for (int p = 0; p < 24; p++)
    for (Square wk = SQ_A1; wk <= SQ_H8; wk++) {
      uint8_t* out = bitbase + (p * 64 + int(wk)) * 16;
      Bitboard w = slices[p].wonW[wk], l = slices[p].lostB[wk];
      for (int i = 0; i < 16; i++) {
        uint8_t byte = 0;
        for (int k = 0; k < 4; k++) {
          int bk = 4 * i + k;
          byte |= uint8_t(((w >> bk) & 1) << (2 * k)) | uint8_t(((l >> bk) & 1) << (2 * k + 1));
        }
        out[i] = byte;
      }
    }
}

bool probe_kpk(Square wksq, Square wpsq, Square bksq, Color stm) {
  int index = kpk_index(wksq, wpsq, bksq, stm);
  return (KPKBitbase[index / 8] >> (index & 7)) & 1;
}
