// The position: FEN reading (errors, refusals, dropped rights) and writing,
// the board print, copying and flipping, hash keys and incremental values,
// and make/unmake checked against from-scratch state over random playouts.
#include "position.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "depth.h"
#include "engine_setup.h"
#include "mersenne.h"
#include "movegen.h"
#include "evalweights.h"
#include "ucioption.h"

namespace {

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The legal move of pos written as text; a test failure if there is none.
Move legal_move(const Position& pos, const std::string& text) {
  Move m = move_from_string(pos, text);
  MoveStack moves[MaxMovesPerPosition];
  MoveStack* last = generate_moves(pos, moves);
  for (MoveStack* cur = moves; cur != last; cur++)
    if (cur->move == m) return m;
  ADD_FAILURE() << text << " is not a legal move in " << pos.to_fen();
  return MOVE_NONE;
}

// Plays a list of moves, keeping one state record per move.
void play(Position& pos, std::deque<StateInfo>& states, const std::vector<std::string>& moves) {
  for (const std::string& text : moves) {
    Move m = legal_move(pos, text);
    if (m == MOVE_NONE) return;
    states.emplace_back();
    pos.do_move(m, states.back());
  }
}

// Runs fn and returns what it wrote on standard output.
template <typename Fn>
std::string output_of(Fn fn) {
  testing::internal::CaptureStdout();
  fn();
  return testing::internal::GetCapturedStdout();
}

// Everything make/unmake must give back, as plain values.
struct Snapshot {
  Piece board[64];
  Bitboard byType[8], byColor[2];
  int count[2][8];
  std::vector<Square> lists[2][8];
  Color side;
  int gamePly;
  Key key, pawnKey, materialKey;
  int castleRights, rule50;
  Square ep;
  Value mg, eg, np[2];
  PieceType capture;
  Bitboard checkers;
  const StateInfo* state;

  explicit Snapshot(const Position& pos) {
    for (Square s = SQ_A1; s <= SQ_H8; s++) board[s] = pos.piece_on(s);
    byType[0] = pos.occupied_squares();
    for (PieceType pt = PAWN; pt <= PieceType(7); pt++) byType[pt] = pos.pieces(pt);
    for (Color c = WHITE; c <= BLACK; c++) {
      byColor[c] = pos.pieces_of_color(c);
      for (PieceType pt = PAWN; pt <= KING; pt++) {
        count[c][pt] = pos.piece_count(c, pt);
        for (const Square* s = pos.piece_list_begin(c, pt); *s != SQ_NONE; s++) lists[c][pt].push_back(*s);
        std::sort(lists[c][pt].begin(), lists[c][pt].end());
      }
    }
    side = pos.side_to_move();
    gamePly = pos.game_ply();
    const StateInfo* st = pos.state();
    key = st->key;
    pawnKey = st->pawnKey;
    materialKey = st->materialKey;
    castleRights = st->castleRights;
    rule50 = st->rule50;
    ep = st->epSquare;
    mg = st->mgValue;
    eg = st->egValue;
    np[0] = st->npMaterial[0];
    np[1] = st->npMaterial[1];
    capture = st->capture;
    checkers = st->checkersBB;
    state = st;
  }

