// The benchmark from the command line: argument and file errors, the report,
// positions files, the timing file, and the node count at a fixed depth,
// which must not vary between runs or between the two configurations.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

// The fixed depth of the node-count runs: low enough to keep the tests fast
// (with the search as it stands, depth 6 takes over a minute).
const std::string BenchDepth = "3";

// Milliseconds a whole benchmark run may take before it counts as hung.
int bench_timeout_ms() { return 20 * default_timeout_ms(); }

std::vector<std::string> bench(const std::vector<std::string>& args) {
  std::vector<std::string> all{"bench"};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

std::string temp_name(const std::string& base) {
  return ::testing::TempDir() + "tarnwick-bench-" + std::to_string(getpid()) + "-" + base;
}

// The three figures of the report that ends err (time, nodes, speed), or
// none when err does not end in exactly that report.
std::vector<long long> report_figures(const std::string& err) {
  const std::string labels[] = {
      "===============================\nTotal time (ms) : ", "\nNodes searched  : ", "\nNodes/second    : "};
  size_t at = err.rfind(labels[0]);
  if (at == std::string::npos) return {};
  std::vector<long long> figures;
  for (const std::string& label : labels) {
    if (err.compare(at, label.size(), label) != 0) return {};
    at += label.size();
    size_t end = err.find_first_not_of("0123456789", at);
    if (end == at || end == std::string::npos) return {};
    figures.push_back(std::stoll(err.substr(at, end - at)));
    at = end;
  }
  if (err.substr(at) != "\n\n") return {};
  return figures;
}

// The "Nodes searched" figure of the report; -1 when there is none.
long long nodes_searched(const std::string& err) {
  std::vector<long long> figures = report_figures(err);
  return figures.empty() ? -1 : figures[1];
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t i = text.find(what); i != std::string::npos; i = text.find(what, i + 1)) n++;
  return n;
}

TEST(Benchmark, RefusedArgumentsAndFilesEndWithStatusOne) {
  const std::string Hash = "The hash table size must be between 4 and 1024\n";
  const std::string Threads = "The number of threads must be between 1 and 64\n";
  const std::string missing = temp_name("missing.fen");
  const std::string noDir = temp_name("no-such-dir") + "/t.txt";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"2", "1"}, Hash},
      {{"2048", "1"}, Hash},
      {{"lots", "1"}, Hash},
      {{"32", "0"}, Threads},
      {{"32", "65"}, Threads},
      {{"32", "two"}, Threads},
      {{"32", "1", "ten", "default", "depth"},
       "The limit value must be a whole number from 0 to 2147483647, not \"ten\"\n"},
      {{"32", "1", "1", missing, "depth"}, "Unable to open positions file " + missing + "\n"},
      {{"32", "1", "1", "default", "depth", noDir}, "Unable to open timing file " + noDir + "\n"},
  };
  for (const Case& c : cases) {
    RunResult r = run_engine("", bench(c.args));
    EXPECT_EQ(r.status, 1) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST(Benchmark, DefaultPositionsAtFixedDepthReportTheSameNodesEveryTime) {
  RunResult first = run_engine("", bench({"16", "1", BenchDepth, "default", "depth"}), bench_timeout_ms());
  ASSERT_EQ(first.status, 0) << first.err;
  for (int i = 1; i <= 16; i++)
    EXPECT_NE(first.err.find("\nBench position: " + std::to_string(i) + "/16\n\n"), std::string::npos) << i;
  EXPECT_EQ(count_of(first.out, "bestmove "), 16);
  EXPECT_EQ(report_figures(first.err).size(), 3u) << first.err;
  long long nodes = nodes_searched(first.err);
  EXPECT_GT(nodes, 0);

  RunResult again = run_engine("", bench({"16", "1", BenchDepth, "default", "depth"}), bench_timeout_ms());
  EXPECT_EQ(nodes_searched(again.err), nodes);

  // The 32-bit configuration, when it was built beside this one (the test
  // program of the 64-bit one compares).
  std::string self = engine_path();
  bool is32 = self.size() > 3 && self.compare(self.size() - 3, 3, "-32") == 0;
  std::string other = self + "-32";
  if (!is32 && std::filesystem::exists(other)) {
    RunResult r =
        run_engine("", bench({"16", "1", BenchDepth, "default", "depth"}), bench_timeout_ms(), other);
    EXPECT_EQ(nodes_searched(r.err), nodes) << other;
  }
}

TEST(Benchmark, PositionsFileRunsItsGoodLinesAndTimingFileGrowsPerRun) {
  const std::string fens = temp_name("positions.fen");
  std::ofstream(fens, std::ios::binary) << "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\r\n"
                                           "\n"
                                           "this is no position\n"
                                           "\r\n"
                                           "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1\n";
  const std::string timing = temp_name("timing.txt");
  std::filesystem::remove(timing);

  for (int run = 0; run < 2; run++) {
    RunResult r = run_engine("", bench({"16", "1", "3", fens, "depth", timing}), bench_timeout_ms());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Skipping line 3 of " + fens + ": not a position\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\nBench position: 1/2\n\n"), std::string::npos);
    EXPECT_NE(r.err.find("\nBench position: 2/2\n\n"), std::string::npos);
    EXPECT_EQ(count_of(r.out, "bestmove "), 2);
  }
  std::ifstream in(timing);
  std::stringstream content;
  content << in.rdbuf();
  // Two times, each a number followed by an empty line.
  std::istringstream lines(content.str());
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);) got.push_back(line);
  ASSERT_EQ(got.size(), 4u) << content.str();
  for (int i : {0, 2})
    EXPECT_TRUE(!got[i].empty() && got[i].find_first_not_of("0123456789") == std::string::npos) << got[i];
  EXPECT_EQ(got[1] + got[3], "");
  std::filesystem::remove(fens);
  std::filesystem::remove(timing);
}

// With no input at all, a limited search runs to its limit (the end of
// input is no "quit" here) and a search without a limit stops at once
// instead of waiting for ever.
TEST(Benchmark, EndOfInputIsNoQuit) {
  RunResult r = run_engine("", bench({"16", "1", "0", "default", "nodes"}), bench_timeout_ms());
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("\nBench position: 16/16\n\n"), std::string::npos) << r.err;
  EXPECT_EQ(count_of(r.out, "bestmove "), 16);
}

TEST(Benchmark, QuitEndsTheBenchmarkWithItsReport) {
  RunResult r = run_engine("quit\n", bench({"16", "1", "60", "default", "depth"}), bench_timeout_ms());
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("\nBench position: 1/16\n\n"), std::string::npos);
  EXPECT_EQ(r.err.find("Bench position: 2/16"), std::string::npos) << r.err;
  EXPECT_GE(nodes_searched(r.err), 0) << r.err;
}

}  // namespace
