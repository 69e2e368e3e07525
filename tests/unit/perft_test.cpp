// Perft against the published counts of tests/data/perft.epd (standard chess
// and Chess960 alike), and the command line of tarnwick-perft.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_setup.h"
#include "move.h"
#include "movegen.h"
#include "position.h"

namespace {

// Depths whose count exceeds this are left to tools/perft-deep.
// With deep checks (a full recomputation after every make and unmake) the
// limit is lower: each position runs to its smaller depths, and one whose
// every published count exceeds the limit is left out.
const uint64_t TestLeafLimit = Position::DeepChecks ? 2000000 : 5000000;

struct PerftCase {
  std::string fen;
  bool chess960 = false;
  std::vector<std::pair<int, uint64_t>> counts;  // depth, leaves
  int line = 0;
};

// How a case shows in test listings and failure messages: its line in the
// suite and its FEN.
void PrintTo(const PerftCase& c, std::ostream* os) {
  *os << "line " << c.line << (c.chess960 ? " (Chess960)" : "") << ": " << c.fen;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

std::vector<PerftCase> load_suite() {
  std::vector<PerftCase> cases;
  std::ifstream in(std::string(TARNWICK_SOURCE_DIR) + "/tests/data/perft.epd");
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (trim(line).empty() || trim(line)[0] == '#') continue;
    std::istringstream fields(line);
    std::string field;
    PerftCase c;
    c.line = n;
    std::getline(fields, field, ';');
    c.fen = trim(field);
    while (std::getline(fields, field, ';')) {
      field = trim(field);
      if (field == "chess960")
        c.chess960 = true;
      else if (field.size() > 1 && field[0] == 'D') {
        std::istringstream f(field.substr(1));
        int depth;
        unsigned long long leaves;
        if (f >> depth >> leaves) c.counts.push_back({depth, leaves});
      }
    }
    cases.push_back(c);
  }
  return cases;
}

class PerftSuite : public ::testing::TestWithParam<PerftCase> {
 protected:
  void SetUp() override { ensure_engine_initialized(); }
};

TEST_P(PerftSuite, MatchesPublishedCounts) {
  const PerftCase& c = GetParam();
  Position pos;
  ASSERT_TRUE(pos.from_fen(c.fen)) << c.fen;
  const std::string before = pos.to_fen();
  const Key key = pos.get_key();

  int deepest = 0;
  uint64_t deepestCount = 0;
  for (auto [depth, leaves] : c.counts) {
    if (leaves > TestLeafLimit) continue;
    EXPECT_EQ(perft(pos, depth), leaves) << "line " << c.line << " depth " << depth << ": " << c.fen;
    if (depth > deepest) deepest = depth, deepestCount = leaves;
  }
  // Counting the last ply without making its moves gives the same totals.
  if (deepest > 0) {
    EXPECT_EQ(perft(pos, deepest, true), deepestCount) << "bulk, line " << c.line << ": " << c.fen;
  }

  EXPECT_EQ(pos.to_fen(), before);
  EXPECT_EQ(pos.get_key(), key);
}

std::string case_name(const ::testing::TestParamInfo<PerftCase>& info) {
  return (info.param.chess960 ? "Chess960Line" : "Line") + std::to_string(info.param.line);
}

INSTANTIATE_TEST_SUITE_P(Epd, PerftSuite, ::testing::ValuesIn(load_suite()), case_name);

TEST(PerftSuiteFile, HasStandardAndChess960Positions) {
  std::vector<PerftCase> cases = load_suite();
  int chess960 = 0;
  for (const PerftCase& c : cases) chess960 += c.chess960;
  EXPECT_GE(cases.size(), 20u);
  EXPECT_GE(chess960, 5);
}

#ifdef TARNWICK_PERFT

struct ToolRun {
  int status;
  std::vector<std::string> lines;  // standard output
};

ToolRun run_perft_tool(const std::string& args) {
  std::string command = std::string("'") + TARNWICK_PERFT + "' " + args + " 2>/dev/null";
  ToolRun r{-1, {}};
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  std::string line;
  char buf[4096];
  while (fgets(buf, sizeof buf, p)) {
    line = buf;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    r.lines.push_back(line);
  }
  int raw = pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

bool has_line(const ToolRun& r, const std::string& line) {
  for (const std::string& l : r.lines)
    if (l == line) return true;
  return false;
}

TEST(PerftTool, CountsStartPositionAndGivenFen) {
  ToolRun r = run_perft_tool("3");
  ASSERT_EQ(r.status, 0);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines.back(), "8902");

  r = run_perft_tool("--bulk 2 r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.lines.back(), "2039");

  r = run_perft_tool("0");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.lines.back(), "1");
}

TEST(PerftTool, DivideListsRootMovesThenTotal) {
  ToolRun r = run_perft_tool("--divide 2");
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), 21u);
  EXPECT_TRUE(has_line(r, "e2e4: 20"));
  EXPECT_TRUE(has_line(r, "g1f3: 20"));
  EXPECT_EQ(r.lines.back(), "400");

  // Castling prints as the king's two-square step, or with --chess960 as
  // the king taking its own rook.
  const std::string fen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  r = run_perft_tool("--divide 1 " + fen);
  EXPECT_TRUE(has_line(r, "e1g1: 1") && has_line(r, "e1c1: 1"));
  EXPECT_EQ(r.lines.back(), "26");
  r = run_perft_tool("--chess960 --divide 1 " + fen);
  EXPECT_TRUE(has_line(r, "e1h1: 1") && has_line(r, "e1a1: 1"));
  EXPECT_EQ(r.lines.back(), "26");
}

TEST(PerftTool, RejectsBadDepthFenAndOptions) {
  for (const char* args :
       {"", "x", "-1", "3x", "999", "--fast 3", "3 rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -",
        "3 8/8/8/8/8/8/8/8 w - -"})
    EXPECT_EQ(run_perft_tool(args).status, 2) << "args: " << args;
}

#endif

}  // namespace
