// The opening book: book keys against the format's published values, the
// real book of Debian's gnuchess-book package against its records read
// independently (tests/support/book_file.h), and the small books of tests/data (written by
// tools/make-book-fixtures.py) for castling, promotions, weight-0 records and
// broken files.
#include "book.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "book_file.h"
#include "engine_setup.h"
#include "move.h"
#include "position.h"

namespace {

const std::string StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const std::string RealBook = RealBookFile;
const std::string DataDir = std::string(TARNWICK_SOURCE_DIR) + "/tests/data";
const std::string FixtureBook = DataDir + "/book-fixture.bin";
const std::string TruncatedBook = DataDir + "/book-truncated.bin";

// A position reached from a FEN by a line of moves; keeps the move records.
struct Line {
  Position pos;
  StateInfo states[32];

  explicit Line(const std::string& fen, const std::string& moves = "") {
    EXPECT_TRUE(pos.from_fen(fen)) << fen;
    std::istringstream is(moves);
    std::string text;
    for (int i = 0; is >> text; i++) {
      Move m = move_from_string(pos, text);
      EXPECT_NE(m, MOVE_NONE) << text;
      pos.do_move(m, states[i]);
    }
  }
  Line(const Line&) = delete;
};

class BookTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensure_engine_initialized(); }
  void TearDown() override { OpeningBook.close(); }
};

// The format's published keys, and its en-passant rule: the file counts
// only when a pawn of the side to move stands beside the pawn that advanced
// two squares, whether or not the capture is legal.
TEST_F(BookTest, KeysAreTheFormatsPublishedValues) {
  struct Case {
    const char* moves;
    uint64_t key;
  };
  const Case cases[] = {
      {"", 0x463B96181691FC9CULL},
      {"e2e4", 0x823C9B50FD114196ULL},
      {"e2e4 d7d5", 0x0756B94461C50FB0ULL},
      {"e2e4 d7d5 e4e5", 0x662FAFB965DB29D4ULL},
      {"e2e4 d7d5 e4e5 f7f5", 0x22A48B5A8E47FF78ULL},
      {"e2e4 d7d5 e4e5 f7f5 e1e2", 0x652A607CA3F242C1ULL},
      {"e2e4 d7d5 e4e5 f7f5 e1e2 e8f7", 0x00FDD303C946BDD9ULL},
      {"a2a4 b7b5 h2h4 b5b4 c2c4", 0x3C8123EA7B067637ULL},
      {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3", 0x5C3F9B829B279560ULL},
  };
  for (const Case& c : cases) {
    Line line(StartFen, c.moves);
    EXPECT_EQ(book_key(line.pos), c.key) << "after \"" << c.moves << "\"";
  }

  // The same positions from FEN text with their en-passant fields.
  struct FenCase {
    const char* fen;
    uint64_t key;
  };
  const FenCase fenCases[] = {
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823C9B50FD114196ULL},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22A48B5A8E47FF78ULL},
      {"rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", 0x3C8123EA7B067637ULL},
  };
  for (const FenCase& c : fenCases) {
    Line line(c.fen);
    EXPECT_EQ(book_key(line.pos), c.key) << c.fen;
  }
}

TEST_F(BookTest, EnPassantFileCountsOnlyBesideAPawnOfTheSideToMove) {
  // The format's number for the en-passant file c.
  const uint64_t EnPassantC = 0x003A93D8B2806962ULL;

  // No black pawn beside e4: the e3 field changes nothing.
  EXPECT_EQ(book_key(Line("4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1").pos),
            book_key(Line("4k3/8/8/8/4P3/8/8/4K3 b - - 0 1").pos));
  // A pawn beside c5 that may not capture (it would expose its king): the
  // file still counts.
  EXPECT_EQ(book_key(Line("4k3/8/8/KPp4r/8/8/8/8 w - c6 0 2").pos) ^
                book_key(Line("4k3/8/8/KPp4r/8/8/8/8 w - - 0 2").pos),
            EnPassantC);
}

TEST_F(BookTest, RealBookGivesTheStartPositionItsMovesByWeight) {
  ASSERT_TRUE(std::filesystem::exists(RealBook)) << RealBook << " missing: install gnuchess-book";
  std::map<std::string, unsigned> records = book_records(RealBook, 0x463B96181691FC9CULL);
  ASSERT_GE(records.size(), 2u);
  uint64_t total = 0;
  for (const auto& r : records) total += r.second;

  OpeningBook.open(RealBook);
  ASSERT_EQ(OpeningBook.file_name(), RealBook);
  Line start(StartFen);

  const int Draws = 6000;
  std::map<std::string, int> seen;
  for (int i = 0; i < Draws; i++) {
    Move m = OpeningBook.get_move(start.pos);
    ASSERT_NE(m, MOVE_NONE);
    std::string text = move_to_string(m);
    ASSERT_TRUE(records.count(text)) << text << " is no book move of the start position";
    seen[text]++;
  }
  // Each move's count lies within five standard deviations of its weight's
  // share (a false alarm is far less likely than one in a million).
  for (const auto& r : records) {
    double p = double(r.second) / double(total);
    double expected = Draws * p, sigma = std::sqrt(Draws * p * (1 - p));
    EXPECT_NEAR(seen[r.first], expected, 5 * sigma + 2) << r.first << " of weight " << r.second;
  }
}

