// "Skill Level" over the protocol: level 20 is the engine node for node;
// every level answers every form of "go" with a legal move of a line it
// showed, keeps to its depth, ponders and waits as asked; the book still
// answers; a fixed "Skill Seed" repeats the choice.
#include "skill.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "benchmark.h"
#include "engine_process.h"
#include "engine_setup.h"
#include "movegen.h"
#include "position.h"

namespace {

// The value after a word in an info line; "" when the word is not there.
std::string field(const std::string& line, const std::string& name) {
  std::vector<std::string> w = words(line);
  for (size_t i = 0; i + 1 < w.size(); i++)
    if (w[i] == name) return w[i + 1];
  return "";
}

// Lines up to and with the first "bestmove" line.
std::vector<std::string> read_to_bestmove(EngineProcess& e) {
  std::vector<std::string> lines;
  std::string l;
  while (e.read_line(l)) {
    if (starts_with(l, "Velmora ")) continue;  // the banner
    lines.push_back(l);
    if (starts_with(l, "bestmove")) break;
  }
  return lines;
}

// Whether the "bestmove" line ending lines names a legal move of fen and its
// ponder move (if any) a legal reply to it.
::testing::AssertionResult legal_result(const std::string& fen, const std::vector<std::string>& lines) {
  ensure_engine_initialized();
  if (lines.empty() || !starts_with(lines.back(), "bestmove "))
    return ::testing::AssertionFailure() << "no bestmove";
  std::vector<std::string> w = words(lines.back());
  Position pos;
  if (!pos.from_fen(fen)) return ::testing::AssertionFailure() << "bad FEN " << fen;
  Move m = move_from_string(pos, w[1]);
  if (m == MOVE_NONE || !move_is_legal(pos, m)) return ::testing::AssertionFailure() << lines.back();
  if (w.size() == 4 && w[2] == "ponder") {
    StateInfo st;
    pos.do_move(m, st);
    Move p = move_from_string(pos, w[3]);
    if (p == MOVE_NONE || !move_is_legal(pos, p))
      return ::testing::AssertionFailure() << "ponder move of " << lines.back();
  } else if (w.size() != 2)
    return ::testing::AssertionFailure() << "malformed: " << lines.back();
  return ::testing::AssertionSuccess();
}

// The first moves of the lines a search showed (the "pv" of its info lines).
std::set<std::string> shown_moves(const std::vector<std::string>& lines) {
  std::set<std::string> moves;
  for (const std::string& l : lines)
    if (starts_with(l, "info ") && !field(l, "pv").empty()) moves.insert(field(l, "pv"));
  return moves;
}

// The deepest "info depth" of a search.
int deepest(const std::vector<std::string>& lines) {
  int d = 0;
  for (const std::string& l : lines)
    if (starts_with(l, "info depth ")) d = std::max(d, std::stoi(field(l, "depth")));
  return d;
}

std::string best_of(const std::vector<std::string>& lines) {
  return lines.empty() ? "" : field(lines.back(), "bestmove");
}

// The node count of the last "info nodes" line.
long long final_nodes(const std::vector<std::string>& lines) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (starts_with(*it, "info nodes ")) return std::stoll(field(*it, "nodes"));
  return -1;
}

// An engine with one thread, no book and no pondering, at a level.
struct LevelEngine {
  explicit LevelEngine(int level, const std::vector<std::string>& more = {}) {
    e.send("setoption name Threads value 1");
    e.send("setoption name OwnBook value false");
    e.send("setoption name Ponder value false");
    e.send("setoption name Skill Level value " + std::to_string(level));
    for (const std::string& o : more) e.send("setoption name " + o);
  }
  std::vector<std::string> go(const std::string& position, const std::string& go) {
    e.send(position);
    e.send(go);
    return read_to_bestmove(e);
  }
  EngineProcess e;
};

