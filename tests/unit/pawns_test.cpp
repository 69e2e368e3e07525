// The pawn structure table: scores of small structures worked out by hand,
// passed pawns, half-open files, storm values, shelters and their cache, and
// empty slots that never pass for a pawnless position.
#include "pawns.h"

#include <gtest/gtest.h>

#include <string>

#include "engine_setup.h"
#include "evalweights.h"
#include "position.h"

namespace {

Position from_fen(const std::string& fen) {
  Position pos;
  EXPECT_TRUE(pos.from_fen(fen)) << fen;
  return pos;
}

class PawnsTest : public testing::Test {
 protected:
  void SetUp() override { ensure_engine_initialized(); }
  PawnInfoTable table{PawnTableSize};
};

struct StructureCase {
  const char* what;
  const char* fen;
  int mg, eg;
  Bitboard passed;
  int ksStorm[2], qsStorm[2];
};

// Storm values of a colour without pawn levers: the open-file bonuses of its
// pawnless files plus the table entries of its pawns.
const StructureCase StructureCases[] = {
    // No pawns: all files half-open for both, 31+31+18 and 26+42+26.
    {"no pawns", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 0, {80, 80}, {94, 94}},
    // c2 and c3: both isolated and unopposed (40 + 20, 35 + 17 each), c3
    // doubled (23, 48); both passed, only c3 recorded. The c2 pawn stands on
    // QStormTable -22, c3 on -10.
    {"doubled isolated pair",
     "4k3/8/8/8/8/2P5/2P5/4K3 w - - 0 1",
     -(2 * (IsolatedPawnMidgamePenalty[FILE_C] + IsolatedPawnMidgamePenalty[FILE_C] / 2) +
       DoubledPawnMidgamePenalty[FILE_C]),
     -(2 * (IsolatedPawnEndgamePenalty[FILE_C] + IsolatedPawnEndgamePenalty[FILE_C] / 2) +
       DoubledPawnEndgamePenalty[FILE_C]),
     (1ULL << SQ_C3),
     {80 - 18, 80},
     {94 - 22 - 10, 94}},
    // c5, d4, e5 against d5: c5 and e5 passed chain pawns (13 and 14, -1
    // each); d4 opposed, neither backward nor a candidate; d5 isolated but
    // opposed (40, 35 without the extra half). Storms: c5 (rank 5) 23, e5 0;
    // for Black d5 stands on its fourth rank: KStorm 0, QStorm 12.
    {"opposed pawn",
     "4k3/8/8/2PpP3/3P4/8/8/4K3 w - - 0 1",
     ChainMidgameBonus[FILE_C] + ChainMidgameBonus[FILE_E] + IsolatedPawnMidgamePenalty[FILE_D],
     ChainEndgameBonus[FILE_C] + ChainEndgameBonus[FILE_E] + IsolatedPawnEndgamePenalty[FILE_D],
     (1ULL << SQ_C5) | (1ULL << SQ_E5),
     {31 + 31 + 1, 31 + 31 + 18},
     {26 + 42 + 26 + 23 + 12, 94 + 12}},
    // Two white passed pawns on the e-file: only the front one counts.
    {"passed pawns on one file",
     "4k3/8/8/4P3/8/4P3/8/4K3 w - - 0 1",
     -(2 * (IsolatedPawnMidgamePenalty[FILE_E] + IsolatedPawnMidgamePenalty[FILE_E] / 2) +
       DoubledPawnMidgamePenalty[FILE_E]),
     -(2 * (IsolatedPawnEndgamePenalty[FILE_E] + IsolatedPawnEndgamePenalty[FILE_E] / 2) +
       DoubledPawnEndgamePenalty[FILE_E]),
     (1ULL << SQ_E5),
     {80 - 15 + 1, 80},
     {94 - 6 + 0, 94}},
    // A lever on the kingside: g4 against h5 (distance 1). White's g4: table
    // 1, lever on the h-file 4 x (-8 - 2); Black's h5 (its h4): table 1,
    // lever g4 2 x (-8 - 2). Both isolated and unopposed: g 36 + 18 and
    // 35 + 17 against h 25 + 12 and 30 + 15.
    {"kingside lever",
     "4k3/8/8/7p/6P1/8/8/4K3 w - - 0 1",
     -(IsolatedPawnMidgamePenalty[FILE_G] + IsolatedPawnMidgamePenalty[FILE_G] / 2) +
         (IsolatedPawnMidgamePenalty[FILE_H] + IsolatedPawnMidgamePenalty[FILE_H] / 2),
     -(IsolatedPawnEndgamePenalty[FILE_G] + IsolatedPawnEndgamePenalty[FILE_G] / 2) +
         (IsolatedPawnEndgamePenalty[FILE_H] + IsolatedPawnEndgamePenalty[FILE_H] / 2),
     0,
     {80 + 1 - 40, 80 + 1 - 20},
     {52, 68}},
};

TEST_F(PawnsTest, StructureScores) {
  for (const StructureCase& c : StructureCases) {
    Position pos = from_fen(c.fen);
    PawnInfo* pi = table.get_pawn_info(pos);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pi->mg_value(), Value(c.mg));
    EXPECT_EQ(pi->eg_value(), Value(c.eg));
    EXPECT_EQ(pi->passed_pawns(), c.passed);
    for (Color col = WHITE; col <= BLACK; col++) {
      EXPECT_EQ(pi->kingside_storm_value(col), Value(c.ksStorm[col])) << col;
      EXPECT_EQ(pi->queenside_storm_value(col), Value(c.qsStorm[col])) << col;
    }
  }
}

