// Move picker: every phase's output compared with the generators over
// positions from random playouts, with table moves, mate killers and killers
// that are legal, illegal or captures; ordering by the picker's scores; the
// locked variant under several threads.
#include "movepick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine_setup.h"
#include "history.h"
#include "lock.h"
#include "movegen.h"
#include "position.h"
#include "search.h"

namespace {

const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Nine queens and their helpers with 66 legal captures that lose material.
const char* ManyLosingCapturesFen =
    "1kqb1Q2/1p1Q1p2/1Q1n1Q1r/br1Q1n1Q/NQ1p1Q1p/2pQp3/1p2Rp1R/1KBNB3 w - - 0 1";

std::vector<Move> legal_moves(const Position& pos) {
  MoveStack ml[MaxMovesPerPosition];
  MoveStack* last = generate_moves(pos, ml);
  std::vector<Move> v;
  for (MoveStack* cur = ml; cur != last; cur++) v.push_back(cur->move);
  return v;
}

// Legal moves of one generator, in generation order.
template <typename Gen>
std::vector<Move> legal_of(const Position& pos, Gen gen) {
  MoveStack ml[MaxMovesPerPosition];
  MoveStack* last = gen(ml);
  Bitboard pinned = pos.pinned_pieces(pos.side_to_move());
  std::vector<Move> v;
  for (MoveStack* cur = ml; cur != last; cur++)
    if (pos.pl_move_is_legal(cur->move, pinned)) v.push_back(cur->move);
  return v;
}

std::vector<Move> drain(MovePicker& mp) {
  std::vector<Move> v;
  for (Move m; (m = mp.get_next_move()) != MOVE_NONE;) v.push_back(m);
  return v;
}

bool contains(const std::vector<Move>& v, Move m) { return std::find(v.begin(), v.end(), m) != v.end(); }

std::vector<Move> without(const std::vector<Move>& v, const std::vector<Move>& drop) {
  std::vector<Move> r;
  for (Move m : v)
    if (!contains(drop, m)) r.push_back(m);
  return r;
}

std::vector<Move> sorted(std::vector<Move> v) {
  std::sort(v.begin(), v.end());
  return v;
}

int capture_score(const Position& pos, Move m) {
  if (move_is_promotion(m)) return QueenValueMidgame;
  return int(pos.midgame_value_of_piece_on(move_to(m))) - int(pos.type_of_piece_on(move_from(m)));
}

int quiet_score(const Position& pos, const History& h, Move m) {
  Piece pc = pos.piece_on(move_from(m));
  int hs = h.move_ordering_score(pc, move_to(m));
  int pst =
      int(Position::MgPieceSquareTable[pc][move_to(m)]) - int(Position::MgPieceSquareTable[pc][move_from(m)]);
  return (hs > 0 ? hs + 1000 : hs) + (pos.side_to_move() == WHITE ? pst : -pst);
}

int evasion_score(const Position& pos, const History& h, Move m, Move ttm) {
  if (m == ttm) return 2 * HistoryMax;
  if (pos.square_is_empty(move_to(m))) return h.move_ordering_score(pos.piece_on(move_from(m)), move_to(m));
  int s = pos.see(m);
  return s >= 0 ? s + HistoryMax : s;
}

// The next n moves of out from index i are a permutation of expected whose
// scores never rise.
template <typename Score>
void expect_segment(const std::vector<Move>& out, size_t& i, const std::vector<Move>& expected, Score score,
                    const char* what, const std::string& fen) {
  ASSERT_LE(i + expected.size(), out.size()) << what << " in " << fen;
  std::vector<Move> seg(out.begin() + i, out.begin() + i + expected.size());
  EXPECT_EQ(sorted(seg), sorted(expected)) << what << " in " << fen;
  for (size_t k = 1; k < seg.size(); k++)
    EXPECT_GE(score(seg[k - 1]), score(seg[k])) << what << " out of order in " << fen;
  i += expected.size();
}

class MovePickerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ensure_engine_initialized();
    fens = new std::vector<std::string>(playout_fens(StartFen, 20240611, 40, 160));
  }
  static void TearDownTestSuite() {
    delete fens;
    fens = nullptr;
  }
  static std::vector<std::string>* fens;
};
std::vector<std::string>* MovePickerTest::fens = nullptr;

// Draws the table move and killers a search could hand over: none, a legal
// move of this position, a move of another position (usually illegal here),
// or an arbitrary bit pattern.
struct MoveSource {
  std::mt19937 rng{12345};
  std::vector<Move> elsewhere{make_move(SQ_E2, SQ_E4)};

