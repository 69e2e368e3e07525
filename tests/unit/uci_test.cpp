/*
 * Feeds UCI command text to the engine's input functions and checks the parsed limits, stored
 * options, transposition table and console output that result. Tests of go words call parse_go
 * through a helper that builds a position first, because a searchmoves word is judged by that
 * position's legal moves. Tests of whole commands go through handle_command and then read global
 * state: the option table, TT and RootPosition. The fixture resets the options before each test
 * but not TT, so a test that uses the table sets its size first. The last group needs no fixture
 * and covers lines that arrive during a search.
 */
#include "uci.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <vector>

#include "application.h"
#include "engine_setup.h"
#include "platform.h"
#include "position.h"
#include "tt.h"
#include "ucioption.h"

namespace {

// Engine setup runs once for the suite, while the options go back to their defaults before each
// test, so a value stored by one test does not reach the next.
class UciTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Application::initialize(); }
  void SetUp() override { init_uci_options(); }
};

// The words are what follows "go" on the line; the command word itself is left out.
GoLimits parse(const std::string& words, const std::string& fen = StartPosition) {
  Position pos = position_from_fen(fen);
  std::istringstream uip(words);
  return parse_go(uip, pos);
}

std::vector<Move> search_moves(const GoLimits& g) {
  std::vector<Move> list;
  // The index is tested before the entry is read, so a list without a closing MOVE_NONE would not
  // be read past its end.
  for (int i = 0; i < MaxSearchMoves && g.searchMoves[i] != MOVE_NONE; i++) list.push_back(g.searchMoves[i]);
  return list;
}

// The start position after e2e4. Black is to move, so e7e5 is legal here and e2e4 is not.
const std::string BlackToMove = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";

