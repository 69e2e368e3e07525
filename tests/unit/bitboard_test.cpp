// Bitboard tables and primitives, checked against slow independent
// computations (ray walks, distance rules, naive bit loops).
#include "bitboard.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>

namespace {

// Compares the precomputed tables and bit primitives with slow reference results and hand-written
// square sets. The suite setup fills the shared tables once, and the tests then only read them, so
// they can run in any order. Expected sets come from squares, reference slider attacks from walk
// and reference counts from naive_count, none of which uses the tables under test. Some tests go
// through every square, pair or occupancy subset, while others pin single edge cases.
class BitboardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    init_direction_table();
    init_bitboards();
  }
};

Bitboard squares(std::initializer_list<Square> list) {
  Bitboard b = 0;
  // Each entry must lie between a1 (bit 0) and h8 (bit 63), because a shift by 64 or more is
  // undefined. Repeated squares do no harm, as the bits are ORed together.
  for (Square s : list) b |= 1ULL << s;
  return b;
}

// Ray walk from s along (df, dr) pairs; stops on and includes the first
// occupied square. With edge = true the last square before the board edge
// is left out (the relevant-occupancy mask).
Bitboard walk(Square s, Bitboard occ, const int (*steps)[2], bool edge) {
  Bitboard result = 0;
  for (int i = 0; i < 4; i++) {
    int f = square_file(s), r = square_rank(s);
    while (true) {
      f += steps[i][0];
      r += steps[i][1];
      if (f < 0 || f > 7 || r < 0 || r > 7) break;
      int nf = f + steps[i][0], nr = r + steps[i][1];
      // Looks one step further along the ray, so only the square where this ray ends is dropped. A
      // rook on a1 keeps a2 to a7 although they lie on the a-file edge, and loses only a8 and h1,
      // which leaves 12 squares.
      if (edge && (nf < 0 || nf > 7 || nr < 0 || nr > 7)) break;
      result |= 1ULL << (r * 8 + f);
      // Tested after the square has been added, so the blocker itself counts as attacked. The
      // break ends this ray only, and the next direction still runs.
      if (occ & (1ULL << (r * 8 + f))) break;
    }
  }
  return result;
}

// Each row is a (file, rank) step. Both tables need exactly four rows, because walk always reads
// four.
const int RookDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
const int BishopDirs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

int naive_count(Bitboard b) {
  int n = 0;
  for (int i = 0; i < 64; i++) n += (b >> i) & 1;
  return n;
}

// Every subset of every square's mask, plus random blockers outside the
// mask that must not change the result: proves this configuration's
// multiplier table has no harmful collision.
TEST_F(BitboardTest, SlidingLookupsMatchRayWalkForEveryOccupancySubset) {
  // The fixed seed gives the same blockers on every run, so a failing subset can be reproduced.
  std::mt19937_64 rng(12345);
  for (bool rook : {true, false}) {
    const int(*dirs)[2] = rook ? RookDirs : BishopDirs;
    for (Square s = SQ_A1; s <= SQ_H8; s++) {
      Bitboard mask = walk(s, 0, dirs, true);
      // A wrong mask ends the test here, since all subsets below are drawn from it.
      ASSERT_EQ(rook ? RMask[s] : BMask[s], mask) << square_to_string(s);
      int bits = naive_count(mask);
      for (int j = 0; j < (1 << bits); j++) {
        // Spreads the bits of j over the squares of the mask. The count check then shows that no
        // bit was lost: j = 5 must give two occupied squares.
        Bitboard occ = index_to_bitboard(j, mask);
        ASSERT_EQ(naive_count(occ), naive_count(uint64_t(j))) << "index_to_bitboard";
        // ANDing two random words sets about a quarter of the bits, and ~mask keeps them off the
        // relevant squares. The noise may fall on the last square of a ray, which is attacked
        // whether occupied or not, so the expected set is walked from occ without it.
        Bitboard noisy = occ | (rng() & rng() & ~mask);
        Bitboard expected = walk(s, occ, dirs, false);
        Bitboard got = rook ? rook_attacks_bb(s, noisy) : bishop_attacks_bb(s, noisy);
        ASSERT_EQ(got, expected) << (rook ? "rook " : "bishop ") << square_to_string(s) << " subset " << j;
      }
    }
  }
}