  Move draw(const std::vector<Move>& legal, bool quietOnly) {
    switch (rng() % 4) {
      case 0:
        return MOVE_NONE;
      case 1:
        return legal.empty() ? MOVE_NONE : legal[rng() % legal.size()];
      case 2:
        return elsewhere[rng() % elsewhere.size()];
      default: {
        int bits = int(rng() & 0xFFF);
        if (!quietOnly) bits |= int(rng() & 0x1F000);
        Move m = Move(bits);
        return m == MOVE_NULL ? MOVE_NONE : m;
      }
    }
  }
  void remember(const std::vector<Move>& legal) {
    if (!legal.empty()) elsewhere.push_back(legal[rng() % legal.size()]);
  }
};

TEST_F(MovePickerTest, MainSearchHandsOutEveryLegalMoveOnceInPhaseOrder) {
  ASSERT_GT(fens->size(), 3000u);
  MoveSource src;
  auto h = std::make_unique<History>();
  std::mt19937 rng(777);
  int inCheck = 0, withBadCaptures = 0, withPromotions = 0;

  for (const std::string& fen : *fens) {
    Position pos = position_from_fen(fen);
    std::vector<Move> legal = legal_moves(pos);

    // A history with a few credited moves, so quiet ordering mixes history and placement.
    h->clear();
    for (Move m : legal)
      if (rng() % 3 == 0) h->success(pos.piece_on(move_from(m)), move_to(m), Depth(int(rng() % 12)));

    SearchStack ss;
    ss.initKillers();
    Move ttm = src.draw(legal, false);
    ss.mateKiller = src.draw(legal, false);
    ss.killers[0] = src.draw(legal, true);
    ss.killers[1] = src.draw(legal, true);
    Depth d = Depth(1 + int(rng() % 20));

    MovePicker mp(pos, ttm, d, *h, &ss);
    std::vector<Move> out = drain(mp);
    EXPECT_EQ(mp.get_next_move(), MOVE_NONE);

    // Exactly the legal moves, each once.
    ASSERT_EQ(sorted(out), sorted(legal)) << fen;

    if (pos.is_check()) {
      inCheck++;
      size_t i = 0;
      expect_segment(
          out, i, legal, [&](Move m) { return evasion_score(pos, *h, m, ttm); }, "evasions", fen);
      if (contains(legal, ttm)) {
        EXPECT_EQ(out[0], ttm) << fen;
      }
      continue;
    }

    // Table move, then mate killer, when legal and distinct.
    std::vector<Move> tt;
    Move mk = ss.mateKiller == ttm ? MOVE_NONE : ss.mateKiller;
    if (contains(legal, ttm)) tt.push_back(ttm);
    if (contains(legal, mk)) tt.push_back(mk);

    std::vector<Move> good, bad;
    for (Move m : without(legal_of(pos, [&](MoveStack* ml) { return generate_captures(pos, ml); }), tt))
      (pos.see_sign(m) >= 0 ? good : bad).push_back(m);

    std::vector<Move> killers;
    for (Move k : {ss.killers[0], ss.killers[1]})
      if (contains(legal, k) && !contains(tt, k) && !pos.move_is_capture(k) &&
          move_promotion_piece(k) != QUEEN && !contains(killers, k))
        killers.push_back(k);

    std::vector<Move> quiet = without(
        without(legal_of(pos, [&](MoveStack* ml) { return generate_noncaptures(pos, ml); }), tt), killers);

    size_t i = 0;
    expect_segment(
        out, i, tt, [](Move) { return 0; }, "table moves", fen);
    ASSERT_TRUE(std::equal(tt.begin(), tt.end(), out.begin())) << fen;
    expect_segment(
        out, i, good, [&](Move m) { return capture_score(pos, m); }, "good captures", fen);
    ASSERT_TRUE(std::equal(killers.begin(), killers.end(), out.begin() + i)) << fen;
    i += killers.size();
    expect_segment(
        out, i, quiet, [&](Move m) { return quiet_score(pos, *h, m); }, "quiet moves", fen);
    expect_segment(
        out, i, bad, [&](Move m) { return pos.see_sign(m); }, "losing captures", fen);
    EXPECT_EQ(i, out.size());

    withBadCaptures += !bad.empty();
    for (Move m : good) withPromotions += move_is_promotion(m);
    src.remember(legal);
  }
  // The sample must reach the interesting cases.
  EXPECT_GT(inCheck, 100);
  EXPECT_GT(withBadCaptures, 300);
  EXPECT_GT(withPromotions, 20);
}

