// The tuner (tarnwick-tune) and its data command (tarnwick-tune-positions)
// on small fixtures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "engine_setup.h"
#include "position.h"

namespace {

const std::string SourceDir = TARNWICK_SOURCE_DIR;
const std::string Fixture = SourceDir + "/tests/data/tuning-fixture.txt";
const int ToolTimeoutMs = 120000;

std::string temp_name(const std::string& base) {
  return ::testing::TempDir() + "tarnwick-tune-" + std::to_string(getpid()) + "-" + base;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

RunResult tune(const std::vector<std::string>& args) { return run_engine("", args, ToolTimeoutMs, TARNWICK_TUNE); }

// The first number after label in the output ("" when absent).
std::string figure(const std::string& out, const std::string& label) {
  size_t at = out.find(label);
  if (at == std::string::npos) return "";
  std::istringstream in(out.substr(at + label.size()));
  std::string w;
  in >> w;
  while (!w.empty() && (w.back() == ',' || w.back() == ')')) w.pop_back();
  return w;
}

// The fixture with every position colour-flipped and every result turned.
std::string flipped_fixture() {
  ensure_engine_initialized();
  std::ifstream in(Fixture);
  std::string line, out;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t b = line.rfind(" [");
    std::string fen = line.substr(0, b), result = line.substr(b + 1);
    size_t c = line.find(" c9 ");
    if (c != std::string::npos) {
      fen = line.substr(0, c);
      result = line.find("\"1-0\"") != std::string::npos ? "[1.0]" : line.find("\"0-1\"") != std::string::npos ? "[0.0]" : "[0.5]";
    }
    Position pos = position_from_fen(fen), flipped;
    flipped.flipped_copy(pos);
    std::string turned = result == "[1.0]" ? "[0.0]" : result == "[0.0]" ? "[1.0]" : "[0.5]";
    out += flipped.to_fen() + " " + turned + "\n";
  }
  std::string path = temp_name("flipped.txt");
  std::ofstream(path) << out;
  return path;
}

// Tunes the fixture, then checks the written weights: they lower the error
// on the training part, compile as the engine's and as the tuner's
// constants, load back (the error of the loaded weights on the whole
// fixture is at most the tuner's figure after, which keeps the scale the
// weights before had), and a colour-flipped fixture gets the same error.
// The error of the shipped weights that "--error" prints is the tuner's
// figure before.
TEST(Tuner, LowersTheErrorAndWritesWeightsThatCompileAndLoad) {
  const std::string weights = temp_name("weights.h");
  RunResult r = tune({"--threads", "2", "--epochs", "200", "--write", weights, Fixture});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string before = figure(r.out, "error before: "), after = figure(r.out, "error after: ");
  const std::string trainBefore = figure(r.out, "error before: " + before + " (training ");
  const std::string trainAfter = figure(r.out, "error after: " + after + " (training ");
  ASSERT_FALSE(before.empty() || after.empty() || trainBefore.empty() || trainAfter.empty()) << r.out;
  EXPECT_LT(std::stod(trainAfter), std::stod(trainBefore)) << r.out;

  // Adam lowers it as well.
  const std::string adamWeights = temp_name("adam.h");
  RunResult adam = tune({"--adam", "--epochs", "60", "--rate", "0.5", "--write", adamWeights, Fixture});
  ASSERT_EQ(adam.status, 0) << adam.err;
  const std::string adamAfter = figure(adam.out, "error after: ");
  EXPECT_LT(std::stod(figure(adam.out, "error after: " + adamAfter + " (training ")), std::stod(trainBefore))
      << adam.out;
  std::remove(adamWeights.c_str());

  RunResult shipped = tune({"--error", Fixture});
  ASSERT_EQ(shipped.status, 0) << shipped.err;
  EXPECT_EQ(shipped.out, before + "\n");

  for (const std::string defs : {"", " -DTARNWICK_EVAL_TUNER=1"})
    EXPECT_EQ(std::system((std::string(TARNWICK_CXX) + " -std=c++17 -fsyntax-only -x c++" + defs + " " + weights).c_str()),
              0)
        << defs;

  RunResult loaded = tune({"--weights", weights, "--error", Fixture});
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_LE(std::stod(loaded.out), std::stod(after) + 1e-6);
  EXPECT_NE(loaded.out, shipped.out);

  // Colour symmetry before and after tuning; the grain White's score is
  // rounded to before its sign may differ between twins.
  const std::string flipped = flipped_fixture();
  for (const std::vector<std::string>& w : {std::vector<std::string>{}, std::vector<std::string>{"--weights", weights}}) {
    std::vector<std::string> a = w, b = w;
    a.insert(a.end(), {"--error", Fixture});
    b.insert(b.end(), {"--error", flipped});
    RunResult ra = tune(a), rb = tune(b);
    ASSERT_EQ(ra.status, 0);
    ASSERT_EQ(rb.status, 0);
    EXPECT_NEAR(std::stod(ra.out), std::stod(rb.out), 2e-4) << (w.empty() ? "shipped" : "tuned");
  }
  std::remove(weights.c_str());
  std::remove(flipped.c_str());
}

// An option set with --option is the evaluation's: the default changes
// nothing, another king-safety weight changes the error.
TEST(Tuner, ErrorUnderAnOption) {
  RunResult shipped = tune({"--error", Fixture});
  RunResult same = tune({"--option", "Cowardice=100", "--error", Fixture});
  RunResult other = tune({"--option", "Cowardice=200", "--option", "Aggressiveness=200", "--error", Fixture});
  ASSERT_EQ(shipped.status, 0);
  ASSERT_EQ(same.status, 0) << same.err;
  ASSERT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(same.out, shipped.out);
  EXPECT_NE(other.out, shipped.out);
}

// With no pass the tuner writes back exactly the shipped src/evalweights.h:
// the file is the tuner's own output.
TEST(Tuner, WritesTheShippedWeightsBackUnchanged) {
  const std::string weights = temp_name("same.h");
  RunResult r = tune({"--epochs", "0", "--write", weights, Fixture});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(weights), read_file(SourceDir + "/src/evalweights.h"));
  std::remove(weights.c_str());
}

