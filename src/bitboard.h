// Bitboards: 64-bit square sets (bit n = square n), the constant masks, the
// attack tables built once at start-up, and the sliding-piece lookups by
// multiply-and-shift with fixed multiplier tables.
//
// Two build configurations differ only here: with TARNWICK_64BIT the bit
// scans and the magic index use 64-bit arithmetic; without it every 64-bit
// quantity is handled as two 32-bit halves (low = ranks 1-4, high = ranks 5-8),
// so no 64-bit multiplication is needed. The tables' contents are the same.
// Everything is read-only after init_bitboards() and shared by all threads.
#ifndef TARNWICK_BITBOARD_H
#define TARNWICK_BITBOARD_H

#include <cstdint>

#include "direction.h"
#include "piece.h"
#include "square.h"

#ifndef TARNWICK_64BIT
#define TARNWICK_64BIT 0
#endif

typedef uint64_t Bitboard;

const bool CpuHas64BitPath = TARNWICK_64BIT != 0;

const Bitboard EmptyBoardBB = 0;

const Bitboard FileABB = 0x0101010101010101ULL;
const Bitboard FileBBB = FileABB << 1;
const Bitboard FileCBB = FileABB << 2;
const Bitboard FileDBB = FileABB << 3;
const Bitboard FileEBB = FileABB << 4;
const Bitboard FileFBB = FileABB << 5;
const Bitboard FileGBB = FileABB << 6;
const Bitboard FileHBB = FileABB << 7;

const Bitboard Rank1BB = 0xFFULL;
const Bitboard Rank2BB = Rank1BB << 8;
const Bitboard Rank3BB = Rank1BB << 16;
const Bitboard Rank4BB = Rank1BB << 24;
const Bitboard Rank5BB = Rank1BB << 32;
const Bitboard Rank6BB = Rank1BB << 40;
const Bitboard Rank7BB = Rank1BB << 48;
const Bitboard Rank8BB = Rank1BB << 56;

const Bitboard BlackSquaresBB = 0xAA55AA55AA55AA55ULL;
const Bitboard WhiteSquaresBB = 0x55AA55AA55AA55AAULL;

extern const Bitboard FileBB[8];
extern const Bitboard RankBB[8];
extern const Bitboard NeighboringFilesBB[8];
extern const Bitboard ThisAndNeighboringFilesBB[8];
extern const Bitboard RelativeRankBB[2][8];
extern const Bitboard InFrontBB[2][8];
extern const Bitboard SquaresByColorBB[2];

extern Bitboard SetMaskBB[65];
extern Bitboard ClearMaskBB[65];
extern uint8_t BitCount8Bit[256];

extern Bitboard StepAttackBB[16][64];
extern Bitboard RayBB[64][8];
extern Bitboard BetweenBB[64][64];
extern Bitboard PassedPawnMask[2][64];
extern Bitboard OutpostMask[2][64];

extern Bitboard RMask[64];
extern Bitboard BMask[64];
extern int RAttackIndex[64];
extern int BAttackIndex[64];
extern Bitboard RAttacks[0x19000];
extern Bitboard BAttacks[0x1480];

extern const uint64_t RMult[64];
extern const uint64_t BMult[64];
extern const int RShift[64];
extern const int BShift[64];

extern Bitboard RookPseudoAttacks[64];
extern Bitboard BishopPseudoAttacks[64];
extern Bitboard QueenPseudoAttacks[64];

// Bit access.

inline bool bit_is_set(Bitboard b, Square s) { return (b & SetMaskBB[s]) != 0; }
inline void set_bit(Bitboard* b, Square s) { *b |= SetMaskBB[s]; }
inline void clear_bit(Bitboard* b, Square s) { *b &= ClearMaskBB[s]; }

// Masks.

inline Bitboard file_bb(File f) { return FileBB[f]; }
inline Bitboard file_bb(Square s) { return FileBB[square_file(s)]; }
inline Bitboard rank_bb(Rank r) { return RankBB[r]; }
inline Bitboard rank_bb(Square s) { return RankBB[square_rank(s)]; }
inline Bitboard neighboring_files_bb(File f) { return NeighboringFilesBB[f]; }
inline Bitboard this_and_neighboring_files_bb(File f) { return ThisAndNeighboringFilesBB[f]; }
inline Bitboard relative_rank_bb(Color c, Rank r) { return RelativeRankBB[c][r]; }
inline Bitboard in_front_bb(Color c, Square s) { return InFrontBB[c][square_rank(s)]; }
inline Bitboard behind_bb(Color c, Square s) { return InFrontBB[opposite_color(c)][square_rank(s)]; }
inline Bitboard squares_in_front_of(Color c, Square s) { return in_front_bb(c, s) & FileBB[square_file(s)]; }
inline Bitboard squares_behind(Color c, Square s) { return behind_bb(c, s) & FileBB[square_file(s)]; }
inline Bitboard passed_pawn_mask(Color c, Square s) { return PassedPawnMask[c][s]; }
inline Bitboard outpost_mask(Color c, Square s) { return OutpostMask[c][s]; }
inline Bitboard ray_bb(Square s, SignedDirection d) { return RayBB[s][d]; }
inline Bitboard squares_between(Square s1, Square s2) { return BetweenBB[s1][s2]; }

