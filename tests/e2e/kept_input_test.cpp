// Lines that arrive while a search runs: the search acts on "stop",
// "ponderhit", "quit" and "isready" (while nothing is kept); every other line
// is kept and run by the command loop after the "bestmove", as if it had
// arrived then, and the end of input counts as "quit" once they have run.
// Moves are judged in this process by the engine library's move generator.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "engine_setup.h"
#include "movegen.h"
#include "position.h"

namespace {

const std::string StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// A position in which no move of the start position is legal.
const std::string OtherFen = "6k1/1ppq2pp/p7/3p1r2/4r2P/6b1/P1PR4/2R4K w - - 0 29";

// Whether a "bestmove" line names a legal move of fen.
bool legal_bestmove(const std::string& fen, const std::string& line) {
  ensure_engine_initialized();
  std::istringstream is(line);
  std::string word, move;
  is >> word >> move;
  Position pos;
  if (word != "bestmove" || !pos.from_fen(fen)) return false;
  Move m = move_from_string(pos, move);
  return m != MOVE_NONE && move_is_legal(pos, m);
}

std::vector<std::string> without_banner_and_info(const std::vector<std::string>& lines) {
  std::vector<std::string> rest;
  for (const std::string& l : lines)
    if (!starts_with(l, "Velmora ") && !starts_with(l, "info ")) rest.push_back(l);
  return rest;
}

// The "eval" lines of OtherFen after a first search (which reads the
// evaluation weights), both sent only once the search has answered.
std::vector<std::string> eval_after_a_search() {
  EngineProcess e;
  e.send("position startpos");
  e.send("go depth 1");
  std::string line;
  while (e.read_line(line) && !starts_with(line, "bestmove")) {
  }
  e.send("position fen " + OtherFen);
  e.send("eval");
  std::vector<std::string> lines = e.read_lines(3);
  e.send("quit");
  EXPECT_EQ(e.wait_exit(), 0);
  return lines;
}

// A script piped in at once: the lines after "go" come during the search.
// With "go depth 1" the search may end before it reads them; with a deep
// search it reads them, and the end of input then stops it.
TEST(KeptInput, PipedScriptRunsTheLinesAfterTheBestmove) {
  std::vector<std::string> eval = eval_after_a_search();
  ASSERT_EQ(eval.size(), 3u);
  ASSERT_TRUE(starts_with(eval[0], "Incremental mg: "));
  const std::string rest = "position fen " + OtherFen + "\neval\n";
  for (const std::string& script :
       {"position startpos\ngo depth 1\n" + rest + "quit\n", "position startpos\ngo depth 60\n" + rest}) {
    SCOPED_TRACE(script);
    RunResult r = run_engine(script);
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> lines = without_banner_and_info(r.lines);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(legal_bestmove(StartFen, lines[0])) << lines[0];
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), eval);
  }
}

// Two searches sent at once, the second while the first runs; each
// "bestmove" belongs to its own position. The end of input during the
// first search still lets the second run (and stop at once).
TEST(KeptInput, TwoSearchesSentAtOnce) {
  const std::string two = "position startpos\ngo depth 7\nposition fen " + OtherFen + "\ngo depth 5\n";
  for (bool endOfInput : {false, true}) {
    SCOPED_TRACE(endOfInput ? "then the end of input" : "then quit");
    EngineProcess e;
    e.send_raw(two);
    std::vector<std::string> best;
    if (endOfInput) {
      e.close_input();
      EXPECT_EQ(e.wait_exit(), 0);
      for (const std::string& l : split_lines(e.pending_output()))
        if (starts_with(l, "bestmove")) best.push_back(l);
    } else {
      std::string line;
      while (best.size() < 2 && e.read_line(line))
        if (starts_with(line, "bestmove")) best.push_back(line);
      e.send("quit");
      EXPECT_EQ(e.wait_exit(), 0);
    }
    ASSERT_EQ(best.size(), 2u);
    EXPECT_TRUE(legal_bestmove(StartFen, best[0])) << best[0];
    EXPECT_TRUE(legal_bestmove(OtherFen, best[1])) << best[1];
  }
}