// Unknown words such as "mate 3" are passed over, and a repeated word takes its last value: depth
// 5, then depth 7, gives 7. Numbers beyond int are clamped, so 99999999999 nodes become INT_MAX.
// Negative clock values are kept as they are.
TEST_F(UciTest, GoLimits) {
  struct Case {
    const char* words;
    // A nonzero movetime sets infinite as well, so "movetime 5000" expects true and "movetime 0"
    // expects false. In "depth infinite" the second word is taken as the depth's value, so the
    // flag stays false.
    bool infinite, ponder;
    int wtime, btime, winc, binc, movesToGo, depth, nodes, moveTime;
  } cases[] = {
      {"", false, false, 0, 0, 0, 0, 0, 0, 0, 0},
      {"wtime 60000 btime 55000 winc 1000 binc 1000", false, false, 60000, 55000, 1000, 1000, 0, 0, 0, 0},
      {"movetime 5000", true, false, 0, 0, 0, 0, 0, 0, 0, 5000},
      {"infinite", true, false, 0, 0, 0, 0, 0, 0, 0, 0},
      {"movetime 0", false, false, 0, 0, 0, 0, 0, 0, 0, 0},
      {"infinite movetime 0", true, false, 0, 0, 0, 0, 0, 0, 0, 0},
      {"ponder wtime 1000 btime 2000 movestogo 20", false, true, 1000, 2000, 0, 0, 20, 0, 0, 0},
      {"depth 8 mate 3", false, false, 0, 0, 0, 0, 0, 8, 0, 0},
      {"mate 3 depth 8", false, false, 0, 0, 0, 0, 0, 8, 0, 0},
      {"depth 5 nodes 100000 depth 7", false, false, 0, 0, 0, 0, 0, 7, 100000, 0},
      // A limit word followed by no number: 0, and that word is used up.
      {"wtime abc btime 100", false, false, 0, 100, 0, 0, 0, 0, 0, 0},
      {"depth infinite", false, false, 0, 0, 0, 0, 0, 0, 0, 0},
      {"depth 5x nodes 7", false, false, 0, 0, 0, 0, 0, 0, 7, 0},
      {"movetime", false, false, 0, 0, 0, 0, 0, 0, 0, 0},
      {"wtime -500 winc -1", false, false, -500, 0, -1, 0, 0, 0, 0, 0},
      {"nodes 99999999999 depth -99999999999", false, false, 0, 0, 0, 0, 0, INT_MIN, INT_MAX, 0},
      {"  wtime\t10   btime 20\r", false, false, 10, 20, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Adds the command to the message of every check that fails in this pass of the loop.
    SCOPED_TRACE(std::string("go ") + c.words);
    GoLimits g = parse(c.words);
    EXPECT_EQ(g.infinite, c.infinite);
    EXPECT_EQ(g.ponder, c.ponder);
    EXPECT_EQ(g.sideToMove, WHITE);
    EXPECT_EQ(g.time[WHITE], c.wtime);
    EXPECT_EQ(g.time[BLACK], c.btime);
    EXPECT_EQ(g.inc[WHITE], c.winc);
    EXPECT_EQ(g.inc[BLACK], c.binc);
    EXPECT_EQ(g.movesToGo, c.movesToGo);
    EXPECT_EQ(g.depth, c.depth);
    EXPECT_EQ(g.nodes, c.nodes);
    EXPECT_EQ(g.moveTime, c.moveTime);
    // No row has searchmoves, so the list must be empty, which is marked by MOVE_NONE in its first
    // entry.
    EXPECT_EQ(g.searchMoves[0], MOVE_NONE);
  }
}

// Clock times are indexed by colour, not by who is to move: wtime stays under WHITE although Black
// is to move.
TEST_F(UciTest, GoHandsTheSideToMove) {
  GoLimits g = parse("wtime 60000 btime 55000 winc 1000 binc 1000", BlackToMove);
  EXPECT_EQ(g.sideToMove, BLACK);
  EXPECT_EQ(g.time[WHITE], 60000);
  EXPECT_EQ(g.time[BLACK], 55000);
}

TEST_F(UciTest, GoSearchMoves) {
  const Move e2e4 = make_move(SQ_E2, SQ_E4), d2d4 = make_move(SQ_D2, SQ_D4), g1f3 = make_move(SQ_G1, SQ_F3);
  struct Case {
    const char* words;
    std::vector<Move> moves;
    // Shows that limits on either side of the move list are still read: "depth 3" before it and
    // "depth 5" after it.
    int depth;
  } cases[] = {
      {"searchmoves e2e4 d2d4", {e2e4, d2d4}, 0},
      {"searchmoves", {}, 0},
      {"depth 3 searchmoves g1f3", {g1f3}, 3},
      {"searchmoves e2e4 xyz d2d4", {e2e4}, 0},
      // The first word that is no move ends the list and is read as usual.
      {"searchmoves e2e4 depth 5", {e2e4}, 5},
      // A word that is no legal move of the position ends the list.
      {"searchmoves e7e5", {}, 0},
      {"searchmoves g1f3 e2e5 d2d4", {g1f3}, 0},
      {"searchmoves a3a4", {}, 0},
      {"searchmoves e1e2 e2e4", {}, 0},
      {"searchmoves e2e4 e1g1", {e2e4}, 0},
      {"searchmoves e2e4 e7e8q", {e2e4}, 0},
      {"searchmoves e2", {}, 0},
  };
  // Once the list has ended, later moves are not picked up again: in "e2e4 xyz d2d4" the word xyz
  // ends it and d2d4 is lost.
  for (const Case& c : cases) {
    GoLimits g = parse(c.words);
    EXPECT_EQ(search_moves(g), c.moves) << c.words;
    EXPECT_EQ(g.depth, c.depth) << c.words;
  }
  // With White to move e7e5 ended the list at once; here the same word is legal and is stored.
  EXPECT_EQ(search_moves(parse("searchmoves e7e5 d7d5", BlackToMove)),
            (std::vector<Move>{make_move(SQ_E7, SQ_E5), make_move(SQ_D7, SQ_D5)}));
}

// 600 moves are offered and 499 are stored, so that entry 499 stays MOVE_NONE and a reader that
// stops there finds an end. Repeated moves are stored again, not merged.
TEST_F(UciTest, GoStoresAtMost499SearchMoves) {
  std::string words = "searchmoves";
  // Even counts add d2d4 and odd ones e2e4, so the last stored entry, 498, is d2d4.
  for (int i = 0; i < 600; i++) words += i % 2 ? " e2e4" : " d2d4";
  GoLimits g = parse(words);
  EXPECT_EQ(search_moves(g).size(), 499u);
  EXPECT_EQ(g.searchMoves[498], make_move(SQ_D2, SQ_D4));
  EXPECT_EQ(g.searchMoves[499], MOVE_NONE);
}

// Runs of blanks inside a name shrink to one, but a value loses only its leading blanks and keeps
// inner and trailing ones. The first "value" ends the name, so "value value" stores "value".
// Exactly "true" or "false" is stored as 1 or 0, while "true " with a trailing blank stays text.
// Without the word "name" nothing is stored.
TEST_F(UciTest, SetoptionStoresNamesAndValues) {
  struct Case {
    const char* line;
    const char* name;
    const char* stored;
  } cases[] = {
      {"setoption name Hash value 64", "Hash", "64"},
      {"setoption name Mobility (Middle Game) value 150", "Mobility (Middle Game)", "150"},
      {"setoption  name\tMobility   (Middle  Game)   value 150", "Mobility (Middle Game)", "150"},
      {"setoption name Book File value my book.bin", "Book File", "my book.bin"},
      {"setoption name Book File value  \t my  book.bin \r", "Book File", "my  book.bin \r"},
      {"setoption name Book File value", "Book File", ""},
      {"setoption name Book File value   ", "Book File", ""},
      {"setoption name Book File value value", "Book File", "value"},
      {"setoption name Ponder value false", "Ponder", "0"},
      {"setoption name UCI_Chess960 value true", "UCI_Chess960", "1"},
      {"setoption name Book File value true", "Book File", "1"},
      {"setoption name Book File value true ", "Book File", "true "},
      {"setoption name Clear Hash", "Clear Hash", "1"},
      {"setoption name Hash", "Hash", "1"},  // pressed like a button
      {"setoption Hash value 64", "Hash", "32"},
      {"setoption", "Hash", "32"},
  };
  for (const Case& c : cases) {
    // The last two rows expect the default 32 for Hash, which an earlier row's 64 would otherwise
    // hide.
    init_uci_options();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(handle_command(c.line));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.line;
    // Compares the whole stored text; get_option_value_string would cut "my book.bin" at the
    // blank.
    EXPECT_EQ(get_option_text(c.name), c.stored) << c.line;
  }
}

TEST_F(UciTest, NewGameClearsTheTableAndResetsThePosition) {
  // Option and table agree on 4 MB, so no change of size is pending that could drop the entry
  // stored below.
  set_option_value("Hash", "4");
  TT.set_size(4);
  const Key key = 0x0123456789ABCDEFULL;
  TT.store(key, Value(10), VALUE_TYPE_EXACT, Depth(8), make_move(SQ_E2, SQ_E4));
  // Any position other than the start will do, so that the reset can be seen.
  RootPosition.from_fen(BlackToMove);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(handle_command("ucinewgame"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(RootPosition.to_fen(), position_from_fen(StartPosition).to_fen());
  TTEntry e;
  EXPECT_FALSE(TT.retrieve(key, e));
  EXPECT_FALSE(button_was_pressed("Clear Hash"));  // done, not left for the next search
  // handle_command returns false for quit and true for the other commands tested here; blanks
  // before the word and words after it make no difference.
  EXPECT_FALSE(handle_command("quit"));
  EXPECT_FALSE(handle_command("  quit now"));
}

// "Clear Hash" and a new "Hash" take effect by the time "readyok" is
// written, not in the next search: the GUI's clock would pay for them.
TEST_F(UciTest, TheTableIsSizedAndClearedBeforeReadyok) {
  set_option_value("Hash", "4");
  TT.set_size(4);
  const Key key = 0x0123456789ABCDEFULL;
  TT.store(key, Value(10), VALUE_TYPE_EXACT, Depth(8), make_move(SQ_E2, SQ_E4));
  testing::internal::CaptureStdout();
  EXPECT_TRUE(handle_command("setoption name Clear Hash"));
  EXPECT_TRUE(handle_command("isready"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "readyok\n");
  TTEntry e;
  EXPECT_FALSE(TT.retrieve(key, e));

  // A run of values sizes the table once, to the last of them.
  testing::internal::CaptureStdout();
  // This size is never allocated, because the next line replaces it before "isready" applies the
  // option.
  EXPECT_TRUE(handle_command("setoption name Hash value 4096"));
  EXPECT_TRUE(handle_command("setoption name Hash value 8"));
  // setoption alone leaves the table at its old 4 MB.
  EXPECT_EQ(TT.cluster_count(), TranspositionTable::clusters_for(4));
  // Goes into the old table, so its absence after "isready" shows that resizing drops the entries.
  TT.store(key, Value(10), VALUE_TYPE_EXACT, Depth(8), make_move(SQ_E2, SQ_E4));
  EXPECT_TRUE(handle_command("isready"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "readyok\n");
  EXPECT_EQ(TT.cluster_count(), TranspositionTable::clusters_for(8));
  EXPECT_FALSE(TT.retrieve(key, e));

  // The same size again keeps what the table holds.
  TT.store(key, Value(10), VALUE_TYPE_EXACT, Depth(8), make_move(SQ_E2, SQ_E4));
  testing::internal::CaptureStdout();
  EXPECT_TRUE(handle_command("setoption name Hash value 8"));
  EXPECT_TRUE(handle_command("isready"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "readyok\n");
  EXPECT_TRUE(TT.retrieve(key, e));
  TT.set_size(4);
}

// Table memory of at most 16 MB at a time.
void* small_allocate(size_t bytes) {
  // The limit is 16 << 20 = 16777216 bytes. A larger request gets nullptr, which stands for a
  // failed allocation, so a 16 MB table can be had and one of 1024 MB cannot.
  return bytes <= (size_t(16) << 20) ? allocate_table_memory(bytes) : nullptr;
}

// A "Hash" the machine cannot give is reported once, on both streams; the
// table keeps its size and the engine answers "readyok".
TEST_F(UciTest, AHashThatCannotBeHadKeepsTheTable) {
  // Must come before set_size, so that the 8 MB table and those after it are requested through the
  // limited allocator.
  TT.use_memory(TableMemory{small_allocate, free_table_memory});
  set_option_value("Hash", "8");
  TT.set_size(8);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(handle_command("setoption name Hash value 1024"));
  EXPECT_TRUE(handle_command("isready"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to allocate 1024 MB for transposition table.\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "info string Failed to allocate 1024 MB for transposition table.\n"
            "info string Transposition table of 8 MB in use.\n"
            "readyok\n");
  EXPECT_EQ(TT.cluster_count(), TranspositionTable::clusters_for(8));
  testing::internal::CaptureStdout();
  // Neither a second "isready" nor "ucinewgame" repeats the failure message.
  EXPECT_TRUE(handle_command("isready"));
  EXPECT_TRUE(handle_command("ucinewgame"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "readyok\n");
  // A failed size does not block a later one that fits.
  EXPECT_TRUE(handle_command("setoption name Hash value 16"));
  EXPECT_TRUE(handle_command("isready"));
  EXPECT_EQ(TT.cluster_count(), TranspositionTable::clusters_for(16));
  // TT outlives this test, so the normal allocator is put back; otherwise later tests would keep
  // the 16 MB limit.
  TT.use_memory(TableMemory{allocate_table_memory, free_table_memory});
  TT.set_size(4);
}

}  // namespace

namespace {

// The lines read during a search: the search's own words act, blanks and a
// carriage return around them as the command loop reads them; everything
// else is kept, "isready" too once something is kept.
TEST(SearchInputTest, WhatALineAsksOfASearch) {
  struct Case {
    const char* line;
    // Whether earlier lines are already waiting. It matters for "isready" alone, whose answer must
    // not overtake the commands ahead of it.
    bool linesKept;
    SearchInput expected;
  } cases[] = {
      {"stop", false, SEARCH_INPUT_STOP},
      {"  stop extra words\r", true, SEARCH_INPUT_STOP},
      {"ponderhit", true, SEARCH_INPUT_PONDERHIT},
      {"quit", true, SEARCH_INPUT_QUIT},
      {"\tquit\r", false, SEARCH_INPUT_QUIT},
      {"isready", false, SEARCH_INPUT_ISREADY},
      {"isready\r", false, SEARCH_INPUT_ISREADY},
      {"isready", true, SEARCH_INPUT_KEEP},
      {"Stop", false, SEARCH_INPUT_KEEP},
      {"stopp", false, SEARCH_INPUT_KEEP},
      {"position startpos moves e2e4", false, SEARCH_INPUT_KEEP},
      {"go depth 3", false, SEARCH_INPUT_KEEP},
      {"setoption name MultiPV value 3", false, SEARCH_INPUT_KEEP},
      {"ucinewgame", false, SEARCH_INPUT_KEEP},
      {"uci", false, SEARCH_INPUT_KEEP},
      {"", false, SEARCH_INPUT_KEEP},
      {"   ", false, SEARCH_INPUT_KEEP},
  };
  for (const Case& c : cases)
    EXPECT_EQ(search_input(c.line, c.linesKept), c.expected) << '"' << c.line << '"';
  // The explicit length 5 keeps the NUL in the string; built from the bare literal it would be
  // plain "stop".
  EXPECT_EQ(search_input(std::string("stop\0", 5), false), SEARCH_INPUT_KEEP);  // NUL is no blank
}

TEST(SearchInputTest, KeptLinesComeOutInOrder) {
  CommandQueue q;
  std::string line = "untouched";
  // A pop from an empty queue returns false and leaves the caller's string alone.
  EXPECT_FALSE(q.pop(line));
  EXPECT_EQ(line, "untouched");
  // An empty line and one with a NUL inside must come out unchanged, so neither can serve as an
  // end mark.
  const std::vector<std::string> lines = {"position startpos", "", std::string("d\0x", 3), "isready"};
  for (const std::string& l : lines) q.push(l);
  EXPECT_EQ(q.size(), lines.size());
  for (const std::string& l : lines) {
    // Stops the test on a failed pop, since line would still hold the previous text.
    ASSERT_TRUE(q.pop(line));
    EXPECT_EQ(line, l);
  }
  EXPECT_TRUE(q.empty());
  q.push("go depth 1");
  q.clear();
  EXPECT_FALSE(q.pop(line));
}

}  // namespace
