// The "eval" command over the protocol: its three lines for the start
// position before any search, the same score before and after a search and
// after an option change, positions decided by an endgame function, and
// hostile input, which must leave the engine answering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_process.h"
#include "engine_setup.h"
#include "evaluate.h"
#include "position.h"
#include "ucioption.h"

namespace {

// The lines of the "eval" replies of a script.
std::vector<std::string> eval_lines(const RunResult& r) {
  std::vector<std::string> lines;
  for (const std::string& l : r.lines)
    if (l.rfind("Incremental ", 0) == 0 || l.rfind("Full eval: ", 0) == 0) lines.push_back(l);
  return lines;
}

std::vector<std::string> expected_lines(const std::string& fen, int full) {
  ensure_engine_initialized();
  Position pos;
  EXPECT_TRUE(pos.from_fen(fen)) << fen;
  return {"Incremental mg: " + std::to_string(int(pos.mg_value())),
          "Incremental eg: " + std::to_string(int(pos.eg_value())), "Full eval: " + std::to_string(full)};
}

TEST(EvalCommand, StartPositionBeforeAnySearch) {
  // The weighted terms of the start position cancel: the incremental value.
  RunResult r = run_engine("eval\nposition startpos\neval\nquit\n");
  ASSERT_EQ(r.status, 0);
  std::vector<std::string> want = {"Incremental mg: 24", "Incremental eg: 11", "Full eval: 24"};
  std::vector<std::string> got = eval_lines(r);
  ASSERT_EQ(got.size(), 6u) << r.out;
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 3), want);
  EXPECT_EQ(std::vector<std::string>(got.begin() + 3, got.end()), want);
  // Nothing but the banner and the replies.
  EXPECT_EQ(r.lines.size(), 7u) << r.out;
  EXPECT_EQ(r.err, "");
}

// The next "eval" reply of an engine: its three lines.
std::vector<std::string> eval_reply(EngineProcess& e) {
  e.send("eval");
  std::vector<std::string> lines;
  std::string l;
  while (lines.size() < 3 && e.read_line(l))
    if (l.rfind("Incremental ", 0) == 0 || l.rfind("Full eval: ", 0) == 0) lines.push_back(l);
  return lines;
}

// The reply this test program's own evaluation gives with the options set
// as listed (name, value), the weights read for the side to move.
std::vector<std::string> expected_with_options(const std::string& fen,
                                               const std::vector<std::pair<std::string, std::string>>& options) {
  ensure_engine_initialized();
  for (const auto& o : options) set_option_value(o.first, o.second);
  Position pos;
  EXPECT_TRUE(pos.from_fen(fen)) << fen;
  read_weights(pos.side_to_move());
  EvalInfo ei;
  int full = evaluate(pos, ei, 0);
  return expected_lines(fen, full);
}