TEST_F(PawnsTest, PawnAttacksAndFiles) {
  Position pos = from_fen("4k3/p6p/8/8/8/8/P3P2P/4K3 w - - 0 1");
  PawnInfo* pi = table.get_pawn_info(pos);
  // No wrap across the board edge.
  EXPECT_EQ(pi->pawn_attacks(WHITE), (1ULL << SQ_B3) | (1ULL << SQ_D3) | (1ULL << SQ_F3) | (1ULL << SQ_G3));
  EXPECT_EQ(pi->pawn_attacks(BLACK), (1ULL << SQ_B6) | (1ULL << SQ_G6));
  for (File f = FILE_A; f <= FILE_H; f++) {
    EXPECT_EQ(pi->file_is_half_open(WHITE, f), f != FILE_A && f != FILE_E && f != FILE_H) << f;
    EXPECT_EQ(pi->file_is_half_open(BLACK, f), f != FILE_A && f != FILE_H) << f;
  }
  EXPECT_FALSE(pi->has_open_file_to_left(WHITE, FILE_B));
  EXPECT_TRUE(pi->has_open_file_to_left(WHITE, FILE_C));
  EXPECT_FALSE(pi->has_open_file_to_right(BLACK, FILE_G));
  EXPECT_TRUE(pi->has_open_file_to_right(BLACK, FILE_F));
  EXPECT_FALSE(pi->has_open_file_to_right(WHITE, FILE_H));
}

TEST_F(PawnsTest, ShelterAndItsCache) {
  Position pos = from_fen("4k3/8/8/8/8/6P1/5PPP/6K1 w - - 0 1");
  PawnInfo* pi = table.get_pawn_info(pos);
  EXPECT_EQ(pi->cached_king_square(WHITE), SQ_NONE);
  EXPECT_EQ(pi->get_king_shelter(pos, WHITE, SQ_G1), 64 * 3 + 32);
  EXPECT_EQ(pi->cached_king_square(WHITE), SQ_G1);

  pos = from_fen("4k3/8/8/8/8/5PPP/5PPP/6K1 w - - 0 1");
  pi = table.get_pawn_info(pos);
  EXPECT_EQ(pi->get_king_shelter(pos, WHITE, SQ_G1), 288);
  EXPECT_EQ(pi->get_king_shelter(pos, WHITE, SQ_G1), 288);
  // Eight pawns in front of a black king: 3 x 64 + 3 x 32 + 2 x 16; from g7
  // only the ranks ahead count.
  pos = from_fen("6k1/5ppp/5ppp/6pp/8/8/8/4K3 b - - 0 1");
  pi = table.get_pawn_info(pos);
  EXPECT_EQ(pi->get_king_shelter(pos, BLACK, SQ_G8), 320);
  EXPECT_EQ(pi->get_king_shelter(pos, BLACK, SQ_G7), 64 * 3 + 32 * 2);
  EXPECT_EQ(pi->cached_king_square(BLACK), SQ_G7);
}

// A pawnless position has pawn key 0, which a cleared slot must not fake:
// the entry found is the computed one, with every file half-open.
TEST_F(PawnsTest, EmptySlotsNeverMatch) {
  Position pos = from_fen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  ASSERT_EQ(pos.get_pawn_key(), Key(0));
  PawnInfo* pi = table.get_pawn_info(pos);
  EXPECT_EQ(pi->get_key(), Key(0));
  EXPECT_TRUE(pi->file_is_half_open(WHITE, FILE_A));
  EXPECT_EQ(pi->kingside_storm_value(BLACK), Value(80));
  EXPECT_EQ(pi, table.get_pawn_info(pos));
  // And a position with pawns gets its own, computed entry on a hit too.
  Position other = from_fen("4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1");
  PawnInfo* po = table.get_pawn_info(other);
  EXPECT_EQ(po->get_key(), other.get_pawn_key());
  EXPECT_EQ(table.get_pawn_info(other), po);
}

}  // namespace