  // The fields that differ from other, by name.
  std::string diff(const Snapshot& o) const {
    std::string d;
    if (!std::equal(board, board + 64, o.board)) d += " board";
    if (!std::equal(byType, byType + 8, o.byType) || !std::equal(byColor, byColor + 2, o.byColor))
      d += " bitboards";
    for (int c = 0; c < 2; c++)
      for (int pt = 1; pt <= 6; pt++) {
        if (count[c][pt] != o.count[c][pt]) d += " counts";
        if (lists[c][pt] != o.lists[c][pt]) d += " lists";
      }
    if (side != o.side || gamePly != o.gamePly) d += " side/ply";
    if (key != o.key || pawnKey != o.pawnKey || materialKey != o.materialKey) d += " keys";
    if (castleRights != o.castleRights || rule50 != o.rule50 || ep != o.ep) d += " rights/rule50/ep";
    if (mg != o.mg || eg != o.eg || np[0] != o.np[0] || np[1] != o.np[1]) d += " values";
    if (capture != o.capture || checkers != o.checkers) d += " capture/checkers";
    if (state != o.state) d += " state record";
    return d;
  }
};

// The deeper consistency check (bitboards, keys, values, lists, checkers).
int deep_check(const Position& pos) {
  int step = -1;
  pos.is_ok(&step, true);
  return step;
}

class PositionTest : public testing::Test {
 protected:
  void SetUp() override { ensure_engine_initialized(); }
};

// ---------------------------------------------------------------------------
// FEN

TEST_F(PositionTest, FenRoundTripKeepsFourFields) {
  const char* const fens[] = {
      StartFen,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
  };
  for (const char* fen : fens) {
    Position pos = position_from_fen(fen);
    std::string expected(fen);
    expected = expected.substr(0, expected.rfind(' ', expected.rfind(' ') - 1));
    EXPECT_EQ(pos.to_fen(), expected);
    EXPECT_EQ(deep_check(pos), 0) << fen;
    EXPECT_EQ(position_from_fen(pos.to_fen()).get_key(), pos.get_key()) << fen;
  }
}

TEST_F(PositionTest, FenFieldsCanEndEarly) {
  Position trailing = position_from_fen("8/8/8/8/8/8/8/K6k w KQkq ");
  Position ending = position_from_fen("8/8/8/8/8/8/8/K6k w KQkq");
  Position dashes = position_from_fen("8/8/8/8/8/8/8/K6k w - -");
  // No king or rook stands where the castling rights need them.
  EXPECT_EQ(trailing.to_fen(), "8/8/8/8/8/8/8/K6k w - -");
  EXPECT_EQ(ending.to_fen(), trailing.to_fen());
  EXPECT_EQ(dashes.get_key(), trailing.get_key());
  EXPECT_EQ(trailing.ep_square(), SQ_NONE);
}

TEST_F(PositionTest, EnPassantField) {
  // Kept when a double step can have left it, even if no pawn can take.
  EXPECT_EQ(position_from_fen("4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1").ep_square(), SQ_E3);
  // Only ranks 3 and 6 are read.
  EXPECT_EQ(position_from_fen("4k3/8/8/8/4P3/8/8/4K3 b - e4 0 1").ep_square(), SQ_NONE);
  // Dropped: no pawn beyond it, the square behind it occupied, the rank of
  // the side to move, the square itself occupied.
  EXPECT_EQ(position_from_fen("4k3/8/8/8/8/8/8/4K3 b - e3 0 1").ep_square(), SQ_NONE);
  EXPECT_EQ(position_from_fen("4k3/8/8/8/4P3/8/4N3/4K3 b - e3 0 1").ep_square(), SQ_NONE);
  EXPECT_EQ(position_from_fen("4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1").ep_square(), SQ_NONE);
  EXPECT_EQ(position_from_fen("4k3/8/8/8/4P3/4N3/8/4K3 b - e3 0 1").ep_square(), SQ_NONE);
  Position pos = position_from_fen("4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1");
  EXPECT_EQ(pos.to_fen(), "4k3/8/8/8/4P3/8/8/4K3 b - e3");
  EXPECT_EQ(deep_check(pos), 0);
}

TEST_F(PositionTest, Chess960CastlingByRookFiles) {
  Position pos = position_from_fen("r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1");
  EXPECT_EQ(pos.castle_rights(), ALL_CASTLES);
  EXPECT_EQ(pos.initial_kr_square(WHITE), SQ_H1);
  EXPECT_EQ(pos.initial_qr_square(BLACK), SQ_A8);

  Position shifted = position_from_fen("1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1");
  EXPECT_EQ(shifted.castle_rights(), ALL_CASTLES);
  EXPECT_EQ(shifted.initial_kr_square(WHITE), SQ_G1);
  EXPECT_EQ(shifted.initial_qr_square(WHITE), SQ_B1);
  EXPECT_EQ(shifted.to_fen(), "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq -");
}

// "KQkq" name the outermost rook on each side of the king; the FEN written
// reads back to the same rights on the same rooks, with the rook's file
// letter where the castling rook is not the outermost one.
TEST_F(PositionTest, Chess960CastlingLettersReadBack) {
  struct Case {
    const char* fen;
    const char* expected;
    Square kingRook, queenRook;  // of the side that castles
  } cases[] = {
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq -", SQ_G1, SQ_B1},
      {"rk4r1/8/8/8/8/8/8/RK4R1 w KQkq - 0 1", "rk4r1/8/8/8/8/8/8/RK4R1 w KQkq -", SQ_G1, SQ_A1},
      {"4k3/8/8/8/8/8/8/4KRR1 w F - 0 1", "4k3/8/8/8/8/8/8/4KRR1 w F -", SQ_F1, SQ_NONE},
      {"rr2k3/8/8/8/8/8/8/4K3 b b - 0 1", "rr2k3/8/8/8/8/8/8/4K3 b b -", SQ_NONE, SQ_B8},
      {"r1r1k3/8/8/8/8/8/8/R1R1K3 w Cc - 0 1", "r1r1k3/8/8/8/8/8/8/R1R1K3 w Cc -", SQ_NONE, SQ_C1},
      {StartFen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", SQ_H1, SQ_A1},
  };
  for (const Case& c : cases) {
    Position pos = position_from_fen(c.fen);
    EXPECT_EQ(pos.to_fen(), c.expected) << c.fen;
    Color us = pos.side_to_move();
    if (c.kingRook != SQ_NONE) {
      EXPECT_TRUE(pos.can_castle_kingside(us)) << c.fen;
      EXPECT_EQ(pos.initial_kr_square(us), c.kingRook) << c.fen;
    }
    if (c.queenRook != SQ_NONE) {
      EXPECT_TRUE(pos.can_castle_queenside(us)) << c.fen;
      EXPECT_EQ(pos.initial_qr_square(us), c.queenRook) << c.fen;
    }
    Position reread = position_from_fen(pos.to_fen());
    EXPECT_EQ(reread.to_fen(), pos.to_fen()) << c.fen;
    EXPECT_EQ(reread.get_key(), pos.get_key()) << c.fen;
    EXPECT_EQ(reread.initial_kr_square(us), pos.initial_kr_square(us)) << c.fen;
    EXPECT_EQ(reread.initial_qr_square(us), pos.initial_qr_square(us)) << c.fen;
  }
}

// Every position keeps its own castling files and rights mask: setting up
// another position must not change what a move of the first one does.
TEST_F(PositionTest, CastlingMaskBelongsToThePosition) {
  Position shifted = position_from_fen("1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1");
  Position standard = position_from_fen(StartFen);
  Position copied(shifted);

  for (Position* pos : {&shifted, &copied}) {
    StateInfo st[2];
    pos->do_move(legal_move(*pos, "g1g5"), st[0]);
    pos->do_move(legal_move(*pos, "b8a8"), st[1]);
    EXPECT_FALSE(pos->can_castle_kingside(WHITE));
    EXPECT_TRUE(pos->can_castle_queenside(WHITE));
    EXPECT_FALSE(pos->can_castle_queenside(BLACK));
    EXPECT_TRUE(pos->can_castle_kingside(BLACK));
    EXPECT_EQ(deep_check(*pos), 0);
    EXPECT_FALSE(move_is_legal(*pos, make_castle_move(SQ_E1, SQ_G1)));
    EXPECT_EQ(pos->to_fen(), "r3k1r1/8/8/6R1/8/8/8/1R2K3 w Qk -");
  }
  EXPECT_EQ(standard.castle_rights(), ALL_CASTLES);
}

// A FEN is read only by from_fen, whose result says whether it was taken.
TEST_F(PositionTest, NoConstructorIgnoresAFailedRead) {
  EXPECT_FALSE((std::is_constructible<Position, std::string>::value));
  EXPECT_FALSE((std::is_constructible<Position, const char*>::value));
}

TEST_F(PositionTest, SyntaxErrorsNameTheCharacter) {
  struct Case {
    const char* fen;
    int index;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", 44},
      {"rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 13},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR wKQkq - 0 1", 45},
      {"8/8/8/8/8/8/8/K6k", 17},
      {"8/8/8/8/8/8/8/K6k ", 18},
      // A piece beyond the h-file or below the first rank has no square.
      {"8/8/8/8/8/8/8/K6kp w - - 0 1", 17},
      {"8/8/8/8/8/8/8/K6k/p w - - 0 1", 18},
      // A rook-file letter needs the king on b1..g1 (b8..g8).
      {"8/8/8/8/8/8/8/K6k w A - 0 1", 20},
      {"7k/8/8/8/8/8/8/4K3 w h - 0 1", 21},
  };
  for (const Case& c : cases) {
    Position pos = position_from_fen(StartFen);
    Key before = pos.get_key();
    bool ok = true;
    std::string out = output_of([&] { ok = pos.from_fen(c.fen); });
    EXPECT_FALSE(ok) << c.fen;
    EXPECT_EQ(out, "Error in FEN at character " + std::to_string(c.index) + "\n") << c.fen;
    EXPECT_EQ(pos.to_fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_EQ(pos.get_key(), before);
    EXPECT_EQ(deep_check(pos), 0);
  }
}

TEST_F(PositionTest, RefusesPositionsTheSearchCannotHandle) {
  const char* const fens[] = {
      "8/8/8/8/8/8/8/7k w - - 0 1",                  // no white king
      "k7/8/8/8/8/8/8/KK6 w - - 0 1",                // two white kings
      "k7/8/8/8/8/1N6/NNNNNNNN/NNNNNNNK w - - 0 1",  // 17 white pieces
      "k7/pppppppp/p7/8/8/8/8/K7 w - - 0 1",         // nine black pawns
      "k7/8/8/8/8/8/8/K3P3 w - - 0 1",               // pawn on the first rank
      "k3p3/8/8/8/8/8/8/K7 w - - 0 1",               // pawn on the eighth rank
      "k6R/8/8/8/8/8/8/K7 w - - 0 1",                // black, not to move, in check
  };
  for (const char* fen : fens) {
    Position pos = position_from_fen("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    std::string before = pos.to_fen();
    bool ok = true;
    std::string out = output_of([&] { ok = pos.from_fen(fen); });
    EXPECT_FALSE(ok) << fen;
    EXPECT_EQ(out.rfind("Illegal position: ", 0), 0u) << fen << ": " << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(pos.to_fen(), before);
    EXPECT_EQ(deep_check(pos), 0);

    // The position kept is fully usable, castling included.
    std::deque<StateInfo> states;
    play(pos, states, {"e1g1"});
    EXPECT_EQ(pos.to_fen(), "4k3/8/8/8/8/8/8/5RK1 b - -");
  }

  // Still accepted: the side to move in check, 16 pieces, words after the FEN.
  bool ok = false;
  std::string out = output_of([&] {
    ok = Position().from_fen("k7/8/8/8/8/8/8/K6r w - - 0 1") &&
         Position().from_fen("k7/8/8/8/8/8/NNNNNNNN/NNNNNNNK w - - 0 1 moves");
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(out, "");
}

TEST_F(PositionTest, DropsCastlingRightsTheBoardContradicts) {
  struct Case {
    const char* fen;
    const char* expected;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"},
      {"r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", "r3k3/8/8/8/8/8/8/4K2R w Kq -"},      // missing rooks
      {"r3k2r/8/8/8/8/8/8/R2K3R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R2K3R w kq -"},  // king off e1
      // The sides' outermost rooks on different files: the first right read
      // fixes the file.
      {"r3k1r1/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k1r1/8/8/8/8/8/8/R3K2R w KQq -"},
      {"r3k2r/8/8/8/8/8/8/R3K2N w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2N w Qkq -"},  // knight, not rook
      {"r3k2r/8/8/8/8/8/8/r3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/r3K2R w Kkq -"},  // enemy rook
  };
  for (const Case& c : cases) {
    Position pos = position_from_fen(c.fen);
    EXPECT_EQ(pos.to_fen(), c.expected) << c.fen;
    EXPECT_EQ(deep_check(pos), 0) << c.fen;
  }

  // Castling with a dropped right is never generated, so no piece that is
  // not there is ever moved.
  Position pos = position_from_fen("r3k3/8/8/8/8/8/8/4K2R b KQkq - 0 1");
  EXPECT_EQ(move_from_string(pos, "e8c8"), make_castle_move(SQ_E8, SQ_A8));
  EXPECT_FALSE(move_is_legal(pos, make_castle_move(SQ_E8, SQ_H8)));
}

// ---------------------------------------------------------------------------
// The board print

TEST_F(PositionTest, PrintShowsBoardFenAndKey) {
  Position pos = position_from_fen(StartFen);
  std::string out = output_of([&] { pos.print(); });

  const std::string sep = "+---+---+---+---+---+---+---+---+\n";
  std::string expected =
      "\n" + sep + "|=R=|=N=|=B=|=Q=|=K=|=B=|=N=|=R=|\n" + sep + "|=P=|=P=|=P=|=P=|=P=|=P=|=P=|=P=|\n" + sep +
      "| . |   | . |   | . |   | . |   |\n" + sep + "|   | . |   | . |   | . |   | . |\n" + sep +
      "| . |   | . |   | . |   | . |   |\n" + sep + "|   | . |   | . |   | . |   | . |\n" + sep +
      "| P | P | P | P | P | P | P | P |\n" + sep + "| R | N | B | Q | K | B | N | R |\n" + sep +
      "Fen is: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n" +
      "Key is: " + std::to_string(pos.get_key()) + "\n";
  EXPECT_EQ(out, expected);
}

TEST_F(PositionTest, PrintShowsTheMoveInAlgebraicNotation) {
  Position pos = position_from_fen(StartFen);
  std::string out = output_of([&] { pos.print(legal_move(pos, "g1f3")); });
  EXPECT_EQ(out.substr(0, 14), "\nMove is: Nf3\n");

  std::deque<StateInfo> states;
  play(pos, states, {"e2e4"});
  out = output_of([&] { pos.print(legal_move(pos, "e7e5")); });
  EXPECT_EQ(out.substr(0, 15), "\nMove is: ..e5\n");
}

// ---------------------------------------------------------------------------
// Copying, flipping, saving the state, history

TEST_F(PositionTest, CopyIsIndependentAndKeepsHistory) {
  Position pos = position_from_fen(StartFen);
  std::deque<StateInfo> states;
  play(pos, states, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3"});

  Position copy(pos);
  EXPECT_EQ(copy.state()->previous, nullptr);
  EXPECT_EQ(copy.get_key(), pos.get_key());
  EXPECT_EQ(copy.game_ply(), pos.game_ply());
  EXPECT_EQ(deep_check(copy), 0);

  // The copy still sees the repetition against positions before it.
  std::deque<StateInfo> copyStates;
  play(copy, copyStates, {"g8f6"});
  EXPECT_TRUE(copy.is_draw());

  // Moves on the copy leave the source alone.
  EXPECT_EQ(pos.to_fen(), "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq -");
  Position assigned;
  assigned = copy;
  EXPECT_EQ(assigned.get_key(), copy.get_key());
}

TEST_F(PositionTest, SaveStateDropsTheChain) {
  Position pos = position_from_fen(StartFen);
  StateInfo one;
  // The front end replays a move list with a single record.
  pos.do_move(legal_move(pos, "e2e4"), one);
  pos.do_move(legal_move(pos, "e7e5"), one);
  Key key = pos.get_key();
  pos.saveState();
  EXPECT_EQ(pos.state()->previous, nullptr);
  EXPECT_EQ(pos.get_key(), key);
  EXPECT_EQ(deep_check(pos), 0);
}

TEST_F(PositionTest, FlippedCopyMirrorsColours) {
  Position pos = position_from_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  Position flipped;
  flipped.flipped_copy(pos);
  EXPECT_EQ(flipped.to_fen(), "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq -");

  Position partial = position_from_fen("4k2r/8/8/3pP3/8/8/8/R3K3 w Qk d6 0 1");
  flipped.flipped_copy(partial);
  EXPECT_EQ(flipped.to_fen(), "r3k3/8/8/8/3Pp3/8/8/4K2R b Kq d3");
  EXPECT_EQ(deep_check(flipped), 0);
  EXPECT_EQ(flipped.mg_value(), -partial.mg_value());

  // Flipping in place, twice, gives the position back.
  Key key = partial.get_key();
  partial.flipped_copy(partial);
  partial.flipped_copy(partial);
  EXPECT_EQ(partial.get_key(), key);
}

TEST_F(PositionTest, HistoryNeverOverflows) {
  Position pos = position_from_fen(StartFen);
  StateInfo one;
  const char* const cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (int i = 0; i < 400; i++) {
    pos.do_move(legal_move(pos, cycle[i % 4]), one);
    if (pos.rule_50_counter() == 0) pos.reset_game_ply();
    pos.compact_history();
    ASSERT_LT(pos.game_ply() + PLY_MAX_PLUS_2, MaxGameLength) << "after " << i + 1 << " moves";
  }
  pos.saveState();
  EXPECT_TRUE(pos.is_draw());

  // A search from here still has room for a full-depth line of moves.
  std::vector<StateInfo> line(PLY_MAX_PLUS_2);
  std::vector<Move> moves;
  for (int ply = 0; ply < PLY_MAX_PLUS_2; ply++) {
    moves.push_back(legal_move(pos, cycle[ply % 4]));
    pos.do_move(moves.back(), line[ply]);
  }
  for (int ply = PLY_MAX_PLUS_2 - 1; ply >= 0; ply--) pos.undo_move(moves[ply]);
  EXPECT_EQ(deep_check(pos), 0);
}

// A long line with irreversible moves in it (as a search makes them, without
// resetting the game ply): once compaction has run, every later repetition
// verdict is the one the full history gives.
TEST_F(PositionTest, CompactingKeepsRepetitionsOfRecentMoves) {
  Position full = position_from_fen(StartFen), compacted = position_from_fen(StartFen);
  std::deque<StateInfo> fullStates, compactedStates;
  const char* const cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  const char* const pawns[] = {"a2a3", "a7a6", "h2h3", "h7h6", "b2b3", "b7b6"};
  std::vector<std::string> line;
  for (int i = 0; i < 60; i++) line.push_back(cycle[i % 4]);
  for (int j = 0; j < 3; j++) {
    line.push_back(pawns[2 * j]);
    line.push_back(pawns[2 * j + 1]);
    for (int i = 0; i < 32 + 4 * j; i++) line.push_back(cycle[i % 4]);
    line.push_back("b1c3");  // a position the cycle never had
    line.push_back("b8c6");
    line.push_back("c3b1");
    line.push_back("c6b8");
  }
  ASSERT_LT(line.size(), size_t(MaxGameLength));

  bool compactedOnce = false;
  int draws = 0;
  for (const std::string& text : line) {
    play(full, fullStates, {text});
    play(compacted, compactedStates, {text});
    int before = compacted.game_ply();
    compacted.compact_history();
    compactedOnce |= compacted.game_ply() < before;
    EXPECT_EQ(compacted.is_draw(), full.is_draw()) << "after " << text << " at ply " << full.game_ply();
    draws += full.is_draw();
  }
  EXPECT_TRUE(compactedOnce);
  EXPECT_GT(draws, 10);
  EXPECT_LT(draws, int(line.size()) - 10);
  EXPECT_EQ(compacted.get_key(), full.get_key());
}

// ---------------------------------------------------------------------------
// Keys and incremental values

TEST_F(PositionTest, KeysAreDrawnInTheirFixedOrder) {
  init_mersenne();
  std::vector<Key> draws;
  for (int i = 0; i < 1024 + 64 + 16 + 1 + 240 + 1; i++) draws.push_back(genrand_int64());

  init_mersenne();
  Position::init_zobrist();
  EXPECT_EQ(genrand_int64(), draws.back()) << "init_zobrist must draw exactly 1345 numbers";

  size_t i = 0;
  for (int c = 0; c < 2; c++)
    for (int pt = 0; pt < 8; pt++)
      for (int s = 0; s < 64; s++) ASSERT_EQ(Position::zobrist[c][pt][s], draws[i++]);
  for (int s = 0; s < 64; s++) ASSERT_EQ(Position::zobEp[s], draws[i++]);
  for (int k = 0; k < 16; k++) ASSERT_EQ(Position::zobCastle[k], draws[i++]);
  EXPECT_EQ(Position::zobSideToMove, draws[i++]);
  for (int c = 0; c < 2; c++)
    for (int pt = 0; pt < 8; pt++) {
      EXPECT_EQ(Position::zobMaterial[c][pt][0], 0u);
      for (int k = 1; k < 16; k++, i++)
        ASSERT_EQ(Position::zobMaterial[c][pt][k], pt == KING ? 0 : draws[i]) << c << " " << pt << " " << k;
    }
}

TEST_F(PositionTest, RandomnessPerturbsTheTablesSymmetrically) {
  set_option_value("Randomness", "3");
  Position::init_piece_square_tables();
  bool someNoise = false;
  for (Square s = SQ_A1; s <= SQ_H8; s++)
    for (PieceType pt = PAWN; pt <= KING; pt++) {
      int mgNoise = Position::MgPieceSquareTable[pt][s] - MgPST[pt][s];
      int egNoise = Position::EgPieceSquareTable[pt][s] - EgPST[pt][s];
      EXPECT_GE(mgNoise, -3);
      EXPECT_LE(mgNoise, 2);
      EXPECT_EQ(egNoise, mgNoise);
      someNoise = someNoise || mgNoise != 0;
      Piece black = piece_of_color_and_type(BLACK, pt);
      EXPECT_EQ(Position::MgPieceSquareTable[black][s], -Position::MgPieceSquareTable[pt][flip_square(s)]);
      EXPECT_EQ(Position::EgPieceSquareTable[black][s], -Position::EgPieceSquareTable[pt][flip_square(s)]);
    }
  EXPECT_TRUE(someNoise);

  set_option_value("Randomness", "0");
  Position::init_piece_square_tables();
  for (Square s = SQ_A1; s <= SQ_H8; s++)
    for (PieceType pt = PAWN; pt <= KING; pt++) ASSERT_EQ(Position::MgPieceSquareTable[pt][s], MgPST[pt][s]);
}

TEST_F(PositionTest, ValuesCarryTheTempo) {
  Position pos = position_from_fen(StartFen);
  EXPECT_EQ(pos.mg_value(), 24);
  EXPECT_EQ(pos.eg_value(), 11);
  EXPECT_EQ(pos.non_pawn_material(WHITE), 2 * (817 + 836 + 1270) + 2521);
  EXPECT_EQ(pos.game_phase(), PHASE_MIDGAME);

  std::deque<StateInfo> states;
  play(pos, states, {"g1f3"});
  EXPECT_EQ(pos.mg_value(), MgPST[KNIGHT][SQ_F3] - MgPST[KNIGHT][SQ_G1] - 24);
  EXPECT_EQ(pos.eg_value(), EgPST[KNIGHT][SQ_F3] - EgPST[KNIGHT][SQ_G1] - 11);

  EXPECT_EQ(position_from_fen("4k3/8/8/8/8/8/8/4K3 w - - 0 1").game_phase(), PHASE_ENDGAME);
  // Two rooks and two knights in all: (4174 - 3998) * 128 / 11583.
  EXPECT_EQ(position_from_fen("1n2k2r/8/8/8/8/8/8/R3K1N1 w - - 0 1").game_phase(), Phase(1));
}

TEST_F(PositionTest, DoubleStepSetsEnPassantOnlyWhereAPawnCanTake) {
  Position pos = position_from_fen(StartFen);
  std::deque<StateInfo> states;
  play(pos, states, {"e2e4"});
  EXPECT_EQ(pos.ep_square(), SQ_NONE);
  EXPECT_EQ(pos.get_key(), pos.compute_key());

  Position beside = position_from_fen("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1");
  play(beside, states, {"e2e4"});
  EXPECT_EQ(beside.ep_square(), SQ_E3);
  EXPECT_EQ(beside.get_key(),
            position_from_fen("4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1").get_key() ^ Position::zobEp[SQ_E3]);
  play(beside, states, {"d4e3"});
  EXPECT_EQ(beside.to_fen(), "4k3/8/8/8/8/4p3/8/4K3 w - -");
  EXPECT_EQ(deep_check(beside), 0);
}

// The 50-move count goes on through castling and ends at captures and pawn
// moves; the repetition look-back ends at all three (and starts from the
// FEN's clock).
TEST_F(PositionTest, FiftyMoveCountThroughCastlingAndCaptures) {
  Position pos = position_from_fen("r3k2r/p7/8/8/8/8/8/R3K2R b KQkq - 10 30");
  std::deque<StateInfo> states;
  const struct {
    const char* move;
    int rule50, reversible;
  } steps[] = {
      {"e8g8", 11, 0},                                                   // castling
      {"h1h2", 12, 1},                                                   // the king-side right goes; no reset
      {"g8g7", 13, 2}, {"e1c1", 14, 0},                                  // castling
      {"a7a5", 0, 0},                                                    // pawn move
      {"c1b1", 1, 1},  {"a8a6", 2, 2},  {"d1d6", 3, 3}, {"a6d6", 0, 0},  // capture
  };
  EXPECT_EQ(pos.rule_50_counter(), 10);
  EXPECT_EQ(pos.reversible_plies(), 10);
  for (const auto& step : steps) {
    size_t before = states.size();
    play(pos, states, {step.move});
    ASSERT_EQ(states.size(), before + 1) << step.move << " is not legal in " << pos.to_fen();
    EXPECT_EQ(pos.rule_50_counter(), step.rule50) << step.move;
    EXPECT_EQ(pos.reversible_plies(), step.reversible) << step.move;
  }
  // Undo gives the counts back, castling included.
  Position start = position_from_fen("r3k2r/p7/8/8/8/8/8/R3K2R w KQkq - 10 30");
  StateInfo st;
  Move castle = legal_move(start, "e1g1");
  start.do_move(castle, st);
  EXPECT_EQ(start.rule_50_counter(), 11);
  start.undo_move(castle);
  EXPECT_EQ(start.rule_50_counter(), 10);
  EXPECT_EQ(start.reversible_plies(), 10);
}

// The half-move clock and the move number: missing ones read as 0 and 1,
// large ones are kept past the 50-move limit, anything but a non-negative
// number refuses the FEN and keeps the position.
TEST_F(PositionTest, FenMoveCounters) {
  const std::string board = "4k3/8/8/8/8/8/8/4K2R w K - ";
  const struct {
    std::string counters;
    bool accepted;
    int rule50;
  } cases[] = {
      {"0 1", true, 0},      {"99 120", true, 99}, {"", true, 0},        {"7", true, 7},
      {"12  40 ", true, 12}, {"0 0", true, 0},     {"150 1", true, 150}, {"99999999999 1", true, 1000000},
      {"-1 1", false, 0},    {"abc 1", false, 0},  {"3 x", false, 0},    {"+5 1", false, 0},
      {"5 -2", false, 0},    {"1e3 1", false, 0},
  };
  for (const auto& c : cases) {
    Position pos = position_from_fen("8/8/8/3k4/8/8/8/3K4 b - - 42 1");
    std::string out =
        output_of([&] { EXPECT_EQ(pos.from_fen(board + c.counters), c.accepted) << c.counters; });
    if (!c.accepted) {
      EXPECT_EQ(out.rfind("Error in FEN at character ", 0), 0u) << c.counters << ": " << out;
      EXPECT_EQ(pos.to_fen(), "8/8/8/3k4/8/8/8/3K4 b - -") << c.counters;
      EXPECT_EQ(pos.rule_50_counter(), 42) << c.counters;
      continue;
    }
    EXPECT_EQ(out, "") << c.counters;
    EXPECT_EQ(pos.to_fen(), "4k3/8/8/8/8/8/8/4K2R w K -") << c.counters;
    EXPECT_EQ(pos.rule_50_counter(), c.rule50) << c.counters;
    EXPECT_EQ(pos.reversible_plies(), c.rule50) << c.counters;
  }
  // A FEN whose castling field is empty (two blanks) still finds its clock.
  EXPECT_EQ(position_from_fen("4k2r/8/8/8/8/8/8/1R4K1 b  - 3 22").rule_50_counter(), 3);
  // The clock counts toward the 50-move rule at once.
  EXPECT_FALSE(position_from_fen("4k3/8/8/8/8/8/8/4K2R w K - 99 1").is_draw());
  EXPECT_TRUE(position_from_fen("4k3/8/8/8/8/8/8/4K2R w K - 100 1").is_draw());
}

TEST_F(PositionTest, PromotionUpdatesMaterial) {
  Position pos = position_from_fen("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  Key material = pos.get_material_key();
  Value npm = pos.non_pawn_material(WHITE);
  std::deque<StateInfo> states;
  play(pos, states, {"b7b8n"});
  EXPECT_EQ(pos.non_pawn_material(WHITE), npm + 817);
  EXPECT_EQ(pos.get_material_key(),
            material ^ Position::zobMaterial[WHITE][PAWN][1] ^ Position::zobMaterial[WHITE][KNIGHT][1]);
  EXPECT_EQ(pos.get_material_key(), position_from_fen("1N2k3/8/8/8/8/8/8/4K3 b - - 0 1").get_material_key());
  EXPECT_EQ(deep_check(pos), 0);
}

// ---------------------------------------------------------------------------
// Make/unmake over random playouts

// Chess960 starts among them, with king and rook squares that overlap.
const char* const PlayoutStarts[] = {
    StartFen,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
    "nrbbqknr/pppppppp/8/8/8/8/PPPPPPPP/NRBBQKNR w HBhb - 0 1",
    "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1",
    "rkrbbqnn/pppppppp/8/8/8/8/PPPPPPPP/RKRBBQNN w CAca - 0 1",
    "qrkbbrnn/pppppppp/8/8/8/8/PPPPPPPP/QRKBBRNN w FBfb - 0 1",
};

// Tries every move (legal and pseudo-legal) and the null move of pos and
// checks each against from-scratch state; returns the number of moves.
int check_every_move(Position& pos) {
  Snapshot before(pos);
  Bitboard dc = pos.discovered_check_candidates(pos.side_to_move());
  Color us = pos.side_to_move();

  MoveStack legal[MaxMovesPerPosition], pseudo[MaxMovesPerPosition];
  MoveStack* legalEnd = generate_moves(pos, legal);
  MoveStack* pseudoEnd = generate_moves(pos, pseudo, true);
  std::vector<Move> legalMoves;
  for (MoveStack* cur = legal; cur != legalEnd; cur++) legalMoves.push_back(cur->move);

  for (MoveStack* cur = pseudo; cur != pseudoEnd; cur++) {
    Move m = cur->move;
    bool isLegal = std::find(legalMoves.begin(), legalMoves.end(), m) != legalMoves.end();
    bool givesCheck = pos.move_is_check(m, dc);
    EXPECT_EQ(givesCheck, pos.move_is_check(m));
    EXPECT_EQ(pos.pl_move_is_legal(m), pos.is_check() || pos.pl_move_is_legal(m, pos.pinned_pieces(us)));

    StateInfo st;
    pos.do_move(m, st, dc);
    bool kingAttacked =
        (pos.attackers_to(pos.king_square(us)) & pos.pieces_of_color(pos.side_to_move())) != 0;
    EXPECT_EQ(isLegal, !kingAttacked) << pos.to_fen() << " after " << move_to_string(m);
    if (isLegal) {
      EXPECT_EQ(deep_check(pos), 0) << before.key << " " << move_to_string(m) << " gives " << pos.to_fen();
      EXPECT_EQ(pos.is_check(), givesCheck) << pos.to_fen() << " after " << move_to_string(m);
      PieceType captured = move_is_ep(m)       ? PAWN
                           : move_is_castle(m) ? NO_PIECE_TYPE
                                               : type_of_piece(before.board[move_to(m)]);
      EXPECT_EQ(pos.captured_piece(), captured);
      // The text form of the position gives the same keys, values and
      // castling rooks, in Chess960 as in standard chess.
      Position reread = position_from_fen(pos.to_fen());
      EXPECT_EQ(reread.get_key(), pos.get_key()) << pos.to_fen();
      EXPECT_EQ(reread.get_material_key(), pos.get_material_key());
      EXPECT_EQ(reread.mg_value(), pos.mg_value());
      for (Color c = WHITE; c <= BLACK; c++) {
        if (pos.can_castle_kingside(c)) {
          EXPECT_EQ(reread.initial_kr_square(c), pos.initial_kr_square(c)) << pos.to_fen();
        }
        if (pos.can_castle_queenside(c)) {
          EXPECT_EQ(reread.initial_qr_square(c), pos.initial_qr_square(c)) << pos.to_fen();
        }
      }
    }
    pos.undo_move(m);
    std::string d = Snapshot(pos).diff(before);
    EXPECT_EQ(d, "") << "undo of " << move_to_string(m) << " in " << pos.to_fen();
  }

  // Legal moves are exactly the pseudo-legal ones that pass the test.
  int passing = 0;
  if (!pos.is_check()) {
    Bitboard pinned = pos.pinned_pieces(us);
    for (MoveStack* cur = pseudo; cur != pseudoEnd; cur++) passing += pos.pl_move_is_legal(cur->move, pinned);
    EXPECT_EQ(passing, int(legalMoves.size()));

    StateInfo nullSt;
    pos.do_null_move(nullSt);
    EXPECT_EQ(deep_check(pos), 0);
    EXPECT_EQ(pos.ep_square(), SQ_NONE);
    pos.undo_null_move();
    EXPECT_EQ(Snapshot(pos).diff(before), "") << "null move in " << pos.to_fen();
  }
  EXPECT_EQ(pos.is_mate(), pos.is_check() && legalMoves.empty());
  return int(legalMoves.size());
}

TEST_F(PositionTest, MakeUnmakeRestoresEveryFieldOverRandomPlayouts) {
  std::mt19937 rng(20240611);
  int positions = 0;
  for (const char* fen : PlayoutStarts) {
    for (int game = 0; game < 6; game++) {
      Position pos = position_from_fen(fen);
      std::deque<StateInfo> states;
      std::vector<Move> played;
      for (int ply = 0; ply < 60; ply++) {
        positions++;
        if (check_every_move(pos) == 0 || HasFailure()) break;
        MoveStack moves[MaxMovesPerPosition];
        MoveStack* last = generate_moves(pos, moves);
        Move m = moves[rng() % (last - moves)].move;
        states.emplace_back();
        pos.do_move(m, states.back());
        played.push_back(m);
      }
      // Unwinding the whole game gives the start back.
      Key key = position_from_fen(fen).get_key();
      while (!played.empty()) {
        pos.undo_move(played.back());
        played.pop_back();
      }
      EXPECT_EQ(pos.get_key(), key);
      EXPECT_EQ(deep_check(pos), 0);
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(positions, 2000);
}

}  // namespace