TEST(Tuner, RefusesWhatItCannotRead) {
  const std::string bad = temp_name("bad.h");
  std::ofstream(bad) << "TARNWICK_WEIGHT int MgPST[7][64] = {1, 2, 3};\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"--error", temp_name("missing.txt")}, 1, "cannot read"},
      {{"--heldout", temp_name("missing.txt"), Fixture}, 1, "cannot read"},
      {{"--weights", bad, "--error", Fixture}, 1, "MgPST has 3 values, not 448"},
      {{"--frobnicate"}, 2, "usage:"},
      {{"--option", "Cowardice", "--error", Fixture}, 2, "usage:"},
      {{"--option", "Frobnication=3", "--error", Fixture}, 2, "no such option: Frobnication"},
  };
  for (const Case& c : cases) {
    RunResult r = tune(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  std::remove(bad.c_str());
}

// The data command keeps a position only when the side to move is not in
// check and no capture sequence changes the static evaluation.
TEST(TuningData, KeepsOnlyQuietPositionsOutOfCheck) {
  struct Case {
    const char* fen;
    bool kept;
    const char* why;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true, "the start"},
      {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", true, "nothing to take"},
      {"rnb1kbnr/pppp1ppp/8/4p3/4P2q/5P2/PPPP2PP/RNBQKBNR w KQkq - 1 3", false, "in check"},
      {"4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1", false, "a queen hangs"},
      {"4k3/8/2p5/3q4/8/8/8/3QK3 w - - 0 1", false, "queens to trade: the exchange changes the score"},
      {"4k3/2p5/3p4/8/8/8/8/3QK3 w - - 0 1", true, "the only capture loses the queen"},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", false, "a pawn to promote"},
      {"4k3/pp6/8/3pP3/8/8/PP6/4K3 w - d6 0 2", false, "an en-passant capture wins a pawn"},
  };
  std::string input;
  for (const Case& c : cases) input += std::string(c.fen) + "\n";
  RunResult r = run_engine(input, {"--filter"}, ToolTimeoutMs, TARNWICK_TUNE_POSITIONS);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const Case& c : cases) {
    bool kept = false;
    for (const std::string& l : r.lines) kept = kept || l == c.fen;
    EXPECT_EQ(kept, c.kept) << c.why << ": " << c.fen;
  }
}

// From a PGN: at most --per-game positions a game, each labelled with its
// game's result, none in check (the mate that ends the first game), none
// from a game without a result.
TEST(TuningData, LabelsPositionsOfEachGameWithItsResult) {
  const std::string pgn = temp_name("games.pgn");
  std::ofstream(pgn) << "[Event \"a\"]\n[Result \"1-0\"]\n\n1. e4 {+0.30/5 0.01s} e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0\n\n"
                        "[Event \"b\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n[Result \"1/2-1/2\"]\n\n"
                        "1. Kd2 Kd7 2. Kd3 Kd6 3. Ke4 Ke6 1/2-1/2\n\n"
                        "[Event \"c\"]\n[Result \"*\"]\n\n1. d4 d5 *\n";
  RunResult r = run_engine("", {"--per-game", "3", "--skip-plies", "1", pgn}, ToolTimeoutMs, TARNWICK_TUNE_POSITIONS);
  ASSERT_EQ(r.status, 0) << r.err;
  ensure_engine_initialized();
  int wins = 0, draws = 0;
  for (const std::string& l : r.lines) {
    size_t b = l.rfind(" [");
    ASSERT_NE(b, std::string::npos) << l;
    std::string label = l.substr(b + 1);
    Position pos = position_from_fen(l.substr(0, b));
    EXPECT_FALSE(pos.is_check()) << l;
    if (label == "[1.0]") wins++;
    else if (label == "[0.5]") draws++;
    else ADD_FAILURE() << l;
  }
  EXPECT_EQ(wins, 3);
  EXPECT_EQ(draws, 3);
  std::remove(pgn.c_str());
}

}  // namespace
