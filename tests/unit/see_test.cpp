// Queries of the position: static exchange evaluation, draws, legality and
// checks of single moves, pins, mate and mate threats.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine_setup.h"
#include "movegen.h"
#include "position.h"

namespace {

// The legal move of pos written as text, or MOVE_NONE.
Move find_legal(const Position& pos, const std::string& text) {
  Move m = move_from_string(pos, text);
  MoveStack moves[MaxMovesPerPosition];
  MoveStack* last = generate_moves(pos, moves);
  for (MoveStack* cur = moves; cur != last; cur++)
    if (cur->move == m) return m;
  return MOVE_NONE;
}

void play(Position& pos, std::deque<StateInfo>& states, const std::vector<std::string>& moves) {
  for (const std::string& text : moves) {
    Move m = find_legal(pos, text);
    ASSERT_NE(m, MOVE_NONE) << text << " in " << pos.to_fen();
    states.emplace_back();
    pos.do_move(m, states.back());
  }
}

class QueryTest : public testing::Test {
 protected:
  void SetUp() override { ensure_engine_initialized(); }
};

// ---------------------------------------------------------------------------
// Static exchange evaluation

TEST_F(QueryTest, ExchangeValues) {
  struct Case {
    const char* fen;
    const char* move;
    int expected;
  } cases[] = {
      // Pawn takes an undefended knight; queen takes a pawn defended by a pawn.
      {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 817},
      {"4k3/2p5/3p4/8/8/8/8/3QK3 w - - 0 1", "d1d6", 198 - 2521},
      // The own queen behind the rook joins in (x-ray) ...
      {"3r3k/3p4/8/8/8/8/3R4/3QK3 w - - 0 1", "d2d7", 198},
      // ... and so does an enemy rook behind the first enemy rook.
      {"3rk3/3r4/3p4/8/8/8/3R4/3RK3 w - - 0 1", "d2d6", 198 - 1270},
      // The king recaptures only where nothing can take it.
      {"4k3/8/8/8/1p2N3/2pK4/8/8 w - - 0 1", "e4c3", 2 * 198 - 817},
      {"4k3/8/8/4b3/1p2N3/2pK4/8/8 w - - 0 1", "e4c3", 198 - 817},
      // A king may not take a defended piece.
      {"4k3/8/8/8/1p6/2p5/3K4/8 w - - 0 1", "d2c3", 198 - 2521 * 10},
      // En passant takes the pawn behind the target square.
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 198},
      {"4k3/2p5/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0},
      // A quiet move onto an attacked square loses the piece.
      {"4k3/8/3p4/8/3N4/8/8/4K3 w - - 0 1", "d4e5", -817},
  };
  for (const Case& c : cases) {
    Position pos = position_from_fen(c.fen);
    Move m = move_from_string(pos, c.move);
    EXPECT_EQ(pos.see(m), c.expected) << c.move << " in " << c.fen;
  }
}

TEST_F(QueryTest, ExchangeFromTheCheapestAttacker) {
  Position pos = position_from_fen("4k3/8/8/3n4/4P3/2N5/8/4K3 w - - 0 1");
  EXPECT_EQ(pos.see(SQ_D5), 817);  // the pawn takes
  EXPECT_EQ(pos.see(SQ_H5), 0);    // nobody attacks h5
  // An empty square: the side to move goes first, and loses nothing.
  EXPECT_EQ(pos.see(SQ_B5), 0);
  Position lost = position_from_fen("4k3/8/8/8/4p3/8/1N6/4K3 w - - 0 1");
  EXPECT_EQ(lost.see(SQ_D3), -817);
  Position defended = position_from_fen("4k3/2p5/3n4/4P3/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(defended.see(SQ_D6), 817 - 198);
}

TEST_F(QueryTest, SignOfExchange) {
  // Equal or better victims answer 1 at once, even for an even trade.
  Position even = position_from_fen("4k3/8/2p5/3p4/4P3/8/8/4K3 w - - 0 1");
  Move exd5 = find_legal(even, "e4d5");
  EXPECT_EQ(even.see(exd5), 0);
  EXPECT_EQ(even.see_sign(exd5), 1);

  // A bishop is worth more than a knight here, so bishop takes knight is
  // evaluated: a defended knight costs the bishop.
  Position bxn = position_from_fen("4k3/2p5/3n4/8/8/8/7B/4K3 w - - 0 1");
  Move bishopTakes = find_legal(bxn, "h2d6");
  EXPECT_EQ(bxn.see_sign(bishopTakes), bxn.see(bishopTakes));
  EXPECT_LT(bxn.see_sign(bishopTakes), 0);

  // A king capture is always evaluated.
  Position kxp = position_from_fen("4k3/8/8/8/1p6/2p5/3K4/8 w - - 0 1");
  EXPECT_LT(kxp.see_sign(move_from_string(kxp, "d2c3")), 0);
  Position free = position_from_fen("4k3/8/8/8/8/2p5/3K4/8 w - - 0 1");
  EXPECT_EQ(free.see_sign(find_legal(free, "d2c3")), 198);
}

// ---------------------------------------------------------------------------
// Draws

TEST_F(QueryTest, DrawByMaterial) {
  struct Case {
    const char* fen;
    bool draw;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},    {"4k3/8/8/8/8/8/8/3BK3 w - - 0 1", true},
      {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", true},   {"4k3/8/8/8/8/8/8/2NNK3 w - - 0 1", false},
      {"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", false},  {"4k3/8/8/8/8/8/3P4/4K3 w - - 0 1", false},
      {"4kb2/8/8/8/8/8/8/3BK3 w - - 0 1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(position_from_fen(c.fen).is_draw(), c.draw) << c.fen;
}

// A repetition counts against every earlier position since the last
// irreversible move: that move's own position, the game's start and a FEN
// root (whatever its clock) included.
TEST_F(QueryTest, RepetitionLooksBackToTheLastIrreversibleMove) {
  const char* const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  const char* const queenTakes = "8/7k/RR6/8/2q5/6PP/8/5B1K b - - 0 1";
  const struct {
    const char* fen;
    std::vector<std::string> moves;
    bool draw;
  } cases[] = {
      {start, {"g1f3", "g8f6", "f3g1"}, false},
      {start, {"g1f3", "g8f6", "f3g1", "f6g8"}, true},  // the game's start again
      {start, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6"}, true},
      {start, {"e2e4", "g8f6", "g1f3", "f6g8", "f3g1"}, true},  // the position after the pawn move
      {start, {"g1f3", "g8f6", "f3g1", "f6g8", "e2e4"}, false},
      {queenTakes, {"c4f1", "h1h2", "f1f2", "h2h1"}, false},
      {queenTakes, {"c4f1", "h1h2", "f1f2", "h2h1", "f2f1"}, true},  // the position after the capture
      {"8/7k/RR6/8/8/6PP/5q2/7K b - - 0 1", {"f2f1", "h1h2", "f1f2", "h2h1"}, true},  // the FEN root
      {"8/7k/RR6/8/8/6PP/5q2/7K b - - 17 40", {"f2f1", "h1h2", "f1f2", "h2h1"}, true},
      {"8/7k/RR6/8/8/6PP/5q2/7K b - - 17 40", {"f2f1", "h1h2", "f1f2"}, false},
  };
  for (const auto& c : cases) {
    Position pos = position_from_fen(c.fen);
    std::deque<StateInfo> states;
    play(pos, states, c.moves);
    ASSERT_EQ(states.size(), c.moves.size()) << c.fen;
    EXPECT_EQ(pos.is_draw(), c.draw) << c.fen << " after " << c.moves.size() << " moves";
  }
}

// Plays 99 reversible half-moves that never repeat a position and give no
// check, then one more that gives check or not as asked. Returns false when
// the seeded walk got stuck.
bool walk_to_fifty_moves(Position& pos, std::deque<StateInfo>& states, bool lastGivesCheck, unsigned seed) {
  std::mt19937 rng(seed);
  std::set<Key> seen{pos.get_key()};
  while (pos.rule_50_counter() < 100) {
    bool last = pos.rule_50_counter() == 99;
    MoveStack moves[MaxMovesPerPosition];
    MoveStack* end = generate_moves(pos, moves);
    std::vector<Move> candidates;
    for (MoveStack* cur = moves; cur != end; cur++) {
      Move m = cur->move;
      if (pos.move_is_capture(m) || pos.type_of_piece_on(move_from(m)) == PAWN) continue;
      if (pos.move_is_check(m) != (last && lastGivesCheck)) continue;
      StateInfo st;
      pos.do_move(m, st);
      MoveStack replies[MaxMovesPerPosition];
      bool fine = !seen.count(pos.get_key()) && generate_moves(pos, replies) != replies;
      pos.undo_move(m);
      if (fine) candidates.push_back(m);
    }
    if (candidates.empty()) return false;
    states.emplace_back();
    pos.do_move(candidates[rng() % candidates.size()], states.back());
    seen.insert(pos.get_key());
  }
  return true;
}

TEST_F(QueryTest, FiftyMoveRule) {
  const char* const fen = "r3k3/8/8/3n4/8/3N4/8/R3K3 w - - 0 1";
  for (bool check : {true, false}) {
    Position pos = position_from_fen(fen);
    std::deque<StateInfo> states;
    unsigned seed = 1;
    while (!walk_to_fifty_moves(pos, states, check, seed) && seed < 50) {
      pos = position_from_fen(fen);
      states.clear();
      seed++;
    }
    ASSERT_EQ(pos.rule_50_counter(), 100);
    ASSERT_EQ(pos.is_check(), check);
    // At 100 the rule applies unless the side to move is in check ...
    EXPECT_EQ(pos.is_draw(), !check);
    // ... and at 101 in any case.
    MoveStack moves[MaxMovesPerPosition];
    MoveStack* end = generate_moves(pos, moves);
    for (MoveStack* cur = moves; cur != end; cur++)
      if (!pos.move_is_capture(cur->move)) {
        states.emplace_back();
        pos.do_move(cur->move, states.back());
        EXPECT_EQ(pos.rule_50_counter(), 101);
        EXPECT_TRUE(pos.is_draw());
        break;
      }
  }
}

// ---------------------------------------------------------------------------
// Legality, pins and checks of single moves

TEST_F(QueryTest, LegalityOfPseudoLegalMoves) {
  struct Case {
    const char* fen;
    Move move;
    bool legal;
  } cases[] = {
      // En passant that removes both pawns from the king's rank.
      {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", make_ep_move(SQ_B5, SQ_C6), false},
      {"8/8/8/KPp5/8/8/8/7k w - c6 0 1", make_ep_move(SQ_B5, SQ_C6), true},
      // A pinned rook may move along the pin line only.
      {"4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", make_move(SQ_E2, SQ_E5), true},
      {"4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", make_move(SQ_E2, SQ_D2), false},
      // The king may not step onto an attacked square.
      {"4k3/8/8/8/8/r7/8/4K3 w - - 0 1", make_move(SQ_E1, SQ_E2), true},
      {"4k3/8/8/8/8/8/r7/4K3 w - - 0 1", make_move(SQ_E1, SQ_E2), false},
  };
  for (const Case& c : cases) {
    Position pos = position_from_fen(c.fen);
    EXPECT_EQ(pos.pl_move_is_legal(c.move), c.legal) << move_to_string(c.move) << " in " << c.fen;
  }
}

TEST_F(QueryTest, PinsAndDiscoveredCheckCandidates) {
  Position pos = position_from_fen("4k3/8/8/b7/8/8/3P4/4K3 w - - 0 1");
  EXPECT_EQ(pos.pinned_pieces(WHITE), SetMaskBB[SQ_D2]);
  EXPECT_EQ(pos.discovered_check_candidates(BLACK), EmptyBoardBB);

  Position dc = position_from_fen("4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1");
  EXPECT_EQ(dc.discovered_check_candidates(WHITE), SetMaskBB[SQ_E4]);
  EXPECT_EQ(dc.pinned_pieces(BLACK), EmptyBoardBB);
  EXPECT_EQ(dc.attackers_to(SQ_F2), SetMaskBB[SQ_E4] | SetMaskBB[SQ_G1]);
}

TEST_F(QueryTest, MovesThatGiveCheck) {
  struct Case {
    const char* fen;
    const char* move;
    bool check;
  } cases[] = {
      // Castling whose rook gives check, on either side.
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},
      {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true},
      {"6k1/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", false},
      // Discovered checks by a knight and a pawn; a pawn staying on the line.
      {"4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1", "e4c3", true},
      {"7k/8/8/8/8/8/1P6/B6K w - - 0 1", "b2b3", true},
      {"4k3/8/8/8/8/8/4P3/4R1K1 w - - 0 1", "e2e3", false},
      // Promotions: the new piece checks, also through the square it left.
      {"3k4/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", true},
      {"3k4/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", false},
      {"3k4/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8b", false},
      {"8/6P1/8/8/8/8/8/K5k1 w - - 0 1", "g7g8r", true},
      {"8/6P1/8/8/8/8/8/K5k1 w - - 0 1", "g7g8n", false},
      // En passant: a direct check, and one through both removed pawns.
      {"8/4k3/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", true},
      {"8/8/8/1k1pP2R/8/8/8/4K3 w - d6 0 1", "e5d6", true},
      {"8/8/8/1k1pP3/8/8/8/4K3 w - d6 0 1", "e5d6", false},
  };
  for (const Case& c : cases) {
    Position pos = position_from_fen(c.fen);
    Move m = find_legal(pos, c.move);
    ASSERT_NE(m, MOVE_NONE) << c.move << " in " << c.fen;
    EXPECT_EQ(pos.move_is_check(m), c.check) << c.move << " in " << c.fen;
    StateInfo st;
    pos.do_move(m, st);
    EXPECT_EQ(pos.is_check(), c.check) << c.move << " in " << c.fen;
  }
}

TEST_F(QueryTest, MoveAttacksSquare) {
  Position direct = position_from_fen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  EXPECT_TRUE(direct.move_attacks_square(make_move(SQ_A1, SQ_A8), SQ_E8));
  Position uncovered = position_from_fen("4k3/8/8/8/8/8/4N3/4R1K1 w - - 0 1");
  EXPECT_TRUE(uncovered.move_attacks_square(make_move(SQ_E2, SQ_C3), SQ_E8));
  Position none = position_from_fen("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1");
  EXPECT_FALSE(none.move_attacks_square(make_move(SQ_G1, SQ_F3), SQ_E8));
}

// ---------------------------------------------------------------------------
// Mate and mate threats

TEST_F(QueryTest, MateAndMateThreats) {
  EXPECT_TRUE(position_from_fen("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1").is_mate());
  EXPECT_FALSE(position_from_fen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1").is_mate());  // stalemate
  EXPECT_FALSE(position_from_fen("6k1/5ppp/8/8/8/8/8/R5K1 b - - 0 1").is_mate());

  // White threatens Ra8 mate, whoever is to move; Black threatens nothing.
  Position threat = position_from_fen("6k1/5ppp/8/8/8/8/8/R5K1 b - - 0 1");
  std::string fen = threat.to_fen();
  Key key = threat.get_key();
  EXPECT_TRUE(threat.has_mate_threat(WHITE));
  EXPECT_FALSE(threat.has_mate_threat(BLACK));
  EXPECT_TRUE(position_from_fen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1").has_mate_threat(WHITE));
  EXPECT_EQ(threat.to_fen(), fen);
  EXPECT_EQ(threat.get_key(), key);

  // Never while the side to move is in check.
  Position inCheck = position_from_fen("6k1/5ppp/8/8/8/8/5PPP/r5K1 w - - 0 1");
  EXPECT_TRUE(inCheck.is_mate());
  EXPECT_FALSE(inCheck.has_mate_threat(WHITE));
  EXPECT_FALSE(inCheck.has_mate_threat(BLACK));
}

}  // namespace
