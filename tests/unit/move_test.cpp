// Coordinate move text: writing (with and without the Chess960 flag) and
// reading against a position.
#include "move.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine_setup.h"
#include "position.h"

namespace {

class MoveTest : public testing::Test {
 protected:
  void SetUp() override {
    ensure_engine_initialized();
    Chess960 = false;
  }
  void TearDown() override { Chess960 = false; }
};

TEST_F(MoveTest, WritesCoordinateText) {
  EXPECT_EQ(move_to_string(MOVE_NONE), "(none)");
  EXPECT_EQ(move_to_string(MOVE_NULL), "0000");
  EXPECT_EQ(move_to_string(make_move(SQ_E2, SQ_E4)), "e2e4");
  EXPECT_EQ(move_to_string(make_promotion_move(SQ_E7, SQ_E8, QUEEN)), "e7e8q");
  EXPECT_EQ(move_to_string(make_promotion_move(SQ_B2, SQ_B1, KNIGHT)), "b2b1n");
  EXPECT_EQ(move_to_string(make_ep_move(SQ_E5, SQ_D6)), "e5d6");

  std::ostringstream os;
  os << make_move(SQ_G1, SQ_F3);
  EXPECT_EQ(os.str(), "g1f3");
}

TEST_F(MoveTest, CastlingTextFollowsTheChess960Flag) {
  Move whiteShort = make_castle_move(SQ_E1, SQ_H1), blackLong = make_castle_move(SQ_E8, SQ_A8);
  EXPECT_EQ(move_to_string(whiteShort), "e1g1");
  EXPECT_EQ(move_to_string(blackLong), "e8c8");
  EXPECT_EQ(move_to_string(make_castle_move(SQ_E1, SQ_A1)), "e1c1");
  // A king off the e-file (a Chess960 position without "UCI_Chess960")
  // still writes its own square and its castling square.
  EXPECT_EQ(move_to_string(make_castle_move(SQ_F1, SQ_H1)), "f1g1");
  EXPECT_EQ(move_to_string(make_castle_move(SQ_B1, SQ_A1)), "b1c1");
  EXPECT_EQ(move_to_string(make_castle_move(SQ_G8, SQ_B8)), "g8c8");

  Chess960 = true;
  EXPECT_EQ(move_to_string(whiteShort), "e1h1");
  EXPECT_EQ(move_to_string(blackLong), "e8a8");
  EXPECT_EQ(move_to_string(make_castle_move(SQ_F1, SQ_H1)), "f1h1");
}

TEST_F(MoveTest, ReadsAgainstThePosition) {
  struct Case {
    const char* fen;
    const char* text;
    Move expected;
  } cases[] = {
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8Q", make_promotion_move(SQ_A7, SQ_A8, QUEEN)},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", make_promotion_move(SQ_A7, SQ_A8, KNIGHT)},
      // A fifth letter that names no promotion piece is ignored.
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8k", make_move(SQ_A7, SQ_A8)},
      // ... and so is any fifth character after a piece that is no pawn.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3q", make_move(SQ_G1, SQ_F3)},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", make_move(SQ_E2, SQ_E4)},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", make_ep_move(SQ_E5, SQ_D6)},
      // Castling in both notations.
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", make_castle_move(SQ_E1, SQ_H1)},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", make_castle_move(SQ_E1, SQ_A1)},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", make_castle_move(SQ_E8, SQ_H8)},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", make_castle_move(SQ_E1, SQ_H1)},
      // The king next to its own rook takes it: castling, not a king step.
      {"4k3/8/8/8/8/8/8/4KR2 w - - 0 1", "e1f1", make_castle_move(SQ_E1, SQ_F1)},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1f1", make_move(SQ_E1, SQ_F1)},
      // Two squares with no rook on that side of the first rank.
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1g1", MOVE_NONE},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "e1g1", MOVE_NONE},
      // Black's king walking towards White's rank finds no rook of its own.
      {"4k3/8/8/8/8/8/8/4K2R b - - 0 1", "e8e6", MOVE_NONE},
      // Too short, and characters that name no square.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e", MOVE_NONE},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e9e4", MOVE_NONE},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "z2e4", MOVE_NONE},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "E2E4", MOVE_NONE},
  };
  for (const Case& c : cases) {
    Position pos = position_from_fen(c.fen);
    EXPECT_EQ(move_from_string(pos, c.text), c.expected) << c.text << " in " << c.fen;
  }
}

TEST_F(MoveTest, PromotionReadInUpperCasePrintsLowerCase) {
  Position pos = position_from_fen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(move_to_string(move_from_string(pos, "a7a8Q")), "a7a8q");
}

}  // namespace
