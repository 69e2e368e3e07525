#include "misc.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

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
