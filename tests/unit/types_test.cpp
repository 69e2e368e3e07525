// Scalar types: square arithmetic, piece codes and score conversions.
#include <gtest/gtest.h>

#include "piece.h"
#include "square.h"
#include "value.h"

namespace {

TEST(TypesTest, SquareFunctions) {
  // Ranks count from the given side's own edge, so a7 is White's seventh rank but Black's second.
  EXPECT_EQ(relative_rank(BLACK, SQ_A7), RANK_2);
  EXPECT_EQ(relative_rank(WHITE, SQ_A7), RANK_7);
  EXPECT_EQ(relative_square(BLACK, SQ_E1), SQ_E8);
  EXPECT_EQ(relative_square(WHITE, SQ_E1), SQ_E1);
  EXPECT_EQ(flip_square(SQ_A1), SQ_A8);
  EXPECT_EQ(flop_square(SQ_A1), SQ_H1);
  EXPECT_EQ(flop_square(SQ_C5), SQ_F5);
  EXPECT_EQ(make_square(FILE_H, RANK_1), SQ_H1);
  EXPECT_EQ(make_square(FILE_A, RANK_8), SQ_A8);
  EXPECT_EQ(square_color(SQ_A1), 0);
  EXPECT_EQ(square_color(SQ_H1), 1);
  EXPECT_EQ(square_color(SQ_D1), 1);
  EXPECT_EQ(square_color(SQ_H8), 0);
  // The distance is the larger of the file and rank distances, not their sum: b2 to d3 is two
  // files and one rank apart and gives 2.
  EXPECT_EQ(square_distance(SQ_A1, SQ_H8), 7);
  EXPECT_EQ(square_distance(SQ_B2, SQ_D3), 2);
  EXPECT_EQ(file_distance(SQ_H1, SQ_A8), 7);
  EXPECT_EQ(rank_distance(SQ_H1, SQ_A8), 7);
  EXPECT_EQ(square_to_string(SQ_E4), "e4");
  EXPECT_EQ(square_to_string(SQ_H8), "h8");
  EXPECT_EQ(file_from_char('g'), FILE_G);
  EXPECT_EQ(rank_from_char('3'), RANK_3);
  EXPECT_EQ(pawn_push(WHITE), DELTA_N);
  EXPECT_EQ(pawn_push(BLACK), DELTA_S);
  EXPECT_FALSE(square_is_ok(SQ_NONE));
  EXPECT_TRUE(square_is_ok(SQ_H8));
  EXPECT_EQ(opposite_color(BLACK), WHITE);
}

TEST(TypesTest, PieceCodes) {
  EXPECT_EQ(piece_of_color_and_type(BLACK, QUEEN), BQ);
  EXPECT_EQ(piece_of_color_and_type(WHITE, KNIGHT), WN);
  EXPECT_EQ(type_of_piece(BK), KING);
  EXPECT_EQ(type_of_piece(EMPTY), NO_PIECE_TYPE);
  EXPECT_EQ(color_of_piece(BP), BLACK);
  EXPECT_EQ(color_of_piece(WK), WHITE);
  // An empty square matches neither colour.
  EXPECT_EQ(int(color_of_piece(EMPTY)), 2);
  EXPECT_NE(color_of_piece(EMPTY), WHITE);
  EXPECT_NE(color_of_piece(EMPTY), BLACK);
  EXPECT_EQ(int(color_of_piece(OUTSIDE)), 2);
  // The codes combine as bits: 1 for diagonal sliders, 2 for straight ones, and 3, which is 1 | 2,
  // for the queen that does both.
  for (Piece p : {WB, BB}) EXPECT_EQ(SlidingArray[p], 1);
  for (Piece p : {WR, BR}) EXPECT_EQ(SlidingArray[p], 2);
  for (Piece p : {WQ, BQ}) EXPECT_EQ(SlidingArray[p], 3);
  for (Piece p : {NO_PIECE, WP, WN, WK, BP, BN, BK, EMPTY, OUTSIDE}) EXPECT_FALSE(piece_is_slider(p));
  EXPECT_EQ(piece_value_midgame(ROOK), RookValueMidgame);
  EXPECT_EQ(PieceValueEndgame[BQ], QueenValueEndgame);
  for (int p : {0, 6, 7, 8, 14, 15, 16}) {
    EXPECT_EQ(PieceValueMidgame[p], VALUE_ZERO) << p;
    EXPECT_EQ(PieceValueEndgame[p], VALUE_ZERO) << p;
  }
}

TEST(TypesTest, TranspositionTableScoreConversion) {
  struct Case {
    // Both conversions take v as input, so a row is not a round trip: at ply 5, 29900 is stored as
    // 29905, but a stored 29900 reads as 29895. Scores within 29899 of zero pass unchanged.
    int v, ply, toTT, fromTT;
  } cases[] = {
      {29899, 5, 29899, 29899},
      {-29899, 5, -29899, -29899},
      {29900, 5, 29905, 29895},
      {-29900, 5, -29905, -29895},
      {0, 7, 0, 0},
      {29990, 3, 29993, 29987},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(value_to_tt(Value(c.v), c.ply), Value(c.toTT)) << c.v;
    EXPECT_EQ(value_from_tt(Value(c.v), c.ply), Value(c.fromTT)) << c.v;
  }
  // The range shrinks by p at both ends because storing moves a mate score p further from zero: at
  // ply 99 the largest value, 29901, is stored as exactly 30000.
  for (int p : {0, 1, 17, 99})
    for (int v = -30000 + p; v <= 30000 - p; v++)
      ASSERT_EQ(value_from_tt(value_to_tt(Value(v), p), p), Value(v));
  EXPECT_EQ(value_mate_in(3), Value(29997));
  EXPECT_EQ(value_mated_in(2), Value(-29998));
}

// Mate text starts at 29800, lower than the 29900 at which table scores shift. Plies round up to
// moves for the winning side: 29997 is three plies from mate and prints as "mate 2".
TEST(TypesTest, ScoreText) {
  struct Case {
    int v;
    const char* text;
  } cases[] = {
      {396, "cp 200"},     {-99, "cp -50"},       {-1, "cp 0"},        {0, "cp 0"},
      {29799, "cp 15050"}, {-29799, "cp -15050"}, {29800, "mate 100"}, {29999, "mate 1"},
      {29997, "mate 2"},   {-29998, "mate -1"},   {-30000, "mate 0"},  {-29800, "mate -100"},
  };
  for (const Case& c : cases) EXPECT_EQ(value_to_string(Value(c.v)), c.text) << c.v;
  EXPECT_EQ(value_to_centipawns(Value(-1)), 0);
  EXPECT_EQ(value_to_centipawns(Value(-197)), -99);
  EXPECT_EQ(value_to_centipawns(Value(198)), 100);
  // This direction uses 256 units per pawn while value_to_centipawns uses 198, so the two are not
  // inverses. Fractions are cut towards zero: -1 gives -2.56, hence -2.
  EXPECT_EQ(value_from_centipawns(200), Value(512));
  EXPECT_EQ(value_from_centipawns(-1), Value(-2));
}

}  // namespace