// "eval" reads the weights from the options as a search does: before any
// search, after one, and after an option changed, it prints the score a
// search of that position would start from.
TEST(EvalCommand, SameScoreBeforeAndAfterASearch) {
  // Middle games with attacks on both kings, passed pawns and mobility, one
  // with each side to move; "Cowardice" and "Aggressiveness" apart, so the
  // side the weights are read for matters.
  const char* const fens[] = {"r1bq1rk1/pppp1ppp/2n5/2b1p2Q/8/3B4/PPPP1PPP/RNB1K1NR b KQ - 0 1",
                              "2r3k1/1q3ppp/p2b4/1p1Pp3/4Q3/1P3N1P/P4PP1/3R2K1 w - - 0 25"};
  const std::vector<std::pair<std::string, std::string>> options = {
      {"Cowardice", "150"}, {"Aggressiveness", "60"}, {"Threads", "1"}, {"OwnBook", "false"}};
  bool anyChanged = false;
  for (const char* fen : fens) {
    EngineProcess e;
    for (const auto& o : options) e.send("setoption name " + o.first + " value " + o.second);
    e.send(std::string("position fen ") + fen);
    std::vector<std::string> before = eval_reply(e);
    e.send("go depth 4");
    std::string l;
    while (e.read_line(l) && l.rfind("bestmove", 0) != 0) {
    }
    std::vector<std::string> after = eval_reply(e);
    EXPECT_EQ(before, after) << fen;
    EXPECT_EQ(before, expected_with_options(fen, options)) << fen;

    // An option takes effect at the next "eval"; that it matters at all is
    // asked of the two positions together, as a balance of mobility may
    // round away in one of them.
    e.send("setoption name Mobility (Middle Game) value 0");
    e.send("setoption name Mobility (Endgame) value 0");
    std::vector<std::string> changed = eval_reply(e);
    std::vector<std::pair<std::string, std::string>> more = options;
    more.push_back({"Mobility (Middle Game)", "0"});
    more.push_back({"Mobility (Endgame)", "0"});
    EXPECT_EQ(changed, expected_with_options(fen, more)) << fen;
    anyChanged = anyChanged || changed != before;
    set_option_value("Mobility (Middle Game)", "100");
    set_option_value("Mobility (Endgame)", "100");
    set_option_value("Cowardice", "100");
    set_option_value("Aggressiveness", "100");

    e.send("quit");
    EXPECT_EQ(e.wait_exit(), 0);
  }
  EXPECT_TRUE(anyChanged);
}

TEST(EvalCommand, EndgameFunctions) {
  struct Case {
    const char* fen;
    int full;
  } cases[] = {
      // King and rook against king: 1270 + 20 + 60 + 15000, by side to move.
      {"8/8/8/4k3/8/8/8/KR6 w - - 0 1", 16350},
      {"8/8/8/4k3/8/8/8/KR6 b - - 0 1", -16350},
      // Bare kings and king and knight against king: a draw.
      {"8/8/8/4k3/8/8/8/K7 w - - 0 1", 0},
      {"8/8/8/4k3/8/8/8/KN6 b - - 0 1", 0},
  };
  for (const Case& c : cases) {
    RunResult r = run_engine(std::string("position fen ") + c.fen + "\neval\nquit\n");
    ASSERT_EQ(r.status, 0) << c.fen;
    EXPECT_EQ(eval_lines(r), expected_lines(c.fen, c.full)) << c.fen;
  }
}

TEST(EvalCommand, HostileInputLeavesTheEngineAnswering) {
  const char* const scripts[] = {
      // A refused FEN keeps the previous position.
      "position fen 8/8/8/8/8/8/8/Kk6 w - - 0 1\neval\n",
      "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq\neval\n",
      "position fen \neval\n",
      // Words after "eval" are ignored.
      "eval eval eval 1 2 3\n",
      // Nine queens: the score stays inside the mate bounds.
      "position fen 4k3/8/8/8/8/QQQ5/QQQ5/QQQ1K3 w - - 0 1\neval\n",
      "position fen qqq1k3/qqq5/qqq5/8/8/8/8/4K3 w - - 0 1\neval\n",
      // Weights far outside their ranges.
      "setoption name King Safety Max Value value -99999999999\nsetoption name Mobility (Middle Game) value "
      "x\nposition startpos moves e2e4 e7e5 g1f3\neval\n",
      // A Chess960 position and one in check, evaluated many times.
      "setoption name UCI_Chess960 value true\nposition fen bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/"
      "BQ1BNRKR w HFhf - 2 9\neval\neval\neval\n",
      "position fen 4k3/8/8/8/8/8/4q3/4K3 w - - 0 1\neval\nflip\neval\n",
  };
  for (const char* script : scripts) {
    RunResult r = run_engine(std::string(script) + "isready\nquit\n");
    EXPECT_EQ(r.status, 0) << script;
    ASSERT_FALSE(r.lines.empty()) << script;
    EXPECT_EQ(r.lines.back(), "readyok") << script;
    for (const std::string& l : eval_lines(r)) {
      if (l.rfind("Full eval: ", 0) != 0) continue;
      int v = std::stoi(l.substr(11));
      EXPECT_LT(std::abs(v), 29800) << script << ": " << l;
    }
  }
}

}  // namespace