TEST_F(MovePickerTest, QuiescenceHandsOutTableMoveCapturesThenQuietChecks) {
  MoveSource src;
  auto h = std::make_unique<History>();
  int checksSeen = 0;

  for (const std::string& fen : *fens) {
    Position pos = position_from_fen(fen);
    std::vector<Move> legal = legal_moves(pos);
    Move ttm = src.draw(legal, false);
    // The search gives no stack here, but a picker given one must still
    // hand the mate killer out once.
    SearchStack ss;
    ss.initKillers();
    ss.mateKiller = src.draw(legal, false);
    bool withStack = src.rng() % 2;
    src.remember(legal);
    if (pos.is_check()) continue;  // evasions, covered above

    std::vector<Move> tt;
    if (contains(legal, ttm)) tt.push_back(ttm);
    if (withStack && ss.mateKiller != ttm && contains(legal, ss.mateKiller)) tt.push_back(ss.mateKiller);
    std::vector<Move> captures =
        without(legal_of(pos, [&](MoveStack* ml) { return generate_captures(pos, ml); }), tt);
    Bitboard dc = pos.discovered_check_candidates(pos.side_to_move());
    std::vector<Move> checks =
        without(legal_of(pos, [&](MoveStack* ml) { return generate_non_capture_checks(pos, ml, dc); }), tt);
    checksSeen += !checks.empty();

    for (int d : {0, -1, -7}) {
      MovePicker mp(pos, ttm, Depth(d), *h, withStack ? &ss : nullptr);
      std::vector<Move> out = drain(mp);
      size_t i = 0;
      ASSERT_TRUE(std::equal(tt.begin(), tt.end(), out.begin())) << fen;
      i += tt.size();
      expect_segment(
          out, i, captures, [&](Move m) { return capture_score(pos, m); }, "captures", fen);
      if (d == 0) {
        // Quiet checks come in generation order.
        ASSERT_LE(i + checks.size(), out.size()) << fen;
        EXPECT_TRUE(std::equal(checks.begin(), checks.end(), out.begin() + i)) << fen;
        i += checks.size();
      }
      EXPECT_EQ(i, out.size()) << "depth " << d << " in " << fen;
      EXPECT_EQ(mp.get_next_move(), MOVE_NONE);
    }
  }
  EXPECT_GT(checksSeen, 300);
}

