// The KPK bitbase against a solver of its own: positions of White king and
// pawn against the Black king solved by layered retrograde analysis over
// file/rank coordinates, with the move rules written out here, compared on
// every index.
#include "bitbase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine_setup.h"

namespace {

struct Sq {
  int f, r;
};

bool operator==(Sq a, Sq b) { return a.f == b.f && a.r == b.r; }
bool on_board(Sq s) { return s.f >= 0 && s.f < 8 && s.r >= 0 && s.r < 8; }
bool adjacent(Sq a, Sq b) { return !(a == b) && std::abs(a.f - b.f) <= 1 && std::abs(a.r - b.r) <= 1; }
// A white pawn on p takes on s.
bool pawn_takes(Sq p, Sq s) { return s.r == p.r + 1 && std::abs(s.f - p.f) == 1; }

struct Kpk {
  Sq wk, p, bk;
  bool whiteToMove;
};

// This solver's own numbering: pawn (file a-d, rank 2-7), then the kings.
const int Positions = 24 * 64 * 64 * 2;

int number(const Kpk& k) {
  int pawn = k.p.f * 6 + (k.p.r - 1);
  return (((pawn * 64 + k.wk.r * 8 + k.wk.f) * 64 + k.bk.r * 8 + k.bk.f) << 1) | (k.whiteToMove ? 0 : 1);
}

Kpk position(int n) {
  Kpk k;
  k.whiteToMove = !(n & 1);
  n >>= 1;
  k.bk = {n % 8, n / 8 % 8};
  n /= 64;
  k.wk = {n % 8, n / 8 % 8};
  n /= 64;
  k.p = {n / 6, n % 6 + 1};
  return k;
}

// Legal: three distinct squares, kings apart, and the side not to move not
// in check (only the pawn can give check).
bool legal(const Kpk& k) {
  if (k.wk == k.bk || k.wk == k.p || k.bk == k.p || adjacent(k.wk, k.bk)) return false;
  return !(k.whiteToMove && pawn_takes(k.p, k.bk));
}

enum Outcome { OPEN, WON, LOST_FOR_BLACK, DRAWN };

// What a position is worth before any search: a pawn on the seventh that
// promotes without being taken at once wins; stalemates and a pawn left
// hanging to the Black king are drawn.
struct Node {
  std::vector<int> next;  // legal successor positions
  bool promotesSafely = false, blackTakesPawn = false;
};

Node expand(const Kpk& k) {
  Node node;
  const int steps[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  if (k.whiteToMove) {
    for (auto& d : steps) {
      Kpk n = k;
      n.wk = {k.wk.f + d[0], k.wk.r + d[1]};
      n.whiteToMove = false;
      if (on_board(n.wk) && legal(n)) node.next.push_back(number(n));
    }
    Sq front = {k.p.f, k.p.r + 1};
    bool frontFree = !(front == k.wk) && !(front == k.bk);
    if (k.p.r == 6) {
      node.promotesSafely = frontFree && (!adjacent(k.bk, front) || adjacent(k.wk, front));
    } else if (frontFree) {
      Kpk n = k;
      n.p = front;
      n.whiteToMove = false;
      node.next.push_back(number(n));
      Sq two = {k.p.f, k.p.r + 2};
      if (k.p.r == 1 && !(two == k.wk) && !(two == k.bk)) {
        n.p = two;
        node.next.push_back(number(n));
      }
    }
  } else {
    for (auto& d : steps) {
      Sq to = {k.bk.f + d[0], k.bk.r + d[1]};
      if (!on_board(to) || adjacent(to, k.wk) || to == k.wk || pawn_takes(k.p, to)) continue;
      if (to == k.p) {
        if (!adjacent(k.wk, k.p)) node.blackTakesPawn = true;
        continue;
      }
      Kpk n = k;
      n.bk = to;
      n.whiteToMove = true;
      node.next.push_back(number(n));
    }
  }
  return node;
}

// Won positions by the number of plies to the win, layer by layer, each
// layer computed from the previous one only.
std::vector<Outcome> solve() {
  std::vector<Node> nodes(Positions);
  std::vector<Outcome> out(Positions, DRAWN);
  std::vector<bool> isLegal(Positions);
  for (int n = 0; n < Positions; n++) {
    Kpk k = position(n);
    isLegal[n] = legal(k);
    if (isLegal[n]) nodes[n] = expand(k);
  }

  std::vector<bool> won(Positions, false);
  for (int n = 0; n < Positions; n++) won[n] = isLegal[n] && nodes[n].promotesSafely;

  bool changed = true;
  while (changed) {
    changed = false;
    std::vector<bool> next = won;
    for (int n = 0; n < Positions; n++) {
      if (!isLegal[n] || won[n]) continue;
      const Node& node = nodes[n];
      bool w;
      if (n & 1) {
        // Black loses when every move leads to a won position; a position
        // without moves is a stalemate (the pawn cannot mate alone).
        w = !node.blackTakesPawn && !node.next.empty();
        for (int s : node.next) w = w && won[s];
      } else {
        w = false;
        for (int s : node.next) w = w || won[s];
      }
      if (w) {
        next[n] = true;
        changed = true;
      }
    }
    won.swap(next);
  }
  for (int n = 0; n < Positions; n++) {
    if (won[n]) out[n] = (n & 1) ? LOST_FOR_BLACK : WON;
  }
  return out;
}

Square square_of(Sq s) { return make_square(File(s.f), Rank(s.r)); }

bool bit(const std::vector<uint8_t>& bb, int index) { return (bb[index / 8] >> (index & 7)) & 1; }

class BitbaseTest : public testing::Test {
 protected:
  void SetUp() override {
    ensure_engine_initialized();
    static bool built = (init_bitbases(), true);
    (void)built;
  }
};

TEST_F(BitbaseTest, AgreesWithAnIndependentSolverOnEveryIndex) {
  std::vector<uint8_t> bb(KPKBitbaseSize, 0xAA);
  generate_kpk_bitbase(bb.data());
  std::vector<Outcome> truth = solve();

  std::vector<bool> seen(KPKIndexMax, false);
  int wins = 0, disagreements = 0;
  for (int n = 0; n < Positions; n++) {
    Kpk k = position(n);
    int index = kpk_index(square_of(k.wk), square_of(k.p), square_of(k.bk), k.whiteToMove ? WHITE : BLACK);
    ASSERT_TRUE(index >= 0 && index < KPKIndexMax && !seen[index]);
    seen[index] = true;
    bool expected = truth[n] == WON || truth[n] == LOST_FOR_BLACK;
    wins += expected;
    if (bit(bb, index) != expected && ++disagreements <= 10)
      ADD_FAILURE() << "wk " << square_to_string(square_of(k.wk)) << " p " << square_to_string(square_of(k.p))
                    << " bk " << square_to_string(square_of(k.bk)) << (k.whiteToMove ? " w" : " b")
                    << ": solver says " << (expected ? "win" : "no win");
  }
  EXPECT_EQ(disagreements, 0);
  EXPECT_GT(wins, 0);
}

TEST_F(BitbaseTest, KnownPositions) {
  struct Case {
    Square wk, p, bk;
    Color stm;
    bool win;
  } cases[] = {
      {SQ_B6, SQ_B5, SQ_B8, WHITE, true},   // king in front of its pawn on the sixth
      {SQ_A6, SQ_A5, SQ_A8, WHITE, false},  // rook pawn, defending king in the corner
      {SQ_A6, SQ_A5, SQ_A8, BLACK, false},
      {SQ_A8, SQ_A7, SQ_C7, WHITE, false},  // the White king stalemated behind its pawn
      {SQ_A8, SQ_A7, SQ_C8, WHITE, false},
      {SQ_E1, SQ_D7, SQ_H1, WHITE, true},   // the pawn promotes out of reach
      {SQ_E1, SQ_D7, SQ_D8, WHITE, false},  // the pawn is blocked
      {SQ_D6, SQ_D7, SQ_D8, BLACK, false},  // stalemate
      {SQ_C6, SQ_D7, SQ_D8, BLACK, true},   // Ke7 Kc7 and the pawn queens
      {SQ_H1, SQ_D4, SQ_C4, BLACK, false},  // the Black king takes the pawn
  };
  for (const Case& c : cases)
    EXPECT_EQ(probe_kpk(c.wk, c.p, c.bk, c.stm), c.win)
        << square_to_string(c.wk) << " " << square_to_string(c.p) << " " << square_to_string(c.bk);
}

TEST_F(BitbaseTest, IndicesWithTwoPiecesOnOneSquareAreClear) {
  for (Square p = SQ_A2; p <= SQ_D7; p++) {
    if (square_file(p) > FILE_D) continue;
    for (Square s = SQ_A1; s <= SQ_H8; s++)
      for (Color c : {WHITE, BLACK}) {
        EXPECT_FALSE(probe_kpk(s, p, s, c));
        if (s != p) {
          EXPECT_FALSE(probe_kpk(p, p, s, c));
          EXPECT_FALSE(probe_kpk(s, p, p, c));
        }
      }
  }
}

}  // namespace
