// The position commands over the protocol: "position", "d", "flip", "key".
// Expected boards and keys come from the engine library in this process.
#include "position.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "engine_process.h"
#include "engine_setup.h"
#include "movegen.h"

namespace {

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The "Fen is: " line of the last board the script printed.
std::string last_fen(const RunResult& r) {
  std::string fen;
  for (const std::string& l : r.lines)
    if (l.rfind("Fen is: ", 0) == 0) fen = l.substr(8);
  return fen;
}

std::string hex(uint64_t k) {
  std::ostringstream s;
  s << std::hex << k;
  return s.str();
}

// The position reached from fen by the coordinate moves, made in-process.
Position after_moves(const std::string& fen, const std::vector<std::string>& moves) {
  ensure_engine_initialized();
  Position pos = position_from_fen(fen);
  static StateInfo states[1024];
  int i = 0;
  for (const std::string& m : moves) pos.do_move(move_from_string(pos, m), states[i++]);
  Position copy(pos);
  return copy;
}

class PositionCommand : public ::testing::Test {
 protected:
  void SetUp() override { ensure_engine_initialized(); }
};

TEST_F(PositionCommand, StartposAndMovesReachTheExpectedBoard) {
  struct Case {
    const char* command;
    const char* fen;
  } cases[] = {
      {"position startpos", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
      {"position startpos moves e2e4 e7e5", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"},
      {"position startpos moves e2e4 ", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
      {"position startpos e2e4", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
      {"position fen 8/8/8/8/8/8/8/K1k5 w - - 0 1", "8/8/8/8/8/8/8/K1k5 w - - 0 1"},
      {"position fen 8/8/8/8/8/8/8/K1k5 w - - 0 1 moves a1a2", "8/8/8/8/8/8/K7/2k5 b - - 1 1"},
      // Castling given in both notations, and promotion letters of either case.
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8a8",
       "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2"},
      {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8Q", "Q3k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      // A word that is no legal move ends the list; the moves before it stay.
      {"position startpos moves e2e4 e2e4 d7d5",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
      {"position startpos moves e2e4 e7e5 e1g1 g8f6",
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"},
      {"position startpos moves e2e5", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
      {"position startpos moves zz", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
      {"position startpos moves e7e5", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
  };
  for (const Case& c : cases) {
    RunResult r = run_engine(std::string(c.command) + "\nd\n");
    EXPECT_EQ(r.status, 0) << c.command;
    EXPECT_EQ(last_fen(r), c.fen) << c.command;
  }
}

// Every refused FEN keeps the previous position, ignores its move list and
// leaves the engine answering.
TEST_F(PositionCommand, RefusedFenKeepsThePreviousPosition) {
  const std::string before = "position startpos moves d2d4\n";
  const std::string beforeFen = "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1";
  struct Case {
    const char* fen;
    const char* message;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "Error in FEN at character 44"},
      {"8/8/8/8/8/8/8/8 w - - 0 1", "Illegal position"},                   // no kings
      {"k7/8/8/8/8/8/8/K6K w - - 0 1", "Illegal position"},                // two white kings
      {"K7/8/8/8/8/8/8/8 w - - 0 1", "Illegal position"},                  // no black king
      {"k7/8/8/8/8/8/8/K6P w - - 0 1", "Illegal position"},                // pawn on the first rank
      {"k6P/8/8/8/8/8/8/K7 w - - 0 1", "Illegal position"},                // pawn on the eighth rank
      {"k7/PPPPPPPP/P7/8/8/8/8/K7 w - - 0 1", "Illegal position"},         // nine pawns
      {"K7/8/8/8/8/8/8/k5RR w - - 0 1", "Illegal position"},               // side not to move in check
      {"kQQQQQQQ/QQQQQQQQ/QQ6/8/8/8/8/K7 w - - 0 1", "Illegal position"},  // 17 white pieces
  };
  for (const Case& c : cases) {
    RunResult r = run_engine(before + "position fen " + c.fen + " moves e7e5\nd\nisready\n");
    EXPECT_EQ(r.status, 0) << c.fen;
    ASSERT_FALSE(r.lines.empty()) << c.fen;
    EXPECT_EQ(r.lines[1].rfind(c.message, 0), 0u) << c.fen << "\n" << r.out;
    EXPECT_EQ(last_fen(r), beforeFen) << c.fen;
    EXPECT_EQ(r.lines.back(), "readyok") << c.fen;
  }
}

// Castling rights and en-passant squares the board contradicts are dropped
// while reading; the move generator then offers nothing that is not there.
TEST_F(PositionCommand, ContradictedFenFieldsAreDropped) {
  struct Case {
    const char* fen;
    const char* shown;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", "r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - e6 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      // Plausible double step, though no pawn can take: kept.
      {"4k3/8/8/4p3/8/8/8/4K3 w - e6 0 1", "4k3/8/8/4p3/8/8/8/4K3 w - e6 0 1"},
  };
  for (const Case& c : cases) {
    RunResult r = run_engine(std::string("position fen ") + c.fen + "\nd\n");
    EXPECT_EQ(last_fen(r), c.shown) << c.fen;
  }
  // Without the dropped right there is no castling to make.
  RunResult r = run_engine("position fen r3k3/8/8/8/8/8/8/4K2R b KQkq - 0 1 moves e8g8\nd\n");
  EXPECT_EQ(last_fen(r), "r3k3/8/8/8/8/8/8/4K2R b Kq - 0 1");
}

// "d" writes the whole FEN, with the half-move clock and the move number
// counted on through the moves given; "position fen" of that text gives
// the same key and the same counters.
TEST_F(PositionCommand, TheFenOfDReadsBackWithItsCounters) {
  const struct {
    const char* command;
    const char* fen;
  } cases[] = {
      {"position startpos moves g1f3 g8f6", "rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 2 2"},
      {"position startpos moves e2e4 g8f6 e4e5 d7d5",
       "rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3"},
      // Castling goes on counting toward the 50-move rule.
      {"position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 e1g1",
       "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 1 4"},
      {"position fen 4k3/8/8/8/8/8/8/4K2R b K - 17 40 moves e8d8 h1h2", "3k4/8/8/8/8/8/7R/4K3 b - - 19 41"},
  };
  for (const auto& c : cases) {
    RunResult r = run_engine(std::string(c.command) + "\nd\nkey\n");
    ASSERT_EQ(last_fen(r), c.fen) << c.command;
    std::string key;
    for (const std::string& l : r.lines)
      if (l.rfind("key: ", 0) == 0) key = l;
    RunResult again = run_engine("position fen " + last_fen(r) + "\nd\nkey\n");
    EXPECT_EQ(last_fen(again), c.fen) << c.command;
    EXPECT_NE(std::find(again.lines.begin(), again.lines.end(), key), again.lines.end()) << c.command;
  }
}

TEST_F(PositionCommand, KeyPrintsTheThreeKeysInHexadecimal) {
  Position pos = after_moves(StartFen, {"e2e4", "c7c5", "g1f3"});
  RunResult r = run_engine("position startpos moves e2e4 c7c5 g1f3\nkey\nisready\n");
  ASSERT_GE(r.lines.size(), 5u);
  EXPECT_EQ(r.lines[1], "key: " + hex(pos.get_key()));
  EXPECT_EQ(r.lines[2], "material key: " + hex(pos.get_material_key()));
  EXPECT_EQ(r.lines[3], "pawn key: " + hex(pos.get_pawn_key()));
  EXPECT_EQ(r.lines[4], "readyok");
}

TEST_F(PositionCommand, FlipMirrorsTheBoardAndTwiceRestoresIt) {
  RunResult r = run_engine("position startpos moves e2e4\nflip\nd\nflip\nd\n");
  std::vector<std::string> fens;
  for (const std::string& l : r.lines)
    if (l.rfind("Fen is: ", 0) == 0) fens.push_back(l.substr(8));
  ASSERT_EQ(fens.size(), 2u);
  EXPECT_EQ(fens[0], "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(fens[1], "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
}

// A long run of reversible moves keeps the engine sound, and the key it
// reports is the key of the position reached.
TEST_F(PositionCommand, LongReversibleMoveListsAreReplayed) {
  const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::string line = "position startpos moves e2e4 e7e5";
  for (int i = 0; i < 400; i++) line += std::string(" ") + cycle[i % 4];
  line += " d2d3";
  // The knights are home again after every four moves.
  Position pos = after_moves(StartFen, {"e2e4", "e7e5", "d2d3"});
  RunResult r = run_engine(line + "\nkey\nd\nisready\n");
  EXPECT_EQ(r.status, 0);
  ASSERT_GE(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[1], "key: " + hex(pos.get_key()));
  EXPECT_EQ(last_fen(r), pos.to_fen() + " 0 202");  // after 403 half-moves
  EXPECT_EQ(r.lines.back(), "readyok");
}

}  // namespace