TEST_F(BitboardTest, RelevantBitCountsShiftsAndBlockLayout) {
  // Indexed by rank, then file. On d4 the bishop's relevant squares are e5, f6, g7, then c5, b6,
  // then c3, b2, then e3, f2, which makes 9.
  const int bishopBits[8][8] = {{6, 5, 5, 5, 5, 5, 5, 6}, {5, 5, 5, 5, 5, 5, 5, 5}, {5, 5, 7, 7, 7, 7, 5, 5},
                                {5, 5, 7, 9, 9, 7, 5, 5}, {5, 5, 7, 9, 9, 7, 5, 5}, {5, 5, 7, 7, 7, 7, 5, 5},
                                {5, 5, 5, 5, 5, 5, 5, 5}, {6, 5, 5, 5, 5, 5, 5, 6}};
  const int word = TARNWICK_64BIT ? 64 : 32;
  int rookTotal = 0, bishopTotal = 0;
  for (Square s = SQ_A1; s <= SQ_H8; s++) {
    int f = square_file(s), r = square_rank(s);
    int edges = (f == 0 || f == 7) + (r == 0 || r == 7);
    // Away from the edges a rook has 5 relevant squares on its file and 5 on its rank. Standing on
    // an edge file or rank adds one along that edge, so a4 has 11 and a1 has 12.
    int rookBits = 10 + edges;
    EXPECT_EQ(count_1s(RMask[s]), rookBits) << square_to_string(s);
    EXPECT_EQ(count_1s(BMask[s]), bishopBits[r][f]) << square_to_string(s);
    // The shift leaves as many top bits as the mask has squares. For a1 with 12 bits it is 52 in a
    // 64-bit word and 20 in a 32-bit one.
    EXPECT_EQ(RShift[s], word - rookBits);
    EXPECT_EQ(BShift[s], word - bishopBits[r][f]);
    // Compared before the totals grow, because a block starts where the previous ones end. Rook
    // blocks start at 0 for a1, 4096 for b1 and 6144 for c1.
    EXPECT_EQ(RAttackIndex[s], rookTotal);
    EXPECT_EQ(BAttackIndex[s], bishopTotal);
    rookTotal += 1 << rookBits;
    bishopTotal += 1 << bishopBits[r][f];
  }
  // Rooks need 4 x 4096 + 24 x 2048 + 36 x 1024 entries, bishops 4 x 64 + 44 x 32 + 12 x 128 + 4 x
  // 512. The array sizes must match these sums, so that the last block ends exactly at the end.
  EXPECT_EQ(rookTotal, 102400);
  EXPECT_EQ(bishopTotal, 5248);
  EXPECT_EQ(sizeof(RAttacks) / sizeof(Bitboard), 102400u);
  EXPECT_EQ(sizeof(BAttacks) / sizeof(Bitboard), 5248u);
}

