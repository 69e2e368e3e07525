// The protocol front end as a GUI sees it: the engine runs as a child process.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "engine_process.h"

namespace {

// Starts the engine as a child process, feeds it command text and compares what it prints with
// strings built here, mostly character for character. Tests of plain replies go through reply_to,
// which checks the exit status, the empty error stream and the banner, and hands back only what
// follows. Tests that depend on the order of sending and reading hold an EngineProcess and
// exchange lines step by step. The expected option listing depends on the processor affinity of
// the test process, which the engine inherits, so a test that narrows the affinity must restore it
// for the ones after it.
const std::string NameSuffix = TARNWICK_BITS == 64 ? " 64bit" : "";
// The name and version appear again in expected_uci_reply, so a version change has to be made in
// both places. The author lists differ: four names here, three in the "uci" reply.
const std::string Banner = "Velmora 1.5055" + NameSuffix + ". By Halvek, Quennir, Dravost, Ulmarde.";
const std::string Usage =
    "Usage: tarnwick bench <hash size> <threads> [time = 60s] [fen positions file = default] "
    "[time, depth or node limited = time] [timing file name = none]";

// The processors this process may run on; the engine inherits the set.
cpu_set_t own_affinity() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // An ASSERT would not compile in a function that returns a value. If the call fails, the test is
  // marked failed but goes on with the set as zeroed above.
  EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  return set;
}

// The "Threads" default: the processors the engine may run on, at most 7.
std::string threads_default() {
  cpu_set_t set = own_affinity();
  // With 3 processors this gives 3, with 12 it gives 7. The lower bound of 1 matters only for an
  // empty set, as after a failed affinity call.
  return std::to_string(std::max(1, std::min(CPU_COUNT(&set), 7)));
}

// One string for the whole listing, so order, spacing, defaults and ranges all count: an option
// added or changed in the engine needs the same change here. The affinity is read at the time of
// the call, so it must then be the one the engine was started with.
std::string expected_uci_reply() {
  return "id name Velmora 1.5055" + NameSuffix +
         "\n"
         "id author Halvek, Quennir, Dravost\n"
         "\n"
         "option name Use Search Log type check default false\n"
         "option name Search Log Filename type string default SearchLog.txt\n"
         "option name Book File type string default book.bin\n"
         "option name Mobility (Middle Game) type spin default 100 min 0 max 200\n"
         "option name Mobility (Endgame) type spin default 100 min 0 max 200\n"
         "option name Pawn Structure (Middle Game) type spin default 100 min 0 max 200\n"
         "option name Pawn Structure (Endgame) type spin default 100 min 0 max 200\n"
         "option name Passed Pawns (Middle Game) type spin default 100 min 0 max 200\n"
         "option name Passed Pawns (Endgame) type spin default 100 min 0 max 200\n"
         "option name Space type spin default 100 min 0 max 200\n"
         "option name Aggressiveness type spin default 100 min 0 max 200\n"
         "option name Cowardice type spin default 100 min 0 max 200\n"
         "option name King Safety Curve type combo default Quadratic var Quadratic var Cubic var Linear\n"
         "option name King Safety Coefficient type spin default 40 min 1 max 100\n"
         "option name King Safety X Intercept type spin default 0 min 0 max 20\n"
         "option name King Safety Max Slope type spin default 50 min 10 max 300\n"
         "option name King Safety Max Value type spin default 750 min 100 max 2000\n"
         "option name Queen Contact Check Bonus type spin default 3 min 0 max 8\n"
         "option name Queen Check Bonus type spin default 2 min 0 max 4\n"
         "option name Rook Check Bonus type spin default 1 min 0 max 4\n"
         "option name Bishop Check Bonus type spin default 1 min 0 max 4\n"
         "option name Knight Check Bonus type spin default 1 min 0 max 4\n"
         "option name Discovered Check Bonus type spin default 3 min 0 max 8\n"
         "option name Mate Threat Bonus type spin default 3 min 0 max 8\n"
         "option name Check Extension (PV nodes) type spin default 2 min 0 max 2\n"
         "option name Check Extension (non-PV nodes) type spin default 1 min 0 max 2\n"
         "option name Single Reply Extension (PV nodes) type spin default 2 min 0 max 2\n"
         "option name Single Reply Extension (non-PV nodes) type spin default 2 min 0 max 2\n"
         "option name Mate Threat Extension (PV nodes) type spin default 0 min 0 max 2\n"
         "option name Mate Threat Extension (non-PV nodes) type spin default 0 min 0 max 2\n"
         "option name Pawn Push to 7th Extension (PV nodes) type spin default 1 min 0 max 2\n"
         "option name Pawn Push to 7th Extension (non-PV nodes) type spin default 1 min 0 max 2\n"
         "option name Passed Pawn Extension (PV nodes) type spin default 1 min 0 max 2\n"
         "option name Passed Pawn Extension (non-PV nodes) type spin default 0 min 0 max 2\n"
         "option name Pawn Endgame Extension (PV nodes) type spin default 2 min 0 max 2\n"
         "option name Pawn Endgame Extension (non-PV nodes) type spin default 2 min 0 max 2\n"
         "option name Full Depth Moves (PV nodes) type spin default 10 min 1 max 100\n"
         "option name Full Depth Moves (non-PV nodes) type spin default 3 min 1 max 100\n"
         "option name Threat Depth type spin default 5 min 0 max 100\n"
         "option name Randomness type spin default 0 min 0 max 10\n"
         "option name Minimum Split Depth type spin default 4 min 4 max 7\n"
         "option name Maximum Number of Threads per Split Point type spin default 5 min 4 max 8\n"
         "option name Threads type spin default " +
         threads_default() +
         " min 1 max 64\n"
         "option name Hash type spin default 32 min 4 max 4096\n"
         "option name Clear Hash type button\n"
         "option name Ponder type check default true\n"
         "option name OwnBook type check default true\n"
         "option name MultiPV type spin default 1 min 1 max 500\n"
         "option name Skill Level type spin default 20 min 0 max 20\n"
         "option name Skill Seed type spin default 0 min 0 max 999999\n"
         "option name UCI_ShowCurrLine type check default false\n"
         "option name UCI_Chess960 type check default false\n"
         "option name UCI_AnalyseMode type check default false\n"
         "option name UCI_ShowWDL type check default false\n"
         "uciok\n";
}

