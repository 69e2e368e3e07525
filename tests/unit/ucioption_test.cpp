/*
 * Sets UCI options by name and checks what the readers, the button functions and the printed
 * listing make of them. Each option holds text, which is converted when it is read, so one stored
 * value can be seen as a number, a flag or a string. The option table is global, and the fixture
 * builds it anew before each test so that defaults can be expected.
 */
#include "ucioption.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <sstream>

#include "engine_process.h"
#include "misc.h"

namespace {

class UciOptionTest : public ::testing::Test {
 protected:
  void SetUp() override { init_uci_options(); }
};

// The printed text starts with a line break, so entry 0 is empty and the first option is entry 1.
std::vector<std::string> listing() {
  std::ostringstream s;
  print_uci_options(s);
  return split_lines(s.str());
}

// The integer reader takes the leading number, so "64abc" gives 64, text without one gives 0, and
// values too large are clamped to 2147483647. A flag is true when that number is not 0, hence
// "yes" is false and "2" is true. The string reader stops at the first blank.
TEST_F(UciOptionTest, ReadersConvertTheStoredText) {
  struct Case {
    const char* name;
    const char* text;
    int asInt;
    bool asBool;
    const char* asString;
  } cases[] = {
      {"Hash", "64", 64, true, "64"},
      {"Hash", "64abc", 64, true, "64abc"},
      {"Hash", "-7", -7, true, "-7"},
      {"Hash", "+12", 12, true, "+12"},
      {"Hash", "abc", 0, false, "abc"},
      {"Hash", "", 0, false, ""},
      {"Hash", "99999999999", 2147483647, true, "99999999999"},
      {"Ponder", "yes", 0, false, "yes"},
      {"Ponder", "true", 1, true, "1"},
      {"Ponder", "false", 0, false, "0"},
      {"Ponder", "2", 2, true, "2"},
      {"Book File", "my book.bin", 0, false, "my"},
      {"Book File", "true", 1, true, "1"},
      {"Book File", "True", 0, false, "True"},
  };
  for (const Case& c : cases) {
    set_option_value(c.name, c.text);
    SCOPED_TRACE(std::string(c.name) + " = \"" + c.text + "\"");
    EXPECT_EQ(get_option_value_int(c.name), c.asInt);
    EXPECT_EQ(get_option_value_bool(c.name), c.asBool);
    EXPECT_EQ(get_option_value_string(c.name), c.asString);
  }
  set_option_value("Book File", "my book.bin");
  EXPECT_EQ(get_option_text("Book File"), "my book.bin");
}

// Names must match exactly, in case and in blanks. Reading an unknown name quietly gives 0, false
// or empty text, while writing or pressing one prints a line.
TEST_F(UciOptionTest, UnknownNamesReadEmptyAndWritesComplain) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_option_value_int("hash"), 0);
  EXPECT_FALSE(get_option_value_bool("ponder"));
  EXPECT_EQ(get_option_value_string("Book file"), "");
  EXPECT_FALSE(button_was_pressed("clear hash"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  testing::internal::CaptureStdout();
  set_option_value("hash", "64");
  push_button("Hash ");
  push_button("");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "No such option: hash\nNo such option: Hash \nNo such option: \n");
  // The write to "hash" did not reach "Hash", which keeps its default.
  EXPECT_EQ(get_option_value_int("Hash"), 32);
}

// A press stores "1" and the query sets it back to "0", so two presses before a query count as
// one.
TEST_F(UciOptionTest, ButtonPressIsSeenOnce) {
  EXPECT_EQ(get_option_text("Clear Hash"), "0");
  EXPECT_FALSE(button_was_pressed("Clear Hash"));
  push_button("Clear Hash");
  push_button("Clear Hash");
  EXPECT_EQ(get_option_text("Clear Hash"), "1");
  EXPECT_TRUE(button_was_pressed("Clear Hash"));
  EXPECT_EQ(get_option_text("Clear Hash"), "0");
  EXPECT_FALSE(button_was_pressed("Clear Hash"));
  // Any option can be pressed and consumed like a button.
  push_button("UCI_Chess960");
  EXPECT_TRUE(button_was_pressed("UCI_Chess960"));
  // Consuming the press has also switched the option itself off.
  EXPECT_FALSE(get_option_value_bool("UCI_Chess960"));
}