TEST_F(BitboardTest, SlidingAttackExamples) {
  // The lookups run while the array is being built, and the loop below only compares. On a full
  // board each queen ray stops at its first square, which is why the king's steps serve as the
  // expected set.
  struct Case {
    const char* what;
    Bitboard got, want;
  } cases[] = {
      {"rook a1 empty", rook_attacks_bb(SQ_A1, 0), (FileABB | Rank1BB) & ~squares({SQ_A1})},
      {"rook a1 blocker a4", rook_attacks_bb(SQ_A1, squares({SQ_A4, SQ_A6})),
       (Rank1BB & ~squares({SQ_A1})) | squares({SQ_A2, SQ_A3, SQ_A4})},
      {"rook h8 boxed in", rook_attacks_bb(SQ_H8, squares({SQ_G8, SQ_H7, SQ_A1})), squares({SQ_G8, SQ_H7})},
      {"bishop d4 blocker f6", bishop_attacks_bb(SQ_D4, squares({SQ_F6, SQ_G7, SQ_B2})),
       squares({SQ_E5, SQ_F6, SQ_C3, SQ_B2, SQ_C5, SQ_B6, SQ_A7, SQ_E3, SQ_F2, SQ_G1})},
      {"queen d4 full board", queen_attacks_bb(SQ_D4, ~0ULL), StepAttackBB[WK][SQ_D4]},
      {"queen pseudo", QueenPseudoAttacks[SQ_E4], rook_attacks_bb(SQ_E4, 0) | bishop_attacks_bb(SQ_E4, 0)},
      {"rook pseudo", RookPseudoAttacks[SQ_C6], (FileCBB | Rank6BB) & ~squares({SQ_C6})},
      {"bishop pseudo h1", BishopPseudoAttacks[SQ_H1],
       squares({SQ_G2, SQ_F3, SQ_E4, SQ_D5, SQ_C6, SQ_B7, SQ_A8})},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// Sliders have just one step per direction here. The edge squares guard against wrapping: a white
// pawn on a2 (bit 8) shifted by 7 would land on h2 (bit 15), which is not a capture.
TEST_F(BitboardTest, StepAttackExamples) {
  struct Case {
    Piece p;
    Square s;
    Bitboard want;
  } cases[] = {
      {WN, SQ_A1, squares({SQ_B3, SQ_C2})},
      {BN, SQ_H8, squares({SQ_F7, SQ_G6})},
      {WP, SQ_H2, squares({SQ_G3})},
      {WP, SQ_A2, squares({SQ_B3})},
      {WP, SQ_E8, 0},
      {BP, SQ_A1, 0},
      {BP, SQ_E5, squares({SQ_D4, SQ_F4})},
      {WB, SQ_A1, squares({SQ_B2})},
      {BR, SQ_H1, squares({SQ_G1, SQ_H2})},
      {WK, SQ_H4, squares({SQ_G3, SQ_G4, SQ_G5, SQ_H3, SQ_H5})},
      {NO_PIECE, SQ_E4, 0},
      {Piece(7), SQ_E4, 0},
      {Piece(8), SQ_E4, 0},
      {Piece(15), SQ_E4, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StepAttackBB[c.p][c.s], c.want) << int(c.p) << " " << square_to_string(c.s);
}

// Knight and king steps against the distance rule, pawns against each
// other (a white pawn on s attacks t exactly when a black pawn on t
// attacks s), and the colours of each piece alike.
TEST_F(BitboardTest, StepAttacksFollowDistanceRules) {
  for (Square s = SQ_A1; s <= SQ_H8; s++)
    for (Square t = SQ_A1; t <= SQ_H8; t++) {
      int fd = file_distance(s, t), rd = rank_distance(s, t);
      bool knight = (fd == 1 && rd == 2) || (fd == 2 && rd == 1);
      bool king = square_distance(s, t) == 1;
      // Pawns move one way, so the signed rank difference is needed instead of rank_distance. From
      // the eighth rank no t qualifies, and the set must be empty.
      bool whitePawn = fd == 1 && int(square_rank(t)) == int(square_rank(s)) + 1;
      EXPECT_EQ(bit_is_set(StepAttackBB[WN][s], t), knight);
      EXPECT_EQ(bit_is_set(StepAttackBB[WK][s], t), king);
      EXPECT_EQ(bit_is_set(StepAttackBB[WQ][s], t), king);
      EXPECT_EQ(bit_is_set(StepAttackBB[WR][s], t), king && (fd == 0 || rd == 0));
      EXPECT_EQ(bit_is_set(StepAttackBB[WB][s], t), king && fd == 1 && rd == 1);
      EXPECT_EQ(bit_is_set(StepAttackBB[WP][s], t), whitePawn);
      // The indices are swapped, and as the loops visit every pair, this covers the whole black
      // pawn table.
      EXPECT_EQ(bit_is_set(StepAttackBB[BP][t], s), whitePawn);
    }
  // Starts after PAWN because pawn steps depend on the colour. A black piece's code is the white
  // one plus 8.
  for (int pt = PAWN + 1; pt <= KING; pt++)
    for (Square s = SQ_A1; s <= SQ_H8; s++) EXPECT_EQ(StepAttackBB[pt][s], StepAttackBB[pt + 8][s]);
}

TEST_F(BitboardTest, BetweenAndDirectionExamples) {
  EXPECT_EQ(BetweenBB[SQ_A1][SQ_H8], squares({SQ_B2, SQ_C3, SQ_D4, SQ_E5, SQ_F6, SQ_G7}));
  EXPECT_EQ(BetweenBB[SQ_H8][SQ_A1], BetweenBB[SQ_A1][SQ_H8]);
  EXPECT_EQ(BetweenBB[SQ_A1][SQ_B3], 0u);
  EXPECT_EQ(BetweenBB[SQ_E4][SQ_E5], 0u);
  // h1 and a2 are neighbouring bit numbers, 7 and 8, but share no line. Code that looked only at
  // the index difference would take this for a step east.
  EXPECT_EQ(BetweenBB[SQ_H1][SQ_A2], 0u);
  EXPECT_EQ(BetweenBB[SQ_H1][SQ_A8], squares({SQ_G2, SQ_F3, SQ_E4, SQ_D5, SQ_C6, SQ_B7}));
  EXPECT_EQ(squares_between(SQ_A8, SQ_A1), FileABB & ~squares({SQ_A1, SQ_A8}));

  // The field d names the line and is the same both ways, while sd also tells which way b lies
  // from a.
  struct Case {
    Square a, b;
    Direction d;
    SignedDirection sd;
  } cases[] = {
      {SQ_A1, SQ_H8, DIR_NE, SIGNED_DIR_NE},     {SQ_H8, SQ_A1, DIR_NE, SIGNED_DIR_SW},
      {SQ_H1, SQ_A8, DIR_NW, SIGNED_DIR_NW},     {SQ_B7, SQ_G2, DIR_NW, SIGNED_DIR_SE},
      {SQ_A4, SQ_H4, DIR_E, SIGNED_DIR_E},       {SQ_H4, SQ_A4, DIR_E, SIGNED_DIR_W},
      {SQ_E1, SQ_E8, DIR_N, SIGNED_DIR_N},       {SQ_E8, SQ_E2, DIR_N, SIGNED_DIR_S},
      {SQ_H1, SQ_A2, DIR_NONE, SIGNED_DIR_NONE}, {SQ_A2, SQ_H1, DIR_NONE, SIGNED_DIR_NONE},
      {SQ_A1, SQ_B3, DIR_NONE, SIGNED_DIR_NONE}, {SQ_D4, SQ_D4, DIR_NONE, SIGNED_DIR_NONE},
      {SQ_H2, SQ_A8, DIR_NONE, SIGNED_DIR_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(square_to_string(c.a) + "-" + square_to_string(c.b));
    EXPECT_EQ(direction_between_squares(c.a, c.b), c.d);
    EXPECT_EQ(signed_direction_between_squares(c.a, c.b), c.sd);
  }
}

// The between sets, rays and direction tables agree with each other and
// with the sliding lookups on an empty board.
TEST_F(BitboardTest, BetweenRaysAndDirectionsAreConsistent) {
  for (Square a = SQ_A1; a <= SQ_H8; a++) {
    EXPECT_EQ(BetweenBB[a][a], 0u);
    EXPECT_EQ(RookPseudoAttacks[a], RayBB[a][SIGNED_DIR_E] | RayBB[a][SIGNED_DIR_W] | RayBB[a][SIGNED_DIR_N] |
                                        RayBB[a][SIGNED_DIR_S]);
    EXPECT_EQ(BishopPseudoAttacks[a], RayBB[a][SIGNED_DIR_NE] | RayBB[a][SIGNED_DIR_SW] |
                                          RayBB[a][SIGNED_DIR_NW] | RayBB[a][SIGNED_DIR_SE]);
    for (Square b = SQ_A1; b <= SQ_H8; b++) {
      int sd = SignedDirectionTable[a][b];
      bool aligned = a != b && bit_is_set(QueenPseudoAttacks[a], b);
      // Must hold before going on, since sd selects the rays compared below.
      ASSERT_EQ(sd != SIGNED_DIR_NONE, aligned) << square_to_string(a) << square_to_string(b);
      EXPECT_EQ(BetweenBB[a][b], BetweenBB[b][a]);
      if (!aligned) {
        EXPECT_EQ(BetweenBB[a][b], 0u);
        EXPECT_EQ(DirectionTable[a][b], DIR_NONE);
        continue;
      }
      // Opposite signed directions differ only in their lowest bit. Halving therefore gives the
      // undirected line, and flipping that bit gives the way back.
      EXPECT_EQ(DirectionTable[a][b], sd / 2);
      EXPECT_EQ(SignedDirectionTable[b][a], sd ^ 1);
      EXPECT_TRUE(bit_is_set(RayBB[a][sd], b));
      // From a1 to d4 the ray b2 to h8 loses e5 to h8, which lie beyond d4, and d4 itself, leaving
      // b2 and c3.
      EXPECT_EQ(BetweenBB[a][b], RayBB[a][sd] & ~RayBB[b][sd] & ~SetMaskBB[b]);
      // Reaches the same set by another path: a blocker on b stops the queen there, and the ray
      // keeps only that direction.
      EXPECT_EQ(BetweenBB[a][b], RayBB[a][sd] & queen_attacks_bb(a, SetMaskBB[b]) & ~SetMaskBB[b]);
    }
  }
}

TEST_F(BitboardTest, PawnMasksAndFileMasks) {
  EXPECT_EQ(PassedPawnMask[WHITE][SQ_A7], squares({SQ_A8, SQ_B8}));
  EXPECT_EQ(passed_pawn_mask(BLACK, SQ_E2), squares({SQ_D1, SQ_E1, SQ_F1}));
  EXPECT_EQ(PassedPawnMask[WHITE][SQ_H8], 0u);
  // The outpost mask covers only the neighbouring files ahead, whereas the passed pawn mask
  // includes the pawn's own file.
  EXPECT_EQ(OutpostMask[BLACK][SQ_H5], squares({SQ_G1, SQ_G2, SQ_G3, SQ_G4}));
  EXPECT_EQ(outpost_mask(WHITE, SQ_D6), squares({SQ_C7, SQ_C8, SQ_E7, SQ_E8}));
  EXPECT_EQ(NeighboringFilesBB[FILE_A], FileBBB);
  EXPECT_EQ(NeighboringFilesBB[FILE_H], FileGBB);
  EXPECT_EQ(ThisAndNeighboringFilesBB[FILE_E], FileDBB | FileEBB | FileFBB);
  EXPECT_EQ(InFrontBB[WHITE][RANK_8], 0u);
  EXPECT_EQ(InFrontBB[BLACK][RANK_1], 0u);
  EXPECT_EQ(in_front_bb(WHITE, SQ_C6), Rank7BB | Rank8BB);
  EXPECT_EQ(behind_bb(WHITE, SQ_C2), Rank1BB);
  EXPECT_EQ(squares_in_front_of(BLACK, SQ_C3), squares({SQ_C2, SQ_C1}));
  EXPECT_EQ(squares_behind(BLACK, SQ_C6), squares({SQ_C7, SQ_C8}));
  EXPECT_EQ(relative_rank_bb(BLACK, RANK_2), Rank7BB);
  // These literals pin the bit layout itself: the h-file is the top bit of each byte, and the
  // eighth rank is the highest byte.
  EXPECT_EQ(FileHBB, 0x8080808080808080ULL);
  EXPECT_EQ(Rank8BB, 0xFF00000000000000ULL);
  for (Square s = SQ_A1; s <= SQ_H8; s++) {
    EXPECT_TRUE(bit_is_set(SquaresByColorBB[square_color(s)], s));
    EXPECT_FALSE(bit_is_set(SquaresByColorBB[square_color(s) ^ 1], s));
    EXPECT_TRUE(bit_is_set(file_bb(s) & rank_bb(s), s));
  }
}

TEST_F(BitboardTest, SetAndClearMasks) {
  // The SQ_NONE entries are neutral: OR with 0 and AND with all ones leave a board unchanged.
  // Setting or clearing SQ_NONE must likewise change nothing.
  EXPECT_EQ(SetMaskBB[SQ_NONE], 0u);
  EXPECT_EQ(ClearMaskBB[SQ_NONE], ~0ULL);
  Bitboard b = squares({SQ_C3, SQ_H8});
  set_bit(&b, SQ_NONE);
  clear_bit(&b, SQ_NONE);
  EXPECT_EQ(b, squares({SQ_C3, SQ_H8}));
  set_bit(&b, SQ_A1);
  clear_bit(&b, SQ_H8);
  EXPECT_EQ(b, squares({SQ_A1, SQ_C3}));
  EXPECT_FALSE(bit_is_set(b, SQ_NONE));
  for (int i = 0; i < 256; i++) EXPECT_EQ(BitCount8Bit[i], naive_count(uint64_t(i)));
}

// The lowest set bit must come first. The cases gather around h4 (bit 31) and a5 (bit 32), where
// one 32-bit half meets the other.
TEST_F(BitboardTest, BitScansAcrossBothHalves) {
  struct Case {
    Bitboard b;
    Square first;
  } cases[] = {
      {squares({SQ_H8}), SQ_H8},
      {squares({SQ_A1}), SQ_A1},
      {squares({SQ_H4}), SQ_H4},
      {squares({SQ_A5}), SQ_A5},
      {squares({SQ_A5, SQ_H8}), SQ_A5},
      {squares({SQ_H4, SQ_A5}), SQ_H4},
      {~0ULL, SQ_A1},
      {0xFFFFFFFF00000000ULL, SQ_A5},
      {squares({SQ_B1, SQ_G7}), SQ_B1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first_1(c.b), c.first);
    Bitboard b = c.b;
    EXPECT_EQ(pop_1st_bit(&b), c.first);
    EXPECT_EQ(b, c.b & ~SetMaskBB[c.first]);
  }
  Bitboard h8 = squares({SQ_H8});
  pop_1st_bit(&h8);
  EXPECT_EQ(h8, 0u);

  std::mt19937_64 rng(7);
  for (int i = 0; i < 2000; i++) {
    // The copy keeps the original bits while b is emptied. Going through the squares in ascending
    // order gives the exact order in which they must be popped, and nothing may remain at the end.
    Bitboard b = rng() & rng(), copy = b;
    for (Square s = SQ_A1; s <= SQ_H8; s++)
      if (copy & (1ULL << s)) {
        ASSERT_EQ(first_1(b), s);
        ASSERT_EQ(pop_1st_bit(&b), s);
      }
    ASSERT_EQ(b, 0u);
  }
}

TEST_F(BitboardTest, PopulationCountsMatchNaiveCount) {
  std::mt19937_64 rng(99);
  // The last value has exactly 15 bits set, the most that count_1s_max_15 is asked to count.
  const Bitboard fixed[] = {0, ~0ULL, 1, 1ULL << 63, 0xFFFFFFFFULL, 0xFFFFFFFF00000000ULL, 0x7FFFULL << 40};
  for (Bitboard b : fixed) {
    EXPECT_EQ(count_1s(b), naive_count(b));
    if (naive_count(b) <= 15) {
      EXPECT_EQ(count_1s_max_15(b), naive_count(b));
    }
  }
  for (int i = 0; i < 20000; i++) {
    Bitboard b = rng();
    if (i & 1) b &= rng();
    ASSERT_EQ(count_1s(b), naive_count(b)) << std::hex << b;
    // Clearing the lowest bit until 15 remain tends to leave the higher squares. The separate
    // small value, with about 8 bits set, also brings in sparse boards that keep their low ones.
    Bitboard sparse = b;
    while (naive_count(sparse) > 15) sparse &= sparse - 1;
    ASSERT_EQ(count_1s_max_15(sparse), naive_count(sparse)) << std::hex << sparse;
    Bitboard small = rng() & rng() & rng();
    if (naive_count(small) <= 15) {
      ASSERT_EQ(count_1s_max_15(small), naive_count(small)) << std::hex << small;
    }
  }
}

#if !TARNWICK_64BIT
TEST_F(BitboardTest, BitTableFollowsItsRule) {
  bool seen[64] = {};
  for (int s = 0; s < 64; s++) {
    // Sets bits 0 to s, which is what b ^ (b - 1) yields for any board whose lowest bit is s.
    // Folding the halves and keeping the top six bits of the product gives a slot from 0 to 63.
    // For s = 0 the fold is 1 and the slot 30; for s = 63 the fold is 0 and the slot 0.
    uint64_t x = (1ULL << s) ^ ((1ULL << s) - 1);
    uint32_t fold = uint32_t(x) ^ uint32_t(x >> 32);
    int slot = int((fold * 0x783A9B23u) >> 26);
    // With 64 squares and 64 slots, no repeat means that every slot is used exactly once.
    EXPECT_FALSE(seen[slot]);
    seen[slot] = true;
    EXPECT_EQ(BitTable[slot], s);
  }
}
#endif

TEST_F(BitboardTest, PrintBitboard) {
  testing::internal::CaptureStdout();
  print_bitboard(squares({SQ_A1, SQ_H8}));
  std::string out = testing::internal::GetCapturedStdout();
  const std::string line = "+---+---+---+---+---+---+---+---+\n";
  const std::string blank = "|   |   |   |   |   |   |   |   |\n";
  // The eighth rank is printed first, so h8 is at the right end of the top row and a1 at the left
  // end of the bottom one.
  std::string want = line + "|   |   |   |   |   |   |   | X |\n";
  for (int i = 0; i < 6; i++) want += line + blank;
  want += line + "| X |   |   |   |   |   |   |   |\n" + line;
  EXPECT_EQ(out, want);
}

}  // namespace
