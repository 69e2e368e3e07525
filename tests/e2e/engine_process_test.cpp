// The end-to-end helper itself: a hang, a crash and lost output must turn
// into test failures, not into a stuck or silently passing test.
#include "engine_process.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// Puts a shell in the engine's place, so each script decides exactly what the child prints and how
// it ends. The failure tests wrap the helper in EXPECT_NONFATAL_FAILURE, which passes only if the
// block records exactly one non-fatal failure containing the given text.
const std::string Shell = "/bin/sh";

TEST(EngineProcessTest, EchoesLinesAndExitStatus) {
  EngineProcess p({"-c", "while read l; do echo \"got $l\"; done; echo bye >&2; exit 3"}, Shell);
  p.send("a");
  p.send("b");
  EXPECT_EQ(p.read_until("got b"), (std::vector<std::string>{"got a", "got b"}));
  // The script's read loop ends only at end of input, so waiting before this would never see
  // status 3.
  p.close_input();
  EXPECT_EQ(p.wait_exit(), 3);
  EXPECT_EQ(p.error_output(), "bye\n");

  // The last output has no newline, yet must still arrive as a line.
  RunResult r = run_engine("x\ny\n", {"-c", "cat; printf tail"}, 5000, Shell);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.lines, (std::vector<std::string>{"x", "y", "tail"}));
}

TEST(EngineProcessTest, BigInputAndOutputDoNotDeadlock) {
  std::string script;
  // About 549,000 bytes, far more than a pipe usually holds: cat stalls unless its output is
  // drained while input is still being written.
  for (int i = 0; i < 20000; i++) script += "line " + std::to_string(i) + " of a long script\n";
  RunResult r = run_engine(script, {"-c", "cat"}, 20000, Shell);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, script);
}

TEST(EngineProcessTest, HangIsAFailure) {
  EXPECT_NONFATAL_FAILURE(
      {
        EngineProcess p({"-c", "sleep 30"}, Shell);
        std::string line;
        EXPECT_FALSE(p.read_line(line, 200));
      },
      "engine hung");
  EXPECT_NONFATAL_FAILURE(
      {
        EngineProcess p({"-c", "sleep 30"}, Shell);
        EXPECT_EQ(p.wait_exit(200), -1);
      },
      "did not exit");
}

TEST(EngineProcessTest, CrashIsAFailure) {
  // The line printed before the signal must still be readable; the crash is reported only by the
  // read after it.
  EXPECT_NONFATAL_FAILURE(
      {
        EngineProcess p({"-c", "echo partial; kill -SEGV $$"}, Shell);
        std::string line;
        EXPECT_TRUE(p.read_line(line));
        EXPECT_FALSE(p.read_line(line));
      },
      "crashed with signal 11");
  EXPECT_NONFATAL_FAILURE(run_engine("", {"-c", "kill -ABRT $$"}, 5000, Shell), "crashed with signal 6");
}

}  // namespace
