#include "misc.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform.h"

namespace {

TEST(MiscTest, ProcessorCountIsBetweenOneAndEight) {
  struct Case {
    long reported;
    int expected;
  } cases[] = {{16, 8}, {8, 8}, {9, 8}, {2, 2}, {1, 1}, {0, 1}, {-1, 1}};
  for (const Case& c : cases) EXPECT_EQ(cpu_count_from(c.reported), c.expected) << c.reported;
  EXPECT_GE(cpu_count(), 1);
  EXPECT_LE(cpu_count(), 8);
}

// The count is that of the processors the process may run on, not of those
// the machine has.
TEST(MiscTest, ProcessorCountIsThatOfTheAffinitySet) {
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  EXPECT_EQ(processor_count(), CPU_COUNT(&set));
  EXPECT_EQ(cpu_count(), cpu_count_from(CPU_COUNT(&set)));
}

TEST(MiscTest, SystemTimeCountsMilliseconds) {
  int64_t t0 = get_system_time();
  usleep(50000);
  int64_t elapsed = get_system_time() - t0;
  EXPECT_GE(elapsed, 49);
  EXPECT_LT(elapsed, 2000);
}

// The clock counts from the start of the process in 64 bits, so no reading
// lies across a wrap (a 32-bit millisecond clock wraps every 49.7 days of
// uptime, and the difference of two ints across it overflows).
TEST(MiscTest, SystemTimeCountsFromTheStartOfTheProcess) {
  static_assert(sizeof(get_system_time()) == 8, "a 64-bit clock");
  int64_t now = get_system_time();
  EXPECT_GE(now, 0);
  EXPECT_LT(now, 24 * 3600 * 1000);
}

// Puts a pipe in place of standard input for the length of a test.
class StdinPipe {
 public:
  StdinPipe() {
    saved_ = dup(STDIN_FILENO);
    EXPECT_EQ(pipe(fds_), 0);
    dup2(fds_[0], STDIN_FILENO);
  }
  ~StdinPipe() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
    close(fds_[0]);
    close(fds_[1]);
  }
  void write_text(const std::string& s) { EXPECT_EQ(write(fds_[1], s.data(), s.size()), ssize_t(s.size())); }
  std::string read_available() {
    char buf[256];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
  }

 private:
  int saved_ = -1;
  int fds_[2] = {-1, -1};
};

TEST(MiscTest, BioskeySeesPendingInputWithoutConsumingIt) {
  StdinPipe in;
  EXPECT_EQ(Bioskey(), 0);
  in.write_text("stop\n");
  EXPECT_EQ(Bioskey(), 1);
  EXPECT_EQ(Bioskey(), 1);  // still there: nothing was read
  EXPECT_EQ(in.read_available(), "stop\n");
  EXPECT_EQ(Bioskey(), 0);
}

// A pipe whose read end an InputReader reads.
struct ReaderPipe {
  ReaderPipe() { EXPECT_EQ(pipe(fds), 0); }
  ~ReaderPipe() {
    close(fds[0]);
    if (fds[1] >= 0) close(fds[1]);
  }
  void write_text(const std::string& s) { EXPECT_EQ(write(fds[1], s.data(), s.size()), ssize_t(s.size())); }
  void close_write_end() {
    close(fds[1]);
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

// A CR LF line end (a Windows GUI's) is a line end; a lone carriage return
// is a byte of the line.
TEST(InputReaderTest, LinesKeepEveryByteButTheLineEnd) {
  ReaderPipe p;
  InputReader in(p.fds[0]);
  const std::string text = std::string("isready\r\n\n a\0b \xff\n\r\n\r\r\nx\ry\n", 26) + "last\r";
  p.write_text(text);
  p.close_write_end();
  std::vector<std::string> lines;
  for (std::string l; in.read_line(l);) lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{"isready", "", std::string(" a\0b \xff", 6), "", "\r", "x\ry",
                                             "last\r"}));
  // The end is final.
  std::string l = "untouched";
  EXPECT_FALSE(in.read_line(l));
  EXPECT_TRUE(in.at_end());
  EXPECT_TRUE(in.pending());
}

// Lines that arrive in pieces, one longer than several blocks: a line is
// handed out only once its newline is there, and never waiting when asked
// without waiting.
TEST(InputReaderTest, LinesInPiecesAndAcrossBlocks) {
  ReaderPipe p;
  InputReader in(p.fds[0]);
  std::string line;
  EXPECT_FALSE(in.pending());
  in.read_available();  // nothing there: returns at once
  EXPECT_FALSE(in.buffered_line(line));

  const std::string longLine(3 * InputReader::BlockSize + 7, 'x');
  std::thread writer([&] { p.write_text("go depth 3\n" + longLine + "\nstop"); });
  EXPECT_TRUE(in.read_line(line));
  EXPECT_EQ(line, "go depth 3");
  EXPECT_TRUE(in.read_line(line));
  EXPECT_EQ(line, longLine);
  writer.join();
  // "stop" has no newline yet: not a line, however often the input is read.
  for (int i = 0; i < 3; i++) in.read_available();
  EXPECT_FALSE(in.buffered_line(line));
  EXPECT_FALSE(in.pending());
  p.write_text("\n");
  EXPECT_TRUE(in.pending());
  in.read_available();
  EXPECT_TRUE(in.buffered_line(line));
  EXPECT_EQ(line, "stop");
  EXPECT_FALSE(in.at_end());
}

