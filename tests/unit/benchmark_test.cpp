// The benchmark's command line and positions files, read without searching.
#include "benchmark.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "engine_setup.h"
#include "position.h"

namespace {

// The start-up runs once before the first test of the suite, not before each test.
class BenchmarkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensure_engine_initialized(); }
};

// The third word is one number whose meaning depends on the fifth. "time" turns 60 seconds into
// 60000 ms, "depth" fills maxDepth, and the other words tried, even "anything", fill maxNodes. The
// two limits not chosen must stay 0.
TEST_F(BenchmarkTest, LimitTypeChoosesTheLimit) {
  struct Case {
    const char* line;
    int secsPerPos, maxDepth, maxNodes;
    const char* fileName;
    const char* limitType;
    const char* timFile;
  };
  const Case cases[] = {
      {"32 1 60 default time ", 60000, 0, 0, "default", "time", ""},
      {"32 1 12 default depth", 0, 12, 0, "default", "depth", ""},
      {"32 1 100000 default nodes", 0, 0, 100000, "default", "nodes", ""},
      {"32 1 100000 default anything t.txt", 0, 0, 100000, "default", "anything", "t.txt"},
      {"4 8 0 fens.txt depth", 0, 0, 0, "fens.txt", "depth", ""},
      // Seconds beyond an int of milliseconds stop at the largest one.
      {"1024 1 2147483647 default time", INT_MAX, 0, 0, "default", "time", ""},
  };
  for (const Case& c : cases) {
    BenchmarkArgs args;
    std::string error;
    // ASSERT stops the test here, since the fields of a refused line would say nothing; the
    // message shows which line it was.
    ASSERT_TRUE(parse_benchmark_args(c.line, args, error)) << c.line << ": " << error;
    EXPECT_EQ(args.secsPerPos, c.secsPerPos) << c.line;
    EXPECT_EQ(args.maxDepth, c.maxDepth) << c.line;
    EXPECT_EQ(args.maxNodes, c.maxNodes) << c.line;
    EXPECT_EQ(args.fileName, c.fileName) << c.line;
    EXPECT_EQ(args.limitType, c.limitType) << c.line;
    EXPECT_EQ(args.timFile, c.timFile) << c.line;
  }

  BenchmarkArgs args;
  std::string error;
  // A plus sign and leading zeros are accepted, but the stored text must be the plain number:
  // "+032" becomes "32" and "07" becomes "7".
  ASSERT_TRUE(parse_benchmark_args("+032 07 5 default depth ", args, error));
  EXPECT_EQ(args.ttSize, "32");
  EXPECT_EQ(args.threads, "7");
}

TEST_F(BenchmarkTest, RefusedWordsGetTheirMessage) {
  const std::string Hash = "The hash table size must be between 4 and 1024";
  const std::string Threads = "The number of threads must be between 1 and 64";
  struct Case {
    const char* line;
    std::string message;
  };
  // The sizes 2 and 2048 lie outside 4 to 1024, and 0 and 65 are the nearest thread counts outside
  // 1 to 64. "32MB" and "1e6" begin with digits, so reading only a leading number would wrongly
  // accept them.
  const Case cases[] = {
      {"2 1 60 default time ", Hash},
      {"2048 1 60 default time ", Hash},
      {"big 1 60 default time ", Hash},
      {"32MB 1 60 default time ", Hash},
      {"99999999999 1 60 default time ", Hash},
      {"32 0 60 default time ", Threads},
      {"32 65 60 default time ", Threads},
      {"32 one 60 default time ", Threads},
      // The hash size is checked first.
      {"2 9 60 default time ", Hash},
      {"32 1 ten default depth ", "The limit value must be a whole number from 0 to 2147483647, not \"ten\""},
      {"32 1 -5 default depth ", "The limit value must be a whole number from 0 to 2147483647, not \"-5\""},
      {"32 1 1e6 default nodes ", "The limit value must be a whole number from 0 to 2147483647, not \"1e6\""},
  };
  for (const Case& c : cases) {
    BenchmarkArgs args;
    std::string error;
    EXPECT_FALSE(parse_benchmark_args(c.line, args, error)) << c.line;
    EXPECT_EQ(error, c.message) << c.line;
  }
}

TEST_F(BenchmarkTest, PositionsFileSkipsBlankAndRefusedLines) {
  // Mixes both line endings, and the last line has none. Blank lines are passed over silently but
  // still counted, so the two refused lines, one of them an empty board, are reported as 4 and 6.
  std::istringstream file(
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\r\n"
      "\n"
      "   \r\n"
      "not a position\n"
      "4k3/8/8/8/8/8/8/4K3 w - - 0 1\r\n"
      "8/8/8/8/8/8/8/8 w - - 0 1\n"
      "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
  std::ostringstream err;
  std::vector<std::string> positions = read_benchmark_positions(file, "fens.txt", err);
  // The count must hold before the elements are indexed. The expected texts have no carriage
  // return, though the first two came from lines ending in "\r\n".
  ASSERT_EQ(positions.size(), 3u);
  EXPECT_EQ(positions[0], "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(positions[1], "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(positions[2], "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
  EXPECT_EQ(err.str(),
            "Skipping line 4 of fens.txt: not a position\n"
            "Skipping line 6 of fens.txt: not a position\n");
}

TEST_F(BenchmarkTest, DefaultPositionsAreAllReadable) {
  for (const char* fen : BenchmarkPositions) {
    Position pos;
    // EXPECT lets the loop go on, so one run names every built-in position that from_fen refuses.
    EXPECT_TRUE(pos.from_fen(fen)) << fen;
  }
}

}  // namespace
