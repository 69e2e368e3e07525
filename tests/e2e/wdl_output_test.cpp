// "UCI_ShowWDL": the wdl field on every score line of a real search, and
// only with the option on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_process.h"

namespace {

// The score lines of the search the script ends with ("go"), up to its
// bestmove.
std::vector<std::string> score_lines(const std::string& script) {
  EngineProcess e;
  e.send_raw(script);
  std::vector<std::string> out;
  std::string line;
  while (e.read_line(line) && !starts_with(line, "bestmove"))
    if (line.find(" score ") != std::string::npos) out.push_back(line);
  e.send("quit");
  EXPECT_EQ(e.wait_exit(), 0);
  EXPECT_FALSE(out.empty());
  return out;
}

// The three numbers after "wdl", or none.
std::vector<int> wdl_of(const std::string& line) {
  std::vector<std::string> w = words(line);
  for (size_t i = 0; i + 3 < w.size(); i++)
    if (w[i] == "wdl") return {std::stoi(w[i + 1]), std::stoi(w[i + 2]), std::stoi(w[i + 3])};
  return {};
}

TEST(WdlOutput, EveryScoreLineCarriesItOnlyWithTheOption) {
  const std::string search = "position startpos moves e2e4 e7e5 g1f3\ngo depth 7\n";
  for (const std::string& line : score_lines(search)) EXPECT_EQ(line.find("wdl"), std::string::npos) << line;

  for (const std::string multipv : {"1", "3"}) {
    std::vector<std::string> lines = score_lines("setoption name UCI_ShowWDL value true\nsetoption name MultiPV value " +
                                                 multipv + "\n" + search);
    for (const std::string& line : lines) {
      std::vector<int> c = wdl_of(line);
      ASSERT_EQ(c.size(), 3u) << line;
      EXPECT_EQ(c[0] + c[1] + c[2], 1000) << line;
      // Right after the score.
      std::vector<std::string> w = words(line);
      for (size_t i = 0; i < w.size(); i++)
        if (w[i] == "score") {
          EXPECT_EQ(w[i + 3], "wdl") << line;
        }
    }
  }
}

TEST(WdlOutput, MatesAreCertain) {
  // White mates in one; Black, to move, is mated next move.
  struct Case {
    std::string fen, want;
  };
  const Case cases[] = {{"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "1000 0 0"},
                        {"k7/8/1K6/8/8/8/8/7R b - - 0 1", "0 0 1000"}};
  for (const Case& c : cases) {
    std::vector<std::string> lines =
        score_lines("setoption name UCI_ShowWDL value true\nposition fen " + c.fen + "\ngo depth 5\n");
    const std::string& last = lines.back();
    ASSERT_NE(last.find("score mate"), std::string::npos) << last;
    EXPECT_NE(last.find("wdl " + c.want), std::string::npos) << last;
  }
}

}  // namespace