// Cases from hand-made positions: promotion scores, a killer that has
// become a capture, the mate killer equal to the table move, and a table
// move that a hash collision made illegal.
TEST_F(MovePickerTest, HandPickedCases) {
  auto h = std::make_unique<History>();

  {
    // Both promotions score as a queen won and come before PxQ (2520).
    Position pos = position_from_fen("2n4k/1P6/8/2q5/3P4/8/8/7K w - - 0 1");
    MovePicker mp(pos, MOVE_NONE, OnePly, *h);
    std::vector<Move> out = drain(mp);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(sorted({out[0], out[1]}),
              sorted({make_promotion_move(SQ_B7, SQ_C8, QUEEN), make_promotion_move(SQ_B7, SQ_B8, QUEEN)}));
    EXPECT_EQ(out[2], make_move(SQ_D4, SQ_C5));
  }
  {
    // Killer Nf3xe5 is now a capture: it comes with the captures, once;
    // the quiet killer Nb1c3 comes right after them.
    Position pos = position_from_fen("rnbqkbnr/pppp1ppp/8/4p3/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 0 1");
    SearchStack ss;
    ss.initKillers();
    ss.killers[0] = make_move(SQ_F3, SQ_E5);
    ss.killers[1] = make_move(SQ_B1, SQ_C3);
    MovePicker mp(pos, MOVE_NONE, OnePly, *h, &ss);
    std::vector<Move> out = drain(mp);
    EXPECT_EQ(out[0], make_move(SQ_F3, SQ_E5));
    EXPECT_EQ(out[1], make_move(SQ_B1, SQ_C3));
    EXPECT_EQ(std::count(out.begin(), out.end(), make_move(SQ_F3, SQ_E5)), 1);
    EXPECT_EQ(out.size(), legal_moves(pos).size());
  }
  {
    // A queen promotion as killer comes with the captures, once; an
    // under-promotion killer comes in the killer phase.
    Position pos = position_from_fen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    SearchStack ss;
    ss.initKillers();
    ss.killers[0] = make_promotion_move(SQ_A7, SQ_A8, QUEEN);
    ss.killers[1] = make_promotion_move(SQ_A7, SQ_A8, KNIGHT);
    MovePicker mp(pos, MOVE_NONE, 4 * OnePly, *h, &ss);
    std::vector<Move> out = drain(mp);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0], make_promotion_move(SQ_A7, SQ_A8, QUEEN));
    EXPECT_EQ(out[1], make_promotion_move(SQ_A7, SQ_A8, KNIGHT));
    EXPECT_EQ(std::count(out.begin(), out.end(), out[0]), 1);
    EXPECT_EQ(std::count(out.begin(), out.end(), out[1]), 1);
    EXPECT_EQ(out.size(), legal_moves(pos).size());
  }
  {
    // Mate killer equal to the table move: handed out once, first.
    Position pos = position_from_fen(StartFen);
    SearchStack ss;
    ss.initKillers();
    ss.mateKiller = make_move(SQ_G1, SQ_F3);
    MovePicker mp(pos, make_move(SQ_G1, SQ_F3), OnePly, *h, &ss);
    std::vector<Move> out = drain(mp);
    EXPECT_EQ(out[0], make_move(SQ_G1, SQ_F3));
    EXPECT_EQ(std::count(out.begin(), out.end(), make_move(SQ_G1, SQ_F3)), 1);
    EXPECT_EQ(out.size(), 20u);
  }
  {
    // Illegal table moves: a blocked slide, a pinned piece, castling through
    // check, an en-passant capture without a double step. Never returned.
    Position pos = position_from_fen("4r1k1/8/8/2pP4/b7/8/4B3/R3K2R w KQ - 0 1");
    std::vector<Move> legal = legal_moves(pos);
    for (Move ttm : {make_move(SQ_A1, SQ_A8), make_move(SQ_E2, SQ_D3), make_castle_move(SQ_E1, SQ_A1),
                     make_ep_move(SQ_D5, SQ_C6), make_move(SQ_E1, SQ_E3),
                     make_promotion_move(SQ_E2, SQ_F3, QUEEN), make_move(SQ_A4, SQ_B3)}) {
      ASSERT_FALSE(contains(legal, ttm)) << move_to_string(ttm);
      for (int d : {2, 0, -2}) {
        MovePicker mp(pos, ttm, Depth(d), *h);
        std::vector<Move> out = drain(mp);
        EXPECT_FALSE(contains(out, ttm)) << move_to_string(ttm) << " depth " << d;
      }
    }
  }
}

// A side with more than 63 losing captures: the picker still hands out
// every legal move exactly once.
TEST_F(MovePickerTest, MoreLosingCapturesThanTheDeferredListHolds) {
  auto h = std::make_unique<History>();
  Position pos = position_from_fen(ManyLosingCapturesFen);
  std::vector<Move> legal = legal_moves(pos);
  int losing = 0;
  for (Move m : legal_of(pos, [&](MoveStack* ml) { return generate_captures(pos, ml); }))
    losing += pos.see_sign(m) < 0;
  ASSERT_GE(losing, MaxBadCaptures);

  MovePicker mp(pos, MOVE_NONE, OnePly, *h);
  std::vector<Move> out = drain(mp);
  EXPECT_EQ(sorted(out), sorted(legal));
}

TEST_F(MovePickerTest, LockedVariantHandsEachMoveToOneThread) {
  const int Threads = 4;
  auto h = std::make_unique<History>();
  int positions = 0;
  for (size_t k = 0; k < fens->size(); k += 7) {
    Position pos = position_from_fen((*fens)[k]);
    std::vector<Move> legal = legal_moves(pos);
    MovePicker mp(pos, MOVE_NONE, Depth(6), *h);
    SpinLock lock;
    std::atomic<int> ready{0};
    std::vector<std::vector<Move>> got(Threads);
    std::vector<int> lateMoves(Threads, 0);
    std::vector<std::thread> pool;
    for (int t = 0; t < Threads; t++)
      pool.emplace_back([&, t] {
        ready++;
        while (ready < Threads) std::this_thread::yield();
        for (Move m; (m = mp.get_next_move(lock)) != MOVE_NONE;) got[t].push_back(m);
        for (int i = 0; i < 3; i++) lateMoves[t] += mp.get_next_move(lock) != MOVE_NONE;
      });
    for (std::thread& th : pool) th.join();

    std::vector<Move> all;
    for (int t = 0; t < Threads; t++) {
      all.insert(all.end(), got[t].begin(), got[t].end());
      EXPECT_EQ(lateMoves[t], 0);
    }
    ASSERT_EQ(sorted(all), sorted(legal)) << (*fens)[k];
    positions++;
  }
  EXPECT_GT(positions, 400);
}

}  // namespace