// The node counts of the benchmark's own run and of the same searches made
// over the protocol with "Skill Level" set to 20 are one and the same: at
// level 20 the option leaves the search untouched. Level 19 is a different
// search.
TEST(SkillLevel, LevelTwentyIsTheBenchmarkNodeForNode) {
  const std::string depth = "7";
  RunResult bench =
      run_engine("", {"bench", "16", "1", depth, "default", "depth"}, 20 * default_timeout_ms());
  ASSERT_EQ(bench.status, 0) << bench.err;
  std::string::size_type at = bench.err.find("Nodes searched  : ");
  ASSERT_NE(at, std::string::npos) << bench.err;
  long long benchNodes = std::stoll(bench.err.substr(at + 18));

  for (int level : {FullStrength, FullStrength - 1}) {
    SCOPED_TRACE(level);
    LevelEngine e(level, {"Hash value 16"});
    e.e.send("isready");
    e.e.read_until("readyok");
    long long nodes = 0;
    for (const char* fen : BenchmarkPositions) {
      std::vector<std::string> lines = e.go(std::string("position fen ") + fen, "go depth " + depth);
      ASSERT_TRUE(legal_result(fen, lines));
      nodes += final_nodes(lines);
    }
    if (level == FullStrength)
      EXPECT_EQ(nodes, benchNodes);
    else
      EXPECT_NE(nodes, benchNodes);
  }
}

// Every level, every form of "go": a legal move (and ponder move), the line
// saying which level plays below 20 and none at 20, a move the search
// showed, no deeper than the level searches. An infinite search, a ponder
// search and a search that reached its depth while pondering wait for the
// GUI.
TEST(SkillLevel, EveryLevelAnswersEveryGoWithALegalShownMove) {
  const std::string fen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 1 8";
  const std::string position = "position fen " + fen;
  const std::vector<std::string> forms = {"go depth 4",
                                          "go nodes 20000",
                                          "go movetime 60",
                                          "go wtime 3000 btime 3000 winc 50 binc 50",
                                          "go wtime 2000 btime 2000 movestogo 5",
                                          "go depth 3 searchmoves a2a3 h2h3 d1b3",
                                          "go"};
  for (int level = SkillLevelMin; level <= FullStrength; level++) {
    SCOPED_TRACE("level " + std::to_string(level));
    LevelEngine e(level);
    std::string says = "info string Skill Level " + std::to_string(level) + " ";
    int maxDepth = level < FullStrength ? skill_settings(level).maxDepth : 100;
    auto check = [&](const std::vector<std::string>& lines, const std::string& what) {
      SCOPED_TRACE(what);
      EXPECT_TRUE(legal_result(fen, lines));
      bool said = !lines.empty() && starts_with(lines[0], says);
      EXPECT_EQ(said, level < FullStrength) << (lines.empty() ? "" : lines[0]);
      EXPECT_TRUE(shown_moves(lines).count(best_of(lines))) << lines.back();
      EXPECT_LE(deepest(lines), maxDepth);
    };
    for (const std::string& go : forms) {
      std::vector<std::string> lines = e.go(position, go);
      check(lines, go);
      if (go.find("searchmoves") != std::string::npos) {
        std::string best = best_of(lines);
        EXPECT_TRUE(best == "a2a3" || best == "h2h3" || best == "d1b3") << best;
      }
    }

    e.e.send("setoption name MultiPV value 3");
    check(e.go(position, "go depth 4"), "MultiPV 3");
    e.e.send("setoption name MultiPV value 1");

    // Infinite analysis: the level's own search, then a wait for "stop".
    e.e.send(position);
    e.e.send("go infinite");
    usleep(150 * 1000);
    std::vector<std::string> analysis;
    std::string line;
    while (e.e.line_pending(50) && e.e.read_line(line)) {
      EXPECT_FALSE(starts_with(line, "bestmove")) << "before stop";
      analysis.push_back(line);
    }
    e.e.send("stop");
    std::vector<std::string> rest = read_to_bestmove(e.e);
    analysis.insert(analysis.end(), rest.begin(), rest.end());
    check(analysis, "go infinite");

    // Pondering: the answer comes at "ponderhit", its ponder move a reply.
    e.e.send("setoption name Ponder value true");
    e.e.send(position);
    e.e.send("go ponder wtime 3000 btime 3000 winc 50 binc 50");
    usleep(100 * 1000);
    e.e.send("ponderhit");
    check(read_to_bestmove(e.e), "go ponder, ponderhit");
    e.e.send("setoption name Ponder value false");

    e.e.send("quit");
    EXPECT_EQ(e.e.wait_exit(), 0);
    EXPECT_EQ(e.e.error_output(), "");
  }
}