// An option set during a search takes effect for the next one.
TEST(KeptInput, OptionSetDuringASearchCountsForTheNext) {
  EngineProcess e;
  e.send("position startpos");
  e.send("go infinite");
  e.send("setoption name MultiPV value 3");
  e.send("stop");
  e.send("go depth 3");
  std::string line;
  while (e.read_line(line) && !starts_with(line, "bestmove")) EXPECT_FALSE(starts_with(line, "info multipv"));
  int multiPV[4] = {0, 0, 0, 0};
  std::vector<std::string> second;
  while (e.read_line(line)) {
    second.push_back(line);
    if (starts_with(line, "bestmove")) break;
    for (int k = 1; k <= 3; k++) multiPV[k] += starts_with(line, "info multipv " + std::to_string(k) + " ");
  }
  ASSERT_FALSE(second.empty());
  EXPECT_TRUE(legal_bestmove(StartFen, second.back()));
  for (int k = 1; k <= 3; k++) EXPECT_GT(multiPV[k], 0) << "multipv " << k;
  e.send("quit");
  EXPECT_EQ(e.wait_exit(), 0);
}

// "isready" while nothing is kept is answered at once; "ucinewgame" is kept,
// and so is an "isready" after it: the search ends in its own position, and
// the new game, the board and that "readyok" come after the "bestmove".
TEST(KeptInput, NewGameAndIsreadyDuringASearch) {
  EngineProcess e;
  e.send("position fen " + OtherFen);
  e.send("go infinite");
  e.send("isready");
  std::vector<std::string> lines = e.read_until("readyok");
  ASSERT_FALSE(lines.empty());
  for (const std::string& l : lines) EXPECT_FALSE(starts_with(l, "bestmove")) << l;
  e.send("ucinewgame");
  e.send("d");
  e.send("isready");
  // The search goes on and says nothing else meanwhile.
  std::string l;
  while (e.line_pending(200) && e.read_line(l)) EXPECT_TRUE(starts_with(l, "info ")) << l;
  e.send("stop");
  lines = without_banner_and_info(e.read_until("readyok"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(legal_bestmove(OtherFen, lines[0])) << lines[0];
  std::string fen;
  for (const std::string& l : lines)
    if (starts_with(l, "Fen is: ")) fen = l.substr(8);
  EXPECT_EQ(fen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(lines.back(), "readyok");
  e.send("quit");
  EXPECT_EQ(e.wait_exit(), 0);
}

// Eight threads search while lines are kept (ThreadSanitizer runs this
// too): commands for the command loop, "isready" among them, then "stop" or
// the end of input.
TEST(KeptInput, LinesKeptDuringAnEightThreadSearch) {
  for (bool endOfInput : {false, true}) {
    SCOPED_TRACE(endOfInput ? "end of input" : "stop");
    EngineProcess e;
    e.send("setoption name Threads value 8");
    e.send("position startpos");
    e.send("go infinite");
    std::string kept;
    for (int i = 0; i < 20; i++)
      kept += "position fen " + OtherFen + "\nsetoption name MultiPV value " + std::to_string(1 + i % 3) +
              "\nkey\nisready\n";
    kept += "go depth 4\neval\n";
    e.send_raw(kept);
    std::vector<std::string> lines;
    if (endOfInput) {
      e.close_input();
      EXPECT_EQ(e.wait_exit(), 0);
      lines = without_banner_and_info(split_lines(e.pending_output()));
    } else {
      // A "quit" during the kept "go" would drop the "eval" after it: it
      // comes once everything has run.
      e.send("stop");
      std::string line;
      while (e.read_line(line)) {
        lines.push_back(line);
        if (starts_with(line, "Full eval: ")) break;
      }
      lines = without_banner_and_info(lines);
      e.send("quit");
      EXPECT_EQ(e.wait_exit(), 0);
      EXPECT_EQ(e.pending_output(), "");
    }
    // bestmove; 20 times the three key lines and readyok; bestmove; eval.
    ASSERT_EQ(lines.size(), 1u + 20 * 4 + 1 + 3) << e.pending_output().substr(0, 2000);
    EXPECT_TRUE(legal_bestmove(StartFen, lines[0])) << lines[0];
    for (int i = 0; i < 20; i++) {
      EXPECT_TRUE(starts_with(lines[1 + 4 * i], "key: ")) << lines[1 + 4 * i];
      EXPECT_EQ(lines[4 + 4 * i], "readyok");
    }
    EXPECT_TRUE(legal_bestmove(OtherFen, lines[81])) << lines[81];
    EXPECT_TRUE(starts_with(lines[82], "Incremental mg: ")) << lines[82];
  }
}

}  // namespace