TEST_F(BookTest, RealBookHasNoMoveForAPositionItLacks) {
  OpeningBook.open(RealBook);
  ASSERT_EQ(OpeningBook.file_name(), RealBook);
  Line line("8/8/3k4/8/8/3K4/8/7R w - - 0 1");
  ASSERT_TRUE(book_records(RealBook, book_key(line.pos)).empty());
  EXPECT_EQ(OpeningBook.get_move(line.pos), MOVE_NONE);
  // The book stays open for the next lookup.
  EXPECT_EQ(OpeningBook.file_name(), RealBook);
}

TEST_F(BookTest, FixtureRecordsBecomeTheEnginesMoves) {
  struct Case {
    const char* fen;
    Move expected;
  };
  const Case cases[] = {
      // Castling written as the king onto its own rook, as the engine does.
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", make_castle_move(SQ_E1, SQ_H1)},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", make_castle_move(SQ_E8, SQ_A8)},
      {"4k3/8/8/8/8/8/8/1R3KR1 w GB - 0 1", make_castle_move(SQ_F1, SQ_G1)},
      {"rk5r/8/8/8/8/8/8/RK5R b HAha - 0 1", make_castle_move(SQ_B8, SQ_A8)},
      // A promotion record gives no move.
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", MOVE_NONE},
      // Weight-0 records are never chosen, before or after a weighted one.
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", make_move(SQ_E1, SQ_D1)},
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", MOVE_NONE},
      // A record that is no legal move of the position.
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", MOVE_NONE},
      // No records.
      {StartFen.c_str(), MOVE_NONE},
  };
  OpeningBook.open(FixtureBook);
  ASSERT_EQ(OpeningBook.file_name(), FixtureBook);
  for (const Case& c : cases) {
    Line line(c.fen);
    for (int i = 0; i < 50; i++) ASSERT_EQ(OpeningBook.get_move(line.pos), c.expected) << c.fen;
  }

  // Two moves by weight 1 : 3 both come.
  Line pawn("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  std::map<Move, int> seen;
  for (int i = 0; i < 400; i++) seen[OpeningBook.get_move(pawn.pos)]++;
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_GT(seen[make_move(SQ_E2, SQ_E3)], 50);
  EXPECT_GT(seen[make_move(SQ_E2, SQ_E4)], 200);
  EXPECT_EQ(OpeningBook.file_name(), FixtureBook);
}

// A temporary file name of this test program.
std::string temp_name(const std::string& base) {
  return ::testing::TempDir() + "tarnwick-book-" + std::to_string(getpid()) + "-" + base;
}

// Opens fileName and returns what the book printed on standard error.
std::string open_capturing(const std::string& fileName) {
  ::testing::internal::CaptureStderr();
  OpeningBook.open(fileName);
  return ::testing::internal::GetCapturedStderr();
}

TEST_F(BookTest, BrokenFilesCloseTheBookWithAMessage) {
  const std::string empty = temp_name("empty.bin");
  std::ofstream(empty).close();

  const std::string broken[] = {TruncatedBook, DataDir, empty};
  Line castle("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  for (const std::string& name : broken) {
    EXPECT_EQ(open_capturing(name), "Failed to open book file " + name + "\n");
    EXPECT_EQ(OpeningBook.file_name(), "") << name;
    EXPECT_EQ(OpeningBook.get_move(castle.pos), MOVE_NONE) << name;
    // A good book opens afterwards.
    EXPECT_EQ(open_capturing(FixtureBook), "");
    EXPECT_EQ(OpeningBook.get_move(castle.pos), make_castle_move(SQ_E1, SQ_H1)) << "after " << name;
  }
  std::filesystem::remove(empty);

  // A missing file: closed without a message.
  EXPECT_EQ(open_capturing(temp_name("missing.bin")), "");
  EXPECT_EQ(OpeningBook.file_name(), "");

  // An unreadable file (root reads everything, so only for other users).
  if (geteuid() != 0) {
    const std::string locked = temp_name("locked.bin");
    std::filesystem::copy_file(FixtureBook, locked, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    EXPECT_EQ(open_capturing(locked), "Failed to open book file " + locked + "\n");
    EXPECT_EQ(OpeningBook.file_name(), "");
    std::filesystem::remove(locked);
  }
}

TEST_F(BookTest, FileChangedWhileOpenClosesTheBookUntilReopened) {
  const std::string name = temp_name("changing.bin");
  std::filesystem::copy_file(FixtureBook, name, std::filesystem::copy_options::overwrite_existing);
  Line castle("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  const Move shortCastle = make_castle_move(SQ_E1, SQ_H1);

  EXPECT_EQ(open_capturing(name), "");
  EXPECT_EQ(OpeningBook.get_move(castle.pos), shortCastle);

  // Cut to half a record while open.
  std::filesystem::resize_file(name, 8);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(OpeningBook.get_move(castle.pos), MOVE_NONE);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to open book file " + name + "\n");
  EXPECT_EQ(OpeningBook.file_name(), "");

  // The file restored: opened again, it answers again.
  std::filesystem::copy_file(FixtureBook, name, std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(open_capturing(name), "");
  EXPECT_EQ(OpeningBook.get_move(castle.pos), shortCastle);

  // Grown by whole records while open: closed as well.
  std::ofstream(name, std::ios::app | std::ios::binary) << std::string(16, '\0');
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(OpeningBook.get_move(castle.pos), MOVE_NONE);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to open book file " + name + "\n");
  EXPECT_EQ(OpeningBook.file_name(), "");
  std::filesystem::remove(name);
}

}  // namespace
