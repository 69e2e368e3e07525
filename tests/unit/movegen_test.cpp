// Move generators: the fixed order of their output, castling rules, check
// evasions, both legality checks, and the quiet-check generator against
// move_is_check over random games.

#include "movegen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine_setup.h"
#include "move.h"
#include "position.h"

namespace {

class MoveGen : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_engine_initialized();
    Chess960 = false;
  }
  void TearDown() override { Chess960 = false; }
};

Position from(const std::string& fen) { return position_from_fen(fen); }

using Generator = MoveStack* (*)(const Position&, MoveStack*);

// The generator's output as coordinate texts, in order.
std::vector<std::string> texts(const MoveStack* first, const MoveStack* last) {
  std::vector<std::string> v;
  for (; first != last; ++first) v.push_back(move_to_string(first->move));
  return v;
}

std::vector<std::string> run(Generator g, const Position& pos) {
  MoveStack mlist[MaxMovesPerPosition];
  return texts(mlist, g(pos, mlist));
}

std::vector<Move> legal_moves(const Position& pos, bool pseudoLegal = false) {
  MoveStack mlist[MaxMovesPerPosition];
  MoveStack* last = generate_moves(pos, mlist, pseudoLegal);
  std::vector<Move> v;
  for (MoveStack* cur = mlist; cur != last; ++cur) v.push_back(cur->move);
  return v;
}

bool contains(const std::vector<Move>& v, Move m) { return std::find(v.begin(), v.end(), m) != v.end(); }