// Runs a script and returns its output after the banner line.
std::string reply_to(const std::string& script) {
  // The scripts need no "quit": the end of the input ends the engine too, also with status 0.
  RunResult r = run_engine(script);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::string banner = Banner + "\n";
  EXPECT_EQ(r.out.compare(0, banner.size(), banner), 0) << r.out;
  // substr would throw if the output were shorter than the banner. In that case the raw output is
  // returned, so the caller's comparison shows what did arrive.
  return r.out.size() >= banner.size() ? r.out.substr(banner.size()) : r.out;
}

TEST(UciTest, BannerThenCommandsUntilQuit) {
  EngineProcess e;
  std::string line;
  // Read before anything is sent, as the banner must come without a command.
  ASSERT_TRUE(e.read_line(line));
  EXPECT_EQ(line, Banner);
  // The POPCNT line comes from the population-count build only.
  EXPECT_EQ(e.popcnt_line_seen(), PopcntBuild);
  EXPECT_FALSE(e.line_pending(100));  // waiting for commands
  e.send("isready");
  ASSERT_TRUE(e.read_line(line));
  EXPECT_EQ(line, "readyok");
  e.send("quit");
  EXPECT_EQ(e.wait_exit(), 0);
  // Read after the exit, so it catches anything printed on the way out: "quit" has to be silent.
  EXPECT_EQ(e.pending_output(), "");
}

// The second script stores a value for a check, a spin, a combo and a string option and presses a
// button before it asks. "Threads" 99 lies above the maximum of 64. Since the whole output is
// compared, those lines must also print nothing themselves.
TEST(UciTest, UciReplyIsExact) {
  EXPECT_EQ(reply_to("uci\n"), expected_uci_reply());
  // Stored values never change the listing.
  EXPECT_EQ(reply_to("setoption name Ponder value false\nsetoption name Hash value 64\n"
                     "setoption name UCI_Chess960 value true\nsetoption name Threads value 99\n"
                     "setoption name King Safety Curve value Cubic\nsetoption name Book File value x y\n"
                     "setoption name Clear Hash\nucinewgame\nuci\n"),
            expected_uci_reply());
}

