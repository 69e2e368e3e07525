// The move picker's own sort: best score first, and the order among equal
// scores that the GNU library's std::sort gives (the order the engine has
// always searched in, so the bench node count stays), over lists of every
// length up to a full move list, with few distinct scores (many ties), all
// equal, already sorted, reversed, and organ-pipe lists that push the
// quicksort towards its heap-sort fallback.
#include "movesort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Upper bound on the moves of one position.
const int ListMax = 256;

std::vector<MoveStack> list_of(const std::vector<int>& scores) {
  std::vector<MoveStack> v;
  for (size_t i = 0; i < scores.size(); i++) v.push_back({Move(int(i) + 1), scores[i]});
  return v;
}

// The lists to sort: a few shapes at every length.
std::vector<std::pair<std::string, std::vector<int>>> cases() {
  std::vector<std::pair<std::string, std::vector<int>>> out;
  std::mt19937 rng(20270102);
  for (int n = 0; n <= ListMax; n++) {
    std::vector<int> ties(n), wide(n), equal(n, 7), up(n), down(n), pipe(n);
    for (int i = 0; i < n; i++) {
      ties[i] = int(rng() % 4) - 1;
      wide[i] = int(rng() % 20001) - 10000;
      up[i] = i / 3;
      down[i] = (n - i) / 3;
      pipe[i] = std::min(i, n - 1 - i);
    }
    for (auto& c :
         {std::make_pair("ties", ties), std::make_pair("wide", wide), std::make_pair("equal", equal),
          std::make_pair("up", up), std::make_pair("down", down), std::make_pair("pipe", pipe)})
      out.push_back({std::string(c.first) + " of " + std::to_string(n), c.second});
  }
  return out;
}

TEST(MoveSort, BestScoreFirstAndTheSameOrderAsTheGnuLibrary) {
  for (const auto& c : cases()) {
    std::vector<MoveStack> v = list_of(c.second), expected = v;
    sort_by_score(v.data(), v.data() + v.size());
    for (size_t i = 1; i < v.size(); i++) ASSERT_GE(v[i - 1].score, v[i].score) << c.first;
    std::vector<int> moves, want;
    for (const MoveStack& m : v) moves.push_back(int(m.move));
#ifdef __GLIBCXX__
    std::sort(expected.begin(), expected.end(),
              [](const MoveStack& a, const MoveStack& b) { return a.score > b.score; });
    for (const MoveStack& m : expected) want.push_back(int(m.move));
    ASSERT_EQ(moves, want) << c.first;
#else
    std::sort(moves.begin(), moves.end());
    for (size_t i = 1; i <= c.second.size(); i++) want.push_back(int(i));
    ASSERT_EQ(moves, want) << c.first << ": moves lost or doubled";
#endif
  }
}

// The heap sort that a badly splitting run falls back to, on its own: the
// GNU library's fallback is its partial sort over the whole run.
TEST(MoveSort, HeapSortFallback) {
  for (const auto& c : cases()) {
    std::vector<MoveStack> v = list_of(c.second), expected = v;
    movesort::heap_sort(v.data(), v.data() + v.size());
    for (size_t i = 1; i < v.size(); i++) ASSERT_GE(v[i - 1].score, v[i].score) << c.first;
#ifdef __GLIBCXX__
    std::partial_sort(expected.begin(), expected.end(), expected.end(),
                      [](const MoveStack& a, const MoveStack& b) { return a.score > b.score; });
    for (size_t i = 0; i < v.size(); i++) ASSERT_EQ(v[i].move, expected[i].move) << c.first << " at " << i;
#endif
  }
}

}  // namespace