TEST_F(MoveGen, StartPositionOrder) {
  Position pos = from("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_TRUE(run(generate_captures, pos).empty());
  std::vector<std::string> expected = {"a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3", "g2g3",
                                       "h2h3", "a2a4", "b2b4", "c2c4", "d2d4", "e2e4", "f2f4",
                                       "g2g4", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
  EXPECT_EQ(run(generate_noncaptures, pos), expected);

  // Black's pushes come in ascending order of destination as well.
  pos = from("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  std::vector<std::string> black = run(generate_noncaptures, pos);
  ASSERT_EQ(black.size(), 20u);
  EXPECT_EQ(black[0], "a7a6");
  EXPECT_EQ(black[8], "a7a5");
  EXPECT_EQ(black[16], "b8a6");
}

TEST_F(MoveGen, PromotionOrder) {
  Position pos = from("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(run(generate_captures, pos), (std::vector<std::string>{"b7a8q", "b7b8q"}));
  std::vector<std::string> quiet = run(generate_noncaptures, pos);
  std::vector<std::string> expected = {"b7a8r", "b7a8b", "b7a8n", "b7b8r", "b7b8b", "b7b8n",
                                       "e1d1",  "e1f1",  "e1d2",  "e1e2",  "e1f2"};
  EXPECT_EQ(quiet, expected);

  // Black promotes downwards; captures towards the h-file come first.
  pos = from("4k3/8/8/8/8/8/1p6/R1N1K3 b - - 0 1");
  EXPECT_EQ(run(generate_captures, pos), (std::vector<std::string>{"b2c1q", "b2a1q", "b2b1q"}));
}

TEST_F(MoveGen, CastlingComesLastKingSideFirst) {
  Position pos = from("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  MoveStack mlist[MaxMovesPerPosition];
  MoveStack* last = generate_noncaptures(pos, mlist);
  ASSERT_GE(last - mlist, 2);
  EXPECT_EQ(last[-2].move, make_castle_move(SQ_E1, SQ_H1));
  EXPECT_EQ(last[-1].move, make_castle_move(SQ_E1, SQ_A1));

  // Through or out of an attacked square there is no castling; an attacked
  // rook or b-file square does not matter in standard chess.
  struct Case {
    const char* fen;
    bool kingSide, queenSide;
  };
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", false, true},   // f1 attacked
      {"r3k2r/8/8/8/8/8/3r4/R3K2R w KQ - 0 1", true, false},   // d1 attacked
      {"r3k2r/8/8/8/8/8/1r5r/R3K2R w KQ - 0 1", true, true},   // b1 and h1 attacked only
      {"r3k2r/8/8/8/8/8/8/RN2K1NR w KQ - 0 1", false, false},  // b1 and g1 occupied
  };
  for (const Case& c : cases) {
    std::vector<Move> moves = legal_moves(from(c.fen));
    EXPECT_EQ(contains(moves, make_castle_move(SQ_E1, SQ_H1)), c.kingSide) << c.fen;
    EXPECT_EQ(contains(moves, make_castle_move(SQ_E1, SQ_A1)), c.queenSide) << c.fen;
  }
}

TEST_F(MoveGen, Chess960QueenSideRookOnBFile) {
  // The rook on b1 shields the king's destination c1 from a1 until it moves.
  struct Case {
    const char* fen;
    bool castles;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/qR2K3 w B - 0 1", false},
      {"4k3/8/8/8/8/8/8/rR2K3 w B - 0 1", false},
      {"4k3/8/8/8/8/8/q7/1R2K3 w B - 0 1", true},
      {"4k3/8/8/8/8/8/8/bR2K3 w B - 0 1", true},
  };
  for (const Case& c : cases) {
    Position pos = from(c.fen);
    EXPECT_EQ(contains(legal_moves(pos), make_castle_move(SQ_E1, SQ_B1)), c.castles) << c.fen;
  }

  // King and rook on their destination squares' neighbours: the king on b1
  // castles queen side onto c1, the rook from a1 onto d1.
  Position pos = from("1k6/8/8/8/8/8/8/RK5R w HA - 0 1");
  std::vector<Move> moves = legal_moves(pos);
  EXPECT_TRUE(contains(moves, make_castle_move(SQ_B1, SQ_A1)));
  EXPECT_TRUE(contains(moves, make_castle_move(SQ_B1, SQ_H1)));
  Chess960 = true;
  EXPECT_EQ(move_to_string(make_castle_move(SQ_B1, SQ_A1)), "b1a1");
}

TEST_F(MoveGen, DoubleCheckGivesKingMovesOnly) {
  // Re8 and Nf2 both check the king on e4; e3 lies on the rook's line
  // behind the king and is no escape, d3 is covered by the knight.
  Position pos = from("k3r3/8/8/8/4K3/8/5n2/4B3 w - - 0 1");
  ASSERT_TRUE(pos.is_check());
  MoveStack mlist[MaxMovesPerPosition];
  MoveStack* last = generate_evasions(pos, mlist, pos.pinned_pieces(WHITE));
  EXPECT_EQ(texts(mlist, last), (std::vector<std::string>{"e4f3", "e4d4", "e4f4", "e4d5", "e4f5"}));

  // With the rook gone the bishop may take the knight.
  pos = from("k7/8/8/8/4K3/8/5n2/4B3 w - - 0 1");
  EXPECT_TRUE(contains(legal_moves(pos), make_move(SQ_E1, SQ_F2)));
}

TEST_F(MoveGen, SingleCheckEvasionOrder) {
  // King steps, captures of the checker, then blocks: pawn pushes before
  // pieces; the rook on e2, pinned by the e8 rook, may not block on d2.
  Position pos = from("4r2k/8/8/8/1b6/P7/2P1R3/1N2K3 w - - 0 1");
  ASSERT_TRUE(pos.is_check());
  MoveStack mlist[MaxMovesPerPosition];
  std::vector<std::string> expected = {"e1d1", "e1f1", "e1f2", "a3b4", "c2c3", "b1d2", "b1c3"};
  EXPECT_EQ(texts(mlist, generate_evasions(pos, mlist, pos.pinned_pieces(WHITE))), expected);

  // A checker on the last rank is taken with all four promotions.
  pos = from("2n5/1P6/3K4/8/8/8/8/7k w - - 0 1");
  ASSERT_TRUE(pos.is_check());
  std::vector<std::string> evasions = texts(mlist, generate_evasions(pos, mlist, pos.pinned_pieces(WHITE)));
  auto it = std::find(evasions.begin(), evasions.end(), "b7c8q");
  ASSERT_TRUE(evasions.end() - it >= 4);
  EXPECT_EQ(std::vector<std::string>(it, it + 4),
            (std::vector<std::string>{"b7c8q", "b7c8r", "b7c8b", "b7c8n"}));
}

TEST_F(MoveGen, EnPassantEvasionOnlyRemovesTheDoubleSteppedPawn) {
  // d7-d5 checks the king on e4: exd6 takes the checker.
  Position pos = from("4k3/8/8/3pP3/4K3/8/8/8 w - d6 0 1");
  ASSERT_TRUE(pos.is_check());
  EXPECT_TRUE(contains(legal_moves(pos), make_ep_move(SQ_E5, SQ_D6)));

  // Checked by the f3 pawn, the en-passant capture on d6 is no answer.
  pos = from("4k3/8/8/3pP3/8/5p2/4K3/8 w - d6 0 1");
  ASSERT_TRUE(pos.is_check());
  EXPECT_FALSE(contains(legal_moves(pos), make_ep_move(SQ_E5, SQ_D6)));

  // The capture would open the c6 bishop's diagonal onto the king.
  pos = from("4k3/8/2b5/3pP3/4K3/8/8/8 w - d6 0 1");
  ASSERT_TRUE(pos.is_check());
  EXPECT_FALSE(contains(legal_moves(pos), make_ep_move(SQ_E5, SQ_D6)));
}

TEST_F(MoveGen, GenerateMovesDropsMovesOffThePinLine) {
  Position pos = from("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
  std::vector<Move> pseudo = legal_moves(pos, true), legal = legal_moves(pos);
  EXPECT_EQ(pseudo.size(), 10u);  // king 4, knight 6
  EXPECT_TRUE(contains(pseudo, make_move(SQ_E2, SQ_C3)));
  EXPECT_EQ(legal.size(), 4u);
  for (Move m : legal) EXPECT_EQ(move_from(m), SQ_E1) << move_to_string(m);

  // A pinned rook keeps its moves along the pin.
  pos = from("4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1");
  legal = legal_moves(pos);
  EXPECT_TRUE(contains(legal, make_move(SQ_E2, SQ_E7)));
  EXPECT_TRUE(contains(legal, make_move(SQ_E2, SQ_E3)));
  EXPECT_FALSE(contains(legal, make_move(SQ_E2, SQ_D2)));
}

TEST_F(MoveGen, MoveIsLegalBothForms) {
  struct Case {
    const char* fen;
    Move move;
    bool legal;
    const char* what;
  };
  const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  const char* Promo = "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1";
  const char* Castle = "r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1";
  const Case cases[] = {
      {Start, make_move(SQ_G1, SQ_F3), true, "knight move"},
      {Start, make_promotion_move(SQ_G1, SQ_F3, QUEEN), false, "knight move with a promotion field"},
      {Start, make_move(SQ_E2, SQ_E4), true, "double push"},
      {Start, make_promotion_move(SQ_E2, SQ_E4, KNIGHT), false, "push with a promotion field"},
      {Start, make_move(SQ_E7, SQ_E5), false, "opponent's pawn"},
      {Start, make_move(SQ_A1, SQ_A2), false, "onto an own piece"},
      {Start, make_move(SQ_F1, SQ_C4), false, "bishop through a pawn"},
      {Start, make_move(SQ_E1, SQ_G1), false, "king two squares without castling flag"},
      {Start, MOVE_NONE, false, "no move"},
      {Start, MOVE_NULL, false, "null move"},
      {Promo, make_move(SQ_B7, SQ_B8), false, "push to the last rank without promotion"},
      {Promo, make_promotion_move(SQ_B7, SQ_B8, QUEEN), true, "queen promotion"},
      {Promo, make_promotion_move(SQ_B7, SQ_B8, KNIGHT), true, "knight promotion"},
      {Promo, make_promotion_move(SQ_B7, SQ_B8, KING), false, "promotion to a king"},
      {Promo, make_promotion_move(SQ_B7, SQ_B8, PAWN), false, "promotion to a pawn"},
      {"4k3/8/8/8/8/8/P6p/4K3 w - - 0 1", make_move(SQ_A2, SQ_H2), false,
       "pawn step wrapping the board edge"},
      {"4k3/8/8/8/8/8/P6p/4K3 w - - 0 1", make_move(SQ_A2, SQ_A1), false, "pawn backwards"},
      {"4k3/8/8/8/8/P7/8/4K3 w - - 0 1", make_move(SQ_A3, SQ_A5), false, "double push from the third rank"},
      {"4k3/8/8/8/8/n7/P7/4K3 w - - 0 1", make_move(SQ_A2, SQ_A4), false, "double push over a piece"},
      {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", make_move(SQ_A2, SQ_B3), false, "pawn capture onto an empty square"},
      {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", make_move(SQ_E2, SQ_C3), false, "pinned knight"},
      {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", make_move(SQ_E1, SQ_E2), false, "king onto an attacked square"},
      {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", make_move(SQ_E1, SQ_D2), true, "king takes the rook"},
      {Castle, make_castle_move(SQ_E1, SQ_H1), true, "castling with the right"},
      {Castle, make_castle_move(SQ_E1, SQ_A1), false, "castling without the right"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", make_ep_move(SQ_E5, SQ_D6), true, "en passant"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", make_ep_move(SQ_E5, SQ_D6), false,
       "en passant without the square"},
      {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", make_ep_move(SQ_B5, SQ_C6), false,
       "en passant pinned along the rank"},
  };
  for (const Case& c : cases) {
    Position pos = from(c.fen);
    EXPECT_EQ(move_is_legal(pos, c.move), c.legal) << c.what;
    EXPECT_EQ(move_is_legal(pos, c.move, pos.pinned_pieces(pos.side_to_move())), c.legal) << c.what;
  }

  // In check only evasions are legal.
  Position pos = from("4k3/8/8/8/8/8/4r3/R3K3 w Q - 0 1");
  ASSERT_TRUE(pos.is_check());
  EXPECT_TRUE(move_is_legal(pos, make_move(SQ_E1, SQ_E2)));
  EXPECT_FALSE(move_is_legal(pos, make_move(SQ_A1, SQ_A2)));
  EXPECT_FALSE(move_is_legal(pos, make_castle_move(SQ_E1, SQ_A1)));
}

// A small deterministic generator for the random games below.
struct Lcg {
  uint64_t s;
  unsigned next(unsigned n) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return unsigned((s >> 33) % n);
  }
};

TEST_F(MoveGen, QuietChecksAgreeWithMoveIsCheck) {
  // Every quiet move that gives check by a non-king piece (or a pawn push)
  // is generated, and every generated move is a pseudo-legal check.
  // Left out by design: under-promotions by pawns that are not discovered-
  // check candidates, and discovered checks by a king stepping along a
  // queen line of the enemy king.
  const char* starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - - 0 1",
  };
  Lcg rng{20240611};
  int checked = 0;
  for (const char* fen : starts)
    for (int game = 0; game < 20; ++game) {
      Position pos = from(fen);
      std::vector<StateInfo> states(80);
      for (int ply = 0; ply < 80; ++ply) {
        std::vector<Move> moves = legal_moves(pos);
        if (moves.empty()) break;
        if (!pos.is_check()) {
          Color us = pos.side_to_move();
          Bitboard dc = pos.discovered_check_candidates(us);
          MoveStack mlist[MaxMovesPerPosition];
          MoveStack* last = generate_non_capture_checks(pos, mlist, dc);
          std::vector<Move> checks;
          for (MoveStack* cur = mlist; cur != last; ++cur) checks.push_back(cur->move);

          std::vector<Move> pseudo = legal_moves(pos, true);
          for (Move m : checks) {
            EXPECT_TRUE(contains(pseudo, m)) << move_to_string(m) << " in " << pos.to_fen();
            // Under-promotions by candidate pawns may capture.
            EXPECT_TRUE(!pos.move_is_capture(m) || move_is_promotion(m))
                << move_to_string(m) << " in " << pos.to_fen();
            EXPECT_TRUE(pos.move_is_check(m, dc)) << move_to_string(m) << " in " << pos.to_fen();
            EXPECT_EQ(std::count(checks.begin(), checks.end(), m), 1) << move_to_string(m);
          }
          for (Move m : pseudo) {
            PieceType pt = pos.type_of_piece_on(move_from(m));
            if (pos.move_is_capture(m) || move_is_promotion(m) || pt == KING) continue;
            if (pos.move_is_check(m, dc)) {
              EXPECT_TRUE(contains(checks, m)) << "missing " << move_to_string(m) << " in " << pos.to_fen();
            }
          }
          ++checked;
        }
        pos.do_move(moves[rng.next(unsigned(moves.size()))], states[ply]);
      }
    }
  EXPECT_GT(checked, 3000);
}

}  // namespace