// Sliding attacks: every square along the piece's lines up to and including
// the first occupied square in each direction.

#if TARNWICK_64BIT

inline Bitboard rook_attacks_bb(Square s, Bitboard occupancy) {
  Bitboard b = occupancy & RMask[s];
  return RAttacks[RAttackIndex[s] + int((b * RMult[s]) >> RShift[s])];
}

inline Bitboard bishop_attacks_bb(Square s, Bitboard occupancy) {
  Bitboard b = occupancy & BMask[s];
  return BAttacks[BAttackIndex[s] + int((b * BMult[s]) >> BShift[s])];
}

#else

inline Bitboard rook_attacks_bb(Square s, Bitboard occupancy) {
  Bitboard b = occupancy & RMask[s];
  uint32_t lo = uint32_t(b) * uint32_t(RMult[s]);
  uint32_t hi = uint32_t(b >> 32) * uint32_t(RMult[s] >> 32);
  return RAttacks[RAttackIndex[s] + int((lo ^ hi) >> RShift[s])];
}

inline Bitboard bishop_attacks_bb(Square s, Bitboard occupancy) {
  Bitboard b = occupancy & BMask[s];
  uint32_t lo = uint32_t(b) * uint32_t(BMult[s]);
  uint32_t hi = uint32_t(b >> 32) * uint32_t(BMult[s] >> 32);
  return BAttacks[BAttackIndex[s] + int((lo ^ hi) >> BShift[s])];
}

#endif

inline Bitboard queen_attacks_bb(Square s, Bitboard occupancy) {
  return rook_attacks_bb(s, occupancy) | bishop_attacks_bb(s, occupancy);
}

// Bit scans: the lowest set square of a non-empty board.

#if TARNWICK_64BIT

inline Square first_1(Bitboard b) { return Square(__builtin_ctzll(b)); }

inline Square pop_1st_bit(Bitboard* b) {
  Square s = Square(__builtin_ctzll(*b));
  *b &= *b - 1;
  return s;
}

#else

extern const int BitTable[64];

inline Square first_1(Bitboard b) {
  b ^= (b - 1);
  uint32_t fold = uint32_t(b) ^ uint32_t(b >> 32);
  return Square(BitTable[(fold * 0x783A9B23u) >> 26]);
}

inline Square pop_1st_bit(Bitboard* bb) {
  uint32_t lo = uint32_t(*bb);
  uint32_t hi = uint32_t(*bb >> 32);
  uint32_t fold;
  if (lo) {
    fold = lo ^ (lo - 1);
    lo &= lo - 1;
  } else {
    // b ^ (b - 1) with an empty low half folds to hi ^ -hi
    fold = hi ^ (0u - hi);
    hi &= hi - 1;
  }
  *bb = (uint64_t(hi) << 32) | lo;
  return Square(BitTable[(fold * 0x783A9B23u) >> 26]);
}

#endif

// Calls f(s) for every set square s of b, in ascending order. The 32-bit
// configuration scans each half on its own, as pop_1st_bit does, without
// putting the board back together after every square.
template <typename F>
inline void for_each_square(Bitboard b, F f) {
#if TARNWICK_64BIT
  while (b) f(pop_1st_bit(&b));
#else
  for (uint32_t lo = uint32_t(b); lo; lo &= lo - 1)
    f(Square(BitTable[((lo ^ (lo - 1)) * 0x783A9B23u) >> 26]));
  for (uint32_t hi = uint32_t(b >> 32); hi; hi &= hi - 1)
    f(Square(BitTable[((hi ^ (0u - hi)) * 0x783A9B23u) >> 26]));
#endif
}

// The occupancy made of those squares of mask (taken from the lowest up)
// whose position k has bit k of index set; enumerates the subsets of mask.
Bitboard index_to_bitboard(int index, Bitboard mask);

// Prints the board with an X on every set square (diagnostic).
void print_bitboard(Bitboard b);

void init_bitboards();

#include "bitcount.h"

#endif