// The lines on show when the search ended: for each "multipv" number the
// first move of the last line printed with it.
std::set<std::string> last_shown_moves(const std::vector<std::string>& lines) {
  std::map<std::string, std::string> byLine;
  for (const std::string& l : lines)
    if (starts_with(l, "info multipv ")) byLine[field(l, "multipv")] = field(l, "pv");
  std::set<std::string> moves;
  for (const auto& kv : byLine) moves.insert(kv.second);
  return moves;
}

// Tiny limits, which stop the search at depth 1 or early in depth 2 (where
// equal depth-1 scores are ranked again), at every level with several
// seeds, each search twice and with one and eight threads: every
// "bestmove" is the first move of a line on show when the search ended.
TEST(SkillLevel, TinyLimitsPlayALineOnShow) {
  const std::vector<std::string> positions = {
      "position fen 2r1r1k1/3bppbp/p2p2p1/qp1Pn3/4PB2/PQN3P1/1P2BP1P/2R2RK1 w - - 2 20",
      "position fen r1r3k1/1p2bppp/3p2b1/pPq1p3/2n1B3/2P2PBN/P5PP/1KQR3R w - - 1 20",
      "position startpos moves e2e4 e7e5 g1f3 b8c6"};
  const std::vector<std::string> limits = {"go nodes 1", "go nodes 40", "go nodes 400", "go nodes 3000",
                                           "go wtime 200 btime 200"};
  for (int threads : {1, 8})
    for (int level = SkillLevelMin; level < FullStrength; level += threads == 1 ? 1 : 3) {
      LevelEngine e(level, {"Threads value " + std::to_string(threads)});
      for (int seed : {1, 2, 3}) {
        e.e.send("setoption name Skill Seed value " + std::to_string(seed));
        for (const std::string& position : positions)
          for (const std::string& go : limits)
            for (int twice = 0; twice < 2; twice++) {
              SCOPED_TRACE("threads " + std::to_string(threads) + ", level " + std::to_string(level) +
                           ", seed " + std::to_string(seed) + ", " + position + ", " + go);
              std::vector<std::string> lines = e.go(position, go);
              ASSERT_FALSE(lines.empty());
              EXPECT_TRUE(last_shown_moves(lines).count(best_of(lines))) << lines.back();
            }
      }
      e.e.send("quit");
      EXPECT_EQ(e.e.wait_exit(), 0);
    }
}

// A fixed seed gives the same move twice: in two processes and after a new
// game. Without it the games differ: over a few games the weakest level
// does not always play the same move.
TEST(SkillLevel, FixedSeedGivesTheSameMoveTwice) {
  const std::string position = "position startpos moves e2e4 e7e5 g1f3";
  const std::string go = "go depth 3";
  for (int level : {0, 3, 9}) {
    SCOPED_TRACE(level);
    LevelEngine a(level, {"Skill Seed value 31337"}), b(level, {"Skill Seed value 31337"});
    std::vector<std::string> first = a.go(position, go);
    a.e.send("ucinewgame");
    std::vector<std::string> again = a.go(position, go);
    std::vector<std::string> other = b.go(position, go);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), again.back());
    EXPECT_EQ(first.back(), other.back());
  }

  std::set<std::string> moves;
  for (int game = 0; game < 12; game++) {
    LevelEngine e(SkillLevelMin);
    e.e.send("ucinewgame");
    moves.insert(best_of(e.go(position, go)));
  }
  EXPECT_GE(moves.size(), 2u);
}

// The opening book answers at any level with its move, at once, where the
// level's own search would play others. The book is the tests' fixture:
// "e1d1" is the only move of weight above 0 in this position.
TEST(SkillLevel, ABookMoveStaysABookMove) {
  const std::string book = std::string(TARNWICK_SOURCE_DIR) + "/tests/data/book-fixture.bin";
  const std::string position = "position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1";
  for (int level : {SkillLevelMin, 10, FullStrength}) {
    SCOPED_TRACE(level);
    LevelEngine e(level, {"OwnBook value true", "Book File value " + book});
    std::vector<std::string> lines = e.go(position, "go wtime 60000 btime 60000");
    ASSERT_EQ(lines.size(), 1u) << lines.back();
    EXPECT_EQ(lines[0], "bestmove e1d1");
  }
}

}  // namespace
