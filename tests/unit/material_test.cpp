// The material table: which endgame function each configuration gets, the
// scale factors of pawnless sides, the imbalance polynomial worked by hand,
// the space weight and the sharing of entries.
#include "material.h"

#include <gtest/gtest.h>

#include <string>

#include "endgame.h"
#include "engine_setup.h"
#include "evalweights.h"
#include "position.h"

namespace {

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class MaterialTest : public testing::Test {
 protected:
  void SetUp() override { ensure_engine_initialized(); }

  // The entry for fen in this test's table (null on a bad FEN).
  MaterialInfo* info(const std::string& fen, Position& pos) {
    if (!pos.from_fen(fen)) {
      ADD_FAILURE() << "bad test position " << fen;
      return nullptr;
    }
    return table.get_material_info(pos);
  }

  MaterialInfoTable table{MaterialTableSize};
};

TEST_F(MaterialTest, StartPosition) {
  Position pos;
  MaterialInfo* mi = info(StartFen, pos);
  ASSERT_NE(mi, nullptr);
  EXPECT_EQ(mi->material_value(), 0);
  EXPECT_EQ(mi->space_weight(), 64);  // (2 + 2 + 2 + 2) squared
  EXPECT_FALSE(mi->specialized_eval_exists());
  for (Color c : {WHITE, BLACK}) {
    EXPECT_EQ(mi->scaling_function(c), nullptr);
    EXPECT_EQ(mi->scale_factor(pos, c), SCALE_FACTOR_NORMAL);
  }
}

// King against king has material key 0, the key a blank slot would have.
TEST_F(MaterialTest, KingAgainstKingOnAFreshTable) {
  Position pos;
  MaterialInfo* mi = info("4k3/8/8/8/8/8/8/4K3 w - - 0 1", pos);
  ASSERT_NE(mi, nullptr);
  EXPECT_EQ(pos.get_material_key(), Key(0));
  ASSERT_EQ(mi->evaluation_function(), &EvaluateKmmKm);
  EXPECT_EQ(mi->evaluate(pos), VALUE_DRAW);
}

TEST_F(MaterialTest, FunctionsChosenByRule) {
  struct Case {
    const char* fen;
    const EndgameEvaluationFunctionBase* eval;
    const EndgameScalingFunctionBase* white;
    const EndgameScalingFunctionBase* black;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", &EvaluateKmmKm, nullptr, nullptr},
      {"4k3/8/8/3b4/8/8/8/1N2K3 w - - 0 1", &EvaluateKmmKm, nullptr, nullptr},
      {"4k3/8/8/3b4/8/8/8/2BNK3 w - - 0 1", &EvaluateKmmKm, nullptr, nullptr},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", &EvaluateKXK, nullptr, nullptr},
      {"r3k3/8/8/8/8/8/8/4K3 w - - 0 1", &EvaluateKKX, nullptr, nullptr},
      {"4k3/8/8/8/8/8/8/1N1QK3 w - - 0 1", &EvaluateKXK, nullptr, nullptr},
      // A lone bishop with pawns, for either colour.
      {"4k3/8/8/8/8/8/PP6/2B1K3 w - - 0 1", nullptr, &ScaleKBPsK, nullptr},
      {"2b1k3/pp6/8/8/8/8/8/4K3 w - - 0 1", nullptr, nullptr, &ScaleKKBPs},
      // Queen against rook and pawns, for either colour; not against rook,
      // knight and pawns.
      {"6k1/6p1/5r2/8/4K3/8/8/3Q4 w - - 0 1", nullptr, &ScaleKQKRPs, nullptr},
      {"3q4/8/8/4k3/8/5R2/6P1/6K1 w - - 0 1", nullptr, nullptr, &ScaleKRPsKQ},
      {"n5k1/6p1/5r2/8/4K3/8/8/3Q4 w - - 0 1", nullptr, nullptr, nullptr},
      // Kings and pawns.
      {"4k3/8/8/8/8/8/PP6/4K3 w - - 0 1", nullptr, &ScaleKPsK, nullptr},
      {"4k3/pp6/8/8/8/8/8/4K3 w - - 0 1", nullptr, nullptr, &ScaleKKPs},
      {"4k3/p7/8/8/8/8/P7/4K3 w - - 0 1", nullptr, &ScaleKPKPw, &ScaleKPKPb},
      {"4k3/p7/8/8/8/8/PP6/4K3 w - - 0 1", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    Position pos;
    MaterialInfo* mi = info(c.fen, pos);
    ASSERT_NE(mi, nullptr);
    EXPECT_EQ(mi->evaluation_function(), c.eval) << c.fen;
    EXPECT_EQ(mi->scaling_function(WHITE), c.white) << c.fen;
    EXPECT_EQ(mi->scaling_function(BLACK), c.black) << c.fen;
  }
}

TEST_F(MaterialTest, FunctionsFoundByKey) {
  Position pos;
  MaterialInfo* mi = info("4k3/8/8/8/8/8/8/1N1NK3 w - - 0 1", pos);
  ASSERT_NE(mi, nullptr);
  EXPECT_NE(dynamic_cast<const EvaluationFunction<KNNK>*>(mi->evaluation_function()), nullptr);

  // KRPKR for the side with the pawn; the rest of the entry untouched.
  for (const char* fen : {"4k3/r7/8/8/8/8/P7/R3K3 w - - 0 1", "r3k3/p7/8/8/8/8/8/4K2R w - - 0 1"}) {
    mi = info(fen, pos);
    ASSERT_NE(mi, nullptr);
    Color strong = pos.piece_count(WHITE, PAWN) ? WHITE : BLACK;
    const EndgameScalingFunctionBase* f = mi->scaling_function(strong);
    ASSERT_NE(dynamic_cast<const ScalingFunction<KRPKR>*>(f), nullptr) << fen;
    EXPECT_EQ(f->stronger_side(), strong);
    EXPECT_EQ(mi->scaling_function(opposite_color(strong)), nullptr);
    EXPECT_EQ(mi->material_value(), 0);
    EXPECT_EQ(mi->space_weight(), 0);
    EXPECT_EQ(mi->scale_factor(pos, opposite_color(strong)), SCALE_FACTOR_NORMAL);
  }
}

// The imbalance by the polynomial's rule, from piece counts by colour
// (bishop pair, pawns, knights, bishops, rooks, queens), with the
// redundancy penalties of a side with a rook; in 1/16, truncated.
int imbalance_of(const int count[2][6]) {
  int v = 0;
  for (int c = 0; c < 2; c++) {
    const int sign = c == 0 ? 1 : -1;
    if (count[c][4] > 0) v -= sign * ((count[c][4] - 1) * RedundantRookPenalty + count[c][5] * RedundantQueenPenalty);
    for (int i = 0; i < 6; i++) {
      if (!count[c][i]) continue;
      int term = LinearCoefficients[i];
      for (int j = 0; j <= i; j++)
        term += QuadraticCoefficientsSameColor[i][j] * count[c][j] +
                QuadraticCoefficientsOppositeColor[i][j] * count[1 - c][j];
      v += sign * count[c][i] * term;
    }
  }
  return v / 16;
}

const int RookBishop[6] = {0, 0, 0, 1, 1, 0}, Rook[6] = {0, 0, 0, 0, 1, 0};
const int KnightPawn[6] = {0, 1, 1, 0, 0, 0}, Pawn[6] = {0, 1, 0, 0, 0, 0};

int imbalance_of(const int (&white)[6], const int (&black)[6]) {
  int count[2][6];
  for (int i = 0; i < 6; i++) {
    count[0][i] = white[i];
    count[1][i] = black[i];
  }
  return imbalance_of(count);
}

TEST_F(MaterialTest, FactorsAndImbalance) {
  struct Case {
    const char* fen;
    int value, white, black;  // imbalance, scale factors
  } cases[] = {
      // Rook against rook: equal material, both factors 0.
      {"r3k3/8/8/8/8/8/8/4K2R w - - 0 1", 0, 0, 0},
      // Rook and bishop against rook: 12 for the stronger side (one bishop,
      // a minor piece ahead), 6 for the other; imbalance (119 - 180) / 16 =
      // -3 with the weights as first set.
      {"r3k3/8/8/8/8/8/8/2B1K2R w - - 0 1", imbalance_of(RookBishop, Rook), 12, 6},
      {"2b1k2r/8/8/8/8/8/8/R3K3 w - - 0 1", imbalance_of(Rook, RookBishop), 6, 12},
      // Knight and pawn against pawn: (-964 + 121) / 16, truncated: -52.
      {"k7/4p3/8/8/8/8/3NP3/7K w - - 0 1", imbalance_of(KnightPawn, Pawn), 64, 64},
      {"k7/3np3/8/8/8/8/4P3/7K w - - 0 1", imbalance_of(Pawn, KnightPawn), 64, 64},
  };
  // The rule reproduces the figures worked by hand for the weights first set.
  if (LinearCoefficients[0] == 1617 && RedundantRookPenalty == 550) {
    EXPECT_EQ(imbalance_of(RookBishop, Rook), -3);
    EXPECT_EQ(imbalance_of(KnightPawn, Pawn), -52);
  }
  for (const Case& c : cases) {
    Position pos;
    MaterialInfo* mi = info(c.fen, pos);
    ASSERT_NE(mi, nullptr);
    EXPECT_EQ(mi->material_value(), c.value) << c.fen;
    EXPECT_EQ(mi->scale_factor(pos, WHITE), c.white) << c.fen;
    EXPECT_EQ(mi->scale_factor(pos, BLACK), c.black) << c.fen;
  }
}

TEST_F(MaterialTest, SpaceWeight) {
  struct Case {
    const char* fen;
    int weight;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/R1BQKBNR w KQkq - 0 1", 49},  // seven minors
      {"r2qk2r/pppppppp/8/8/8/8/PPPPPPPP/R2QK2R w KQkq - 0 1", 0},       // 10122, too little
  };
  for (const Case& c : cases) {
    Position pos;
    MaterialInfo* mi = info(c.fen, pos);
    ASSERT_NE(mi, nullptr);
    EXPECT_EQ(mi->space_weight(), c.weight) << c.fen;
  }
}

TEST_F(MaterialTest, SameMaterialSharesOneEntry) {
  Position a, b;
  MaterialInfo* first = info(StartFen, a);
  MaterialInfo* second = info("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", b);
  EXPECT_EQ(first, second);
  EXPECT_EQ(second->material_key(), a.get_material_key());
}

}  // namespace
