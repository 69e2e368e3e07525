// The opening book in play: "go" answers from the book without searching,
// searches once the position is out of the book, and never lets a bad book
// file end the engine.
#include "book.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "book_file.h"
#include "engine_process.h"
#include "engine_setup.h"
#include "position.h"

namespace {

const std::string DataDir = std::string(TARNWICK_SOURCE_DIR) + "/tests/data";
const std::string StartKeyFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The lines of one search: everything up to and with the "bestmove" line.
std::vector<std::string> read_search(EngineProcess& e) {
  std::vector<std::string> lines;
  std::string line;
  while (e.read_line(line)) {
    lines.push_back(line);
    if (line.rfind("bestmove ", 0) == 0) break;
  }
  return lines;
}

// The move of a "bestmove" line.
std::string best_move(const std::vector<std::string>& lines) {
  if (lines.empty() || lines.back().rfind("bestmove ", 0) != 0) return "";
  std::string rest = lines.back().substr(9);
  return rest.substr(0, rest.find(' '));
}

bool searched(const std::vector<std::string>& lines) {
  for (const std::string& l : lines)
    if (l.rfind("info ", 0) == 0) return true;
  return false;
}

class BookInPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_engine_initialized();
    std::string banner;
    e.read_line(banner);
  }
  EngineProcess e;
};

TEST_F(BookInPlay, GoAnswersFromTheRealBookThenSearchesOutOfIt) {
  std::map<std::string, unsigned> startMoves = book_records(RealBookFile, 0x463B96181691FC9CULL);
  ASSERT_FALSE(startMoves.empty()) << RealBookFile;

  e.send("setoption name OwnBook value true");
  e.send(std::string("setoption name Book File value ") + RealBookFile);
  e.send("position startpos");
  e.send("go wtime 60000 btime 60000");
  std::vector<std::string> lines = read_search(e);
  // At once: the book move is the only line.
  ASSERT_EQ(lines.size(), 1u) << lines.back();
  EXPECT_TRUE(startMoves.count(best_move(lines))) << lines[0];

  // A position the book lacks is searched.
  const std::string outOfBook = "8/8/3k4/8/8/3K4/8/7R w - - 0 1";
  Position pos;
  ASSERT_TRUE(pos.from_fen(outOfBook));
  ASSERT_TRUE(book_records(RealBookFile, book_key(pos)).empty());
  e.send("position fen " + outOfBook);
  e.send("go depth 3");
  lines = read_search(e);
  EXPECT_TRUE(searched(lines));
  EXPECT_NE(best_move(lines), "");

  // Restricted root moves are searched even in the book, as asked.
  e.send("position startpos");
  e.send("go depth 2 searchmoves h2h4");
  lines = read_search(e);
  EXPECT_TRUE(searched(lines));
  EXPECT_EQ(best_move(lines), "h2h4");

  // "OwnBook" false: searched.
  e.send("setoption name OwnBook value false");
  e.send("go depth 2");
  lines = read_search(e);
  EXPECT_TRUE(searched(lines));

  e.send("quit");
  EXPECT_EQ(e.wait_exit(), 0);
  EXPECT_EQ(e.error_output(), "");
}

TEST_F(BookInPlay, BadBookFilesLeaveTheEngineSearching) {
  const std::string castleFen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  e.send("position fen " + castleFen);
  for (const std::string& name : {DataDir + "/book-truncated.bin", DataDir}) {
    e.send("setoption name Book File value " + name);
    e.send("go depth 2");
    std::vector<std::string> lines = read_search(e);
    EXPECT_TRUE(searched(lines)) << name;
    e.send("isready");
    e.read_until("readyok");
  }
  // A good book works afterwards; its castling record is played.
  e.send("setoption name Book File value " + DataDir + "/book-fixture.bin");
  e.send("go depth 2");
  std::vector<std::string> lines = read_search(e);
  EXPECT_EQ(lines, std::vector<std::string>{"bestmove e1g1"});
  e.send("quit");
  EXPECT_EQ(e.wait_exit(), 0);
  EXPECT_EQ(e.error_output(), "Failed to open book file " + DataDir + "/book-truncated.bin\n" +
                                  "Failed to open book file " + DataDir + "\n");
}

}  // namespace