// The number is converted first and then clamped: empty text reads as 0 and becomes the minimum 4,
// and 99999999999 becomes 2147483647, then 4096. Ponder and Book File have no range, so 5 and 77
// come back unchanged.
TEST_F(UciOptionTest, RangedReadsStayInsideTheSpinRange) {
  struct Case {
    const char* name;
    const char* text;
    int expected;
  } cases[] = {
      {"Hash", "64", 64},
      {"Hash", "100000", 4096},
      {"Hash", "1", 4},
      {"Hash", "-5", 4},
      {"Hash", "", 4},
      {"Threads", "99", 64},
      {"Threads", "0", 1},
      {"Threads", "3", 3},
      {"MultiPV", "0", 1},
      {"Randomness", "11", 10},
      {"Ponder", "5", 5},
      {"Book File", "77", 77},
      {"Hash", "99999999999", 4096},
  };
  for (const Case& c : cases) {
    set_option_value(c.name, c.text);
    EXPECT_EQ(get_option_value_int_in_range(c.name), c.expected) << c.name << " = " << c.text;
  }
}

TEST_F(UciOptionTest, ListingShowsDefaultsInRegistrationOrder) {
  // These values differ from the defaults, so a listing that printed current values would fail
  // below.
  set_option_value("Ponder", "false");
  set_option_value("Hash", "64");
  set_option_value("UCI_Chess960", "true");
  set_option_value("King Safety Curve", "Cubic");
  std::vector<std::string> lines = listing();

  // An assertion, because the fixed indexes below need all 55 lines.
  ASSERT_EQ(lines.size(), 55u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "option name Use Search Log type check default false");
  EXPECT_EQ(lines[2], "option name Search Log Filename type string default SearchLog.txt");
  EXPECT_EQ(lines[13],
            "option name King Safety Curve type combo default Quadratic var Quadratic var Cubic var Linear");
  EXPECT_EQ(lines[44], "option name Hash type spin default 32 min 4 max 4096");
  EXPECT_EQ(lines[45], "option name Clear Hash type button");
  EXPECT_EQ(lines[46], "option name Ponder type check default true");
  EXPECT_EQ(lines[49], "option name Skill Level type spin default 20 min 0 max 20");
  EXPECT_EQ(lines[50], "option name Skill Seed type spin default 0 min 0 max 999999");
  EXPECT_EQ(lines[52], "option name UCI_Chess960 type check default false");
  EXPECT_EQ(lines[53], "option name UCI_AnalyseMode type check default false");
  EXPECT_EQ(lines[54], "option name UCI_ShowWDL type check default false");
  // Printing the defaults has not reset the stored values.
  EXPECT_EQ(get_option_text("Ponder"), "0");
  EXPECT_EQ(get_option_text("UCI_Chess960"), "1");
}

TEST_F(UciOptionTest, ThreadsDefaultFollowsTheProcessorCount) {
  // The processors the test may run on (a machine's or a container's limit,
  // taskset), at most 7 for the default.
  int expected = std::min(cpu_count(), 7);
  cpu_set_t set;
  CPU_ZERO(&set);
  // Process id 0 asks for the calling thread's own mask.
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  // Checks cpu_count against the affinity mask; above 7 both sides are cut to 7, so 8 and 16
  // processors look alike.
  EXPECT_EQ(expected, std::min(CPU_COUNT(&set), 7));
  EXPECT_EQ(get_option_value_int("Threads"), expected);
  EXPECT_EQ(listing()[43],
            "option name Threads type spin default " + std::to_string(expected) + " min 1 max 64");
  EXPECT_EQ(get_option_value_int("Minimum Split Depth"), 4);
}

}  // namespace
