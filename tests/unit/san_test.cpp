// Standard algebraic notation both ways, line formatting and the search-log
// line. The full cross-check against an independent rules library runs in
// tests/js/san.test.mjs; these are the cases that need a chosen position.
#include "san.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_setup.h"
#include "move.h"
#include "position.h"

namespace {

class SanTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensure_engine_initialized(); }
};

const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Move from coordinate text, checked to be a legal move of pos.
Move coord(const Position& pos, const std::string& text) {
  Move m = move_from_string(pos, text);
  EXPECT_NE(m, MOVE_NONE) << text;
  return m;
}

struct SanCase {
  const char* fen;
  const char* move;  // coordinate text
  const char* san;
};

const SanCase SanCases[] = {
    // Disambiguation by file, by rank, by the full square.
    {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "b1d2", "Nbd2"},
    {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "f1d2", "Nfd2"},
    {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "b1c3", "Nc3"},
    {"4k3/8/8/8/8/R7/8/R3K3 w - - 0 1", "a1a2", "R1a2"},
    {"4k3/8/8/8/8/R7/8/R3K3 w - - 0 1", "a3a2", "R3a2"},
    {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "a1b2", "Qa1b2"},
    {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "c1b2", "Qcb2"},
    {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "a3b2", "Q3b2"},
    // A pinned knight does not make the other one ambiguous.
    {"4k3/4r3/8/8/8/8/4N3/2N1K3 w - - 0 1", "c1d3", "Nd3"},
    // Pawns: capture, en passant, promotions with capture and check.
    {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", "exd5"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8q", "exd8=Q+"},
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8n", "exd8=N"},
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8r", "e8=R+"},
    {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1q", "a1=Q+"},
    // Castling, with check and with mate; kings never disambiguate.
    {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O+"},
    {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", "O-O-O"},
    {"r3k3/8/8/8/8/8/8/3K4 b q - 0 1", "e8c8", "O-O-O+"},
    {"4rkr1/4p1p1/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O#"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1d2", "Kd2"},
    // Mate, and a discovered check.
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 0 1", "h5f7", "Qxf7#"},
    {"4k3/8/8/8/8/8/4N3/4R1K1 w - - 0 1", "e2c3", "Nc3+"},
    {StartFen, "g1f3", "Nf3"},
};

TEST_F(SanTest, MoveToSan) {
  for (const SanCase& c : SanCases) {
    Position pos = position_from_fen(c.fen);
    EXPECT_EQ(move_to_san(pos, coord(pos, c.move)), c.san) << c.fen << " " << c.move;
  }
  Position pos = position_from_fen(StartFen);
  EXPECT_EQ(move_to_san(pos, MOVE_NONE), "(none)");
  EXPECT_EQ(move_to_san(pos, MOVE_NULL), "(null)");
}

TEST_F(SanTest, MoveFromSanReadsBackEveryCase) {
  for (const SanCase& c : SanCases) {
    Position pos = position_from_fen(c.fen);
    EXPECT_EQ(move_from_san(pos, c.san), coord(pos, c.move)) << c.fen << " " << c.san;
  }
}

struct FromSanCase {
  const char* fen;
  const char* text;
  const char* move;  // coordinate text, or nullptr for MOVE_NONE
};

const FromSanCase FromSanCases[] = {
    // The short forms and optional marks that are read.
    {StartFen, "e4", "e2e4"},
    {StartFen, "Pe4", "e2e4"},
    {StartFen, "N1f3", "g1f3"},
    // A full origin square, which a third like piece can make necessary,
    // is read after a piece letter (never for pawns: "e2e4" is no SAN).
    {StartFen, "Ng1f3", "g1f3"},
    // Neither the capture mark nor the check mark is verified.
    {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "Qa1xb2", "a1b2"},
    {"4k3/8/8/8/8/Q7/1p6/Q1Q1K3 w - - 0 1", "Qa1xb2", "a1b2"},
    {"4k3/8/8/8/8/Q7/1p6/Q1Q1K3 w - - 0 1", "Qa1b2", "a1b2"},
    {StartFen, "Ng1", nullptr},
    {StartFen, "Ng1f3f4", nullptr},
    {StartFen, "Nf3+", "g1f3"},
    {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "ed5", "e4d5"},
    {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "eXd5", "e4d5"},
    {"r3k3/8/8/8/8/8/8/3K4 b q - 0 1", "O-O-O", "e8c8"},
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "exd8=Q", "e7d8q"},
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "exd8=Q#", "e7d8q"},
    {"r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 1", "Nf6", "g8f6"},
    {"rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", "Nbd7", nullptr},  // d7 occupied
    // Ambiguous, so no move.
    {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "Nd2", nullptr},
    {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "N1d2", nullptr},
    {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "Qab2", nullptr},
    {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "Q1b2", nullptr},
    // Illegal: castling through pieces or without the right, a king move
    // onto its own rook, a move that does not exist.
    {StartFen, "O-O", nullptr},
    {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "O-O", nullptr},
    {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "Kh1", nullptr},
    {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "O-O-O", nullptr},
    {StartFen, "e5", nullptr},
    {StartFen, "Nd2", nullptr},
    {StartFen, "exd3", nullptr},
    // Texts outside the notation.
    {StartFen, "", nullptr},
    {StartFen, "nf3", nullptr},
    {StartFen, "e2e4", nullptr},
    {StartFen, "e4++", nullptr},
    {StartFen, "O-O-O-O", nullptr},
    {StartFen, "N", nullptr},
    {StartFen, "Nf", nullptr},
    {StartFen, "N11f3", nullptr},
    {StartFen, "e9", nullptr},
    {StartFen, "i4", nullptr},
    {StartFen, "=Q", nullptr},
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8Q", nullptr},
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8=", nullptr},
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8=K", nullptr},
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8", nullptr},
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8=Q=Q", nullptr},
};

TEST_F(SanTest, MoveFromSan) {
  for (const FromSanCase& c : FromSanCases) {
    Position pos = position_from_fen(c.fen);
    Move expected = c.move ? coord(pos, c.move) : MOVE_NONE;
    EXPECT_EQ(move_from_san(pos, c.text), expected) << c.fen << " \"" << c.text << "\"";
  }
}

// The Ruy Lopez, long enough to need a second line.
std::vector<Move> ruy_lopez(const Position& start) {
  const char* moves[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1h1", "f8e7",
                         "f1e1", "b7b5", "a4b3", "d7d6", "c2c3", "e8h8", "h2h3", "c6b8", "d2d4", "b8d7"};
  Position p(start);
  std::vector<StateInfo> st(32);
  std::vector<Move> line;
  for (const char* text : moves) {
    Move m = coord(p, text);
    line.push_back(m);
    p.do_move(m, st[line.size()]);
  }
  line.push_back(MOVE_NONE);
  return line;
}

TEST_F(SanTest, LineToSanBreaksLinesAfterTheWidthLeft) {
  Position pos = position_from_fen(StartFen);
  std::vector<Move> line = ruy_lopez(pos);
  const std::string first =
      "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 ";  // 48 columns; d6 would reach 51
  const std::string second = "d6 c3 O-O h3 Nb8 d4 Nbd7 ";
  EXPECT_EQ(line_to_san(pos, line.data(), 30, true), first + "\n" + std::string(30, ' ') + second);
  EXPECT_EQ(line_to_san(pos, line.data(), 30, false), first + second);
  // The indent is at least one space.
  std::string narrow = line_to_san(pos, line.data(), 0, true);
  EXPECT_EQ(narrow.find('\n'), std::string::npos);
  std::string wide = line_to_san(pos, line.data(), 75, true);
  EXPECT_EQ(wide.substr(0, 4), "e4 \n");

  Move empty[] = {MOVE_NONE};
  EXPECT_EQ(line_to_san(pos, empty, 30, true), "");

  // A null move passes the turn.
  Move withNull[] = {coord(pos, "e2e4"), MOVE_NULL, make_move(SQ_D2, SQ_D4), MOVE_NONE};
  EXPECT_EQ(line_to_san(pos, withNull, 30, true), "e4 (null) d4 ");
}

TEST_F(SanTest, PrettyPvFields) {
  Position pos = position_from_fen(StartFen);
  Move pv[] = {coord(pos, "e2e4"), make_move(SQ_E7, SQ_E5), MOVE_NONE};
  const std::string moves = "e4 e5 ";

  struct Case {
    int time, depth;
    uint64_t nodes;
    int score;
    ValueType type;
    const char* expected;  // without the moves
  } cases[] = {
      {83000, 12, 2345678, 45, VALUE_TYPE_EXACT, "12     +0.23   01:23    2345k "},
      {83000, 12, 2345678, -45, VALUE_TYPE_EXACT, "12     -0.23   01:23    2345k "},
      {0, 3, 0, 0, VALUE_TYPE_EXACT, " 3     +0.00   00:00        0 "},
      {59999, 7, 999999, 30000 - 5, VALUE_TYPE_LOWER, " 7  >     #3   00:59   999999 "},
      {60000, 7, 1000000, -30000 + 4, VALUE_TYPE_UPPER, " 7  <    -#2   01:00    1000k "},
      {3723000, 25, 999999999, -198 * 3, VALUE_TYPE_EXACT, "25     -3.00 1:02:03  999999k "},
      {36000000, 30, 1000000000, 29800, VALUE_TYPE_EXACT, "30      #10010:00:00    1000M "},
      {1000, 1, 12345678901ULL, -29800, VALUE_TYPE_EV_LO, " 1     -#100   00:01   12345M "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pretty_pv(pos, c.time, c.depth, c.nodes, Value(c.score), c.type, pv), c.expected + moves)
        << c.expected;

  // A long principal variation continues under column 30.
  std::vector<Move> line = ruy_lopez(pos);
  std::string s = pretty_pv(pos, 83000, 12, 2345678, Value(45), VALUE_TYPE_EXACT, line.data());
  EXPECT_EQ(s, std::string("12     +0.23   01:23    2345k ") + line_to_san(pos, line.data(), 30, true));
  EXPECT_NE(s.find("\n" + std::string(30, ' ') + "d6 "), std::string::npos);
}

}  // namespace
