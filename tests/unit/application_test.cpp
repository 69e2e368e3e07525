#include "application.h"
#include "cpu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace {

TEST(ApplicationTest, CommandLine) {
  struct Case {
    std::vector<const char*> args;  // after the program name
    RunMode mode;
    const char* benchArgs;
  } cases[] = {
      {{}, RunMode::UCI, ""},
      {{"bench", "32", "1"}, RunMode::BENCH, "32 1 60 default time "},
      {{"bench", "64", "2", "10"}, RunMode::BENCH, "64 2 10 default time "},
      {{"bench", "32", "1", "10", "default", "depth", "t.txt"},
       RunMode::BENCH,
       "32 1 10 default depth t.txt"},
      {{"bench", "32", "1", "10", "default", "depth", "t.txt", "x"}, RunMode::USAGE, ""},
      {{"bench"}, RunMode::USAGE, ""},
      {{"bench", "32"}, RunMode::USAGE, ""},
      {{"Bench", "32", "1"}, RunMode::USAGE, ""},
      {{"foo"}, RunMode::USAGE, ""},
      {{""}, RunMode::USAGE, ""},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"tarnwick"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string bench;
    EXPECT_EQ(parse_command_line(int(argv.size()), argv.data(), &bench), c.mode) << argv.size();
    EXPECT_EQ(bench, c.benchArgs);
  }
}

TEST(ApplicationTest, EngineName) {
  std::string suffix = TARNWICK_BITS == 64 ? " 64bit" : "";
  EXPECT_EQ(engine_name(), "Velmora 1.5055" + suffix);
  EXPECT_EQ(date_derived_engine_name("Mar  9 2013"), "Velmora  130309" + suffix);
  EXPECT_EQ(date_derived_engine_name("Dec 25 2024"), "Velmora  241225" + suffix);
  EXPECT_EQ(date_derived_engine_name("Jan 10 2000"), "Velmora  000110" + suffix);
}

// The population-count build counts with the instruction (and says so in
// the banner); the portable build never does.
TEST(ApplicationTest, PopcntFlagFollowsTheBuild) {
#if TARNWICK_POPCNT
  EXPECT_TRUE(CpuHasPOPCNT);
  EXPECT_TRUE(processor_has_popcnt());
#else
  EXPECT_FALSE(CpuHasPOPCNT);
#endif
  // The start-up check returns unless the build needs the instruction and
  // the processor lacks it; then it names the reason and ends with status 1.
  check_popcnt(false, false);
  check_popcnt(false, true);
  check_popcnt(true, true);
  EXPECT_EXIT(check_popcnt(true, false), testing::ExitedWithCode(1), "needs a processor with the POPCNT instruction");
}

// A failure while other threads run: no static destructor and no exit
// handler may run under them, so none runs at all; buffered output still
// goes out.
TEST(ApplicationDeathTest, ExitWithFailureRunsNoDestructors) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit([] { std::fputs("exit handlers ran\n", stderr); });
        std::fputs("buffered ", stderr);
        std::cout << "out";  // fully buffered when not a terminal
        Application::exit_with_failure();
      },
      testing::ExitedWithCode(1), "^buffered $");
}

}  // namespace