// Started on fewer processors than the machine has (taskset, a container's
// limit), the engine offers as many threads as it may run on.
TEST(UciTest, ThreadsDefaultFollowsTheProcessorsAllowed) {
  const cpu_set_t all = own_affinity();
  std::vector<int> cpus;
  // The allowed processors need not be numbered from 0 or without gaps. From a set {2, 5, 7}, the
  // case of two processors must pick 2 and 5, as 0 and 1 may be out of bounds.
  for (int c = 0; c < CPU_SETSIZE; c++)
    if (CPU_ISSET(c, &all)) cpus.push_back(c);
  // 9 is there for the upper limit: the engine must still offer 7. Counts above what this process
  // may use are skipped, so a machine with one processor tests only the first case.
  for (int allowed : {1, 2, 3, 9}) {
    if (allowed > int(cpus.size())) continue;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i = 0; i < allowed; i++) CPU_SET(cpus[size_t(i)], &set);
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
    RunResult r = run_engine("uci\n");
    // Restored right after the run and before the result is checked, so a failed check cannot
    // leave the following tests on the narrowed set.
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    // threads_default() would not do here: the full affinity is back by now, and it would count
    // all processors.
    std::string expected =
        "option name Threads type spin default " + std::to_string(std::min(allowed, 7)) + " min 1 max 64";
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), expected), r.lines.end())
        << allowed << " processors allowed:\n"
        << r.out;
  }
}

// The first word selects the command and must match in full and in case; blanks around it and a
// carriage return do not matter. An unknown line comes back word by word, each further word on a
// line of its own, so a blank line yields the message with nothing after it.
TEST(UciTest, CommandWordsAreExactWords) {
  struct Case {
    const char* script;
    const char* reply;
  } cases[] = {
      {"isready\n", "readyok\n"},
      {"   isready\n", "readyok\n"},
      {"\tisready   \r\n", "readyok\n"},
      {"isready extra words\n", "readyok\n"},
      {"Isready\n", "Unknown command: Isready\n"},
      {"isreadyx\n", "Unknown command: isreadyx\n"},
      {"foo bar baz\n", "Unknown command: foo\nbar\nbaz\n"},
      {"foo bar baz \n", "Unknown command: foo\nbar\nbaz\n"},
      {"\n", "Unknown command: \n"},
      {"  \t \n", "Unknown command: \n"},
      {"ucinewgame\nisready\n", "readyok\n"},
      {"QUIT\nisready\n", "Unknown command: QUIT\nreadyok\n"},
      // Commands that are not built into this engine yet.
      {"position startpos\n", ""},
      // Without a search to stop, "stop" and "ponderhit" are dropped silently.
      {"stop\nponderhit\n", ""},
      {"quit\nisready\n", ""},
      {"isready", "readyok\n"},  // a last line without newline still counts
  };
  // Each script gets a fresh engine, so no case depends on the ones before it.
  for (const Case& c : cases) EXPECT_EQ(reply_to(c.script), c.reply) << "script: " << c.script;
}

// The option name is the words between "name" and "value", joined by single blanks, and case
// counts. In "(Middle Game)value 150" there is no separate word "value", so the whole rest becomes
// the name and is refused. A line without the word "name" is ignored silently.
TEST(UciTest, SetoptionParsing) {
  struct Case {
    const char* script;
    const char* reply;
  } cases[] = {
      {"setoption name Hash value 64\n", ""},
      {"setoption name Mobility (Middle Game) value 150\n", ""},
      {"setoption   name   Mobility   (Middle  Game)   value  150  \n", ""},
      {"setoption name Book File value my book.bin\n", ""},
      {"setoption name Book File value\n", ""},
      {"setoption name Clear Hash\n", ""},
      {"setoption name Ponder value true\nsetoption name Ponder value false\n", ""},
      {"setoption Hash value 64\n", ""},
      {"setoption\n", ""},
      {"setoption value 3\n", ""},
      {"setoption name\n", "No such option: \n"},
      {"setoption name hash value 64\n", "No such option: hash\n"},
      {"setoption name Mobility (Middle Game)value 150\n",
       "No such option: Mobility (Middle Game)value 150\n"},
      {"setoption name Hash Size value 64\n", "No such option: Hash Size\n"},
      {"setoption name Nonexistent\n", "No such option: Nonexistent\n"},
      // Held at 4096 MB; a smaller value follows before "isready" sizes the
      // table, as a real 4 GB table is too big for a test.
      {"setoption name Hash value 99999999999999\nsetoption name Hash value 4\n", ""},
      {"setoption name Threads value -3\n", ""},
  };
  // The added "isready" shows that the engine still takes commands after the tested line; c.reply
  // holds only what comes before "readyok".
  for (const Case& c : cases)
    EXPECT_EQ(reply_to(c.script + std::string("isready\n")), c.reply + std::string("readyok\n")) << c.script;
}