// Several lines come in one read: the ones left in the buffer count as
// pending though the descriptor has nothing more.
TEST(InputReaderTest, BufferedLinesArePending) {
  ReaderPipe p;
  InputReader in(p.fds[0]);
  p.write_text("ucinewgame\nisready\n");
  in.read_available();
  std::string line;
  ASSERT_TRUE(in.buffered_line(line));
  EXPECT_EQ(line, "ucinewgame");
  EXPECT_TRUE(in.pending());
  ASSERT_TRUE(in.buffered_line(line));
  EXPECT_EQ(line, "isready");
  EXPECT_FALSE(in.pending());
  in.discard();
}

// A descriptor set not to block is waited for like any other; a read error
// counts as the end of input.
TEST(InputReaderTest, NonBlockingDescriptorAndReadErrors) {
  ReaderPipe p;
  fcntl(p.fds[0], F_SETFL, O_NONBLOCK);
  InputReader in(p.fds[0]);
  std::thread writer([&] {
    usleep(50 * 1000);
    p.write_text("quit\n");
  });
  std::string line;
  EXPECT_TRUE(in.read_line(line));
  EXPECT_EQ(line, "quit");
  writer.join();

  InputReader closed(-1);
  EXPECT_TRUE(closed.pending());
  EXPECT_FALSE(closed.read_line(line));
  EXPECT_TRUE(closed.at_end());
}

TEST(MiscTest, BioskeySeesLinesInTheInputBuffer) {
  StdinPipe in;
  in.write_text("stop\nponderhit\n");
  StandardInput.read_available();  // both lines, in one read
  std::string line;
  ASSERT_TRUE(StandardInput.buffered_line(line));
  EXPECT_EQ(line, "stop");
  EXPECT_EQ(Bioskey(), 1);
  ASSERT_TRUE(StandardInput.buffered_line(line));
  EXPECT_EQ(Bioskey(), 0);
  StandardInput.discard();
}

// The counters are process-wide and never reset, so each report is checked in
// a fresh process.
class DebugCounterTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Prints both forms of a report on standard error and ends the process.
void report_and_exit(void (*toStdout)(), void (*toStream)(std::ostream&)) {
  std::ostringstream s;
  toStream(s);
  testing::internal::CaptureStdout();
  toStdout();
  std::cerr << s.str() << testing::internal::GetCapturedStdout();
  std::exit(0);
}

TEST_F(DebugCounterTest, HitRateReport) {
  EXPECT_EXIT(
      {
        if (dbg_show_hit_rate) std::exit(1);
        dbg_hit_on(true);
        dbg_hit_on(true);
        dbg_hit_on_c(false, true);  // not counted
        dbg_hit_on_c(true, true);
        dbg_hit_on(false);
        if (!dbg_show_hit_rate || dbg_show_mean) std::exit(1);
        report_and_exit(dbg_print_hit_rate, dbg_print_hit_rate);
      },
      testing::ExitedWithCode(0), "^Total 4 Hit 3 hit rate \\(%\\) 75\nTotal 4 Hit 3 hit rate \\(%\\) 75\n$");
  EXPECT_EXIT(
      {
        dbg_before();
        dbg_before();
        dbg_before();
        dbg_after();
        report_and_exit(dbg_print_hit_rate, dbg_print_hit_rate);
      },
      testing::ExitedWithCode(0), "^Total 3 Hit 1 hit rate \\(%\\) 33\n");
  EXPECT_EXIT(report_and_exit(dbg_print_hit_rate, dbg_print_hit_rate), testing::ExitedWithCode(0),
              "^Total 0 Hit 0 hit rate \\(%\\) 0\n");
}

// Four threads count at once; no count is lost.
TEST_F(DebugCounterTest, ThreadsCountWithoutLosingCounts) {
  EXPECT_EXIT(
      {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; t++)
          threads.emplace_back([] {
            for (int i = 0; i < 100000; i++) dbg_hit_on(i % 4 == 0);
          });
        for (std::thread& th : threads) th.join();
        report_and_exit(dbg_print_hit_rate, dbg_print_hit_rate);
      },
      testing::ExitedWithCode(0), "^Total 400000 Hit 100000 hit rate \\(%\\) 25\n");
}

TEST_F(DebugCounterTest, MeanReport) {
  EXPECT_EXIT(
      {
        dbg_mean_of(3);
        dbg_mean_of(4);
        if (!dbg_show_mean || dbg_show_hit_rate) std::exit(1);
        report_and_exit(dbg_print_mean, dbg_print_mean);
      },
      testing::ExitedWithCode(0), "^Total 2 Mean 3.5\nTotal 2 Mean 3.5\n$");
  EXPECT_EXIT(
      {
        dbg_mean_of(1);
        dbg_mean_of(1);
        dbg_mean_of(2);
        report_and_exit(dbg_print_mean, dbg_print_mean);
      },
      testing::ExitedWithCode(0), "^Total 3 Mean 1.33333\n");
  EXPECT_EXIT(report_and_exit(dbg_print_mean, dbg_print_mean), testing::ExitedWithCode(0),
              "^Total 0 Mean 0\n");
}

}  // namespace