TEST(UciTest, EndOfInputEndsTheProgram) {
  EngineProcess e;
  e.send("isready");
  std::vector<std::string> lines = e.read_until("readyok");
  // The banner and "readyok": nothing read the banner earlier, so it is still in front.
  ASSERT_EQ(lines.size(), 2u);
  e.close_input();
  EXPECT_EQ(e.wait_exit(), 0);
  EXPECT_EQ(e.pending_output(), "");

  // With no input at all the banner is still printed and the exit is still a normal one.
  RunResult r = run_engine("");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Banner + "\n");
}

// On an emulated processor with and without the population-count
// instruction: the portable build greets the same on both; the
// population-count build greets with the POPCNT line where the instruction
// exists, and elsewhere says why it cannot run and exits with status 1 before
// anything else. Needs the user-mode emulator (Debian package qemu-user).
TEST(UciTest, ProcessorWithAndWithoutPopcnt) {
#if !(defined(__x86_64__) || defined(__i386__)) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "x86 programs without sanitizers only";
#else
  // The pointer size of the test program selects the emulator and the processor model, so the test
  // relies on the engine being built for the same width.
  const bool is64 = sizeof(void*) == 8;
  const std::string emulator = is64 ? "/usr/bin/qemu-x86_64" : "/usr/bin/qemu-i386";
  if (access(emulator.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << emulator;
  // The emulator runs Linux programs: not the launchers of other systems'.
  if (std::getenv("TARNWICK_ENGINE_DIR")) GTEST_SKIP() << "engine from TARNWICK_ENGINE_DIR";
  for (bool present : {true, false}) {
    std::string cpu = std::string(is64 ? "qemu64" : "qemu32") + (present ? ",+popcnt" : ",-popcnt");
    // The emulator is the program started here, and the engine's path is its last argument. The
    // default timeout is spelled out only because the program comes after it in the parameter
    // list.
    RunResult r = run_engine("isready\n", {"-cpu", cpu, engine_path()}, default_timeout_ms(), emulator);
    if (PopcntBuild && !present) {
      EXPECT_EQ(r.status, 1) << cpu;
      // Not even the banner may appear: the processor check has to come before any output.
      EXPECT_EQ(r.out, "") << cpu;
      EXPECT_NE(r.err.find("needs a processor with the POPCNT instruction"), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.status, 0) << cpu << ": " << r.err;
      EXPECT_EQ(r.out, Banner + "\nreadyok\n") << cpu;
      // The POPCNT line is reported in a field of its own, which is why the output expected above
      // is the same for both builds.
      EXPECT_EQ(r.popcntLine, PopcntBuild) << cpu;
    }
  }
#endif
}

TEST(UciTest, WrongCommandLinesPrintTheUsageLine) {
  // Besides unknown words these cover too few arguments, a capital letter, an empty argument and
  // one argument too many: "bench" takes at most six after it, and the last line has seven.
  const std::vector<std::vector<std::string>> commandLines = {
      {"bench"},
      {"bench", "32"},
      {"Bench", "32", "1"},
      {"foo"},
      {"uci"},
      {""},
      {"bench", "32", "1", "10", "default", "depth", "t.txt", "extra"},
  };
  for (const auto& args : commandLines) {
    // "isready" waits on the input, so a command loop started by mistake would add "readyok" and
    // fail the exact comparison. The usage line is expected on standard output, with status 0.
    RunResult r = run_engine("isready\n", args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, Usage + "\n") << args[0] << " (" << args.size() << " arguments)";
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
