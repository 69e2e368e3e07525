// The search driver's time allocation; what a stopped search leaves in the
// table; the moves of a split point searched as the serial search does; a
// stop reaching a thread while it splits.
#include "search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <memory>

#include "engine_setup.h"
#include "evaluate.h"
#include "history.h"
#include "movegen.h"
#include "movepick.h"
#include "position.h"
#include "thread.h"
#include "tt.h"

namespace {

TEST(TimeAllocation, TableOfClocks) {
  struct Case {
    int time, inc, movesToGo;
    bool ponder;
    int maxSearch, absoluteMax;
  } cases[] = {
      {10000, 0, 1, false, 5000, 9500},
      {2000, 0, 1, false, 1000, 1500},
      {60000, 1000, 0, false, 3000, 15000},
      {60000, 1000, 0, true, 3750, 15000},
      {60000, 0, 0, false, 2000, 7500},
      {60000, 0, 40, false, 3000, 6000},
      {60000, 0, 2, false, 30000, 20000},
      // Nothing on the clock, or less than nothing.
      {0, 0, 0, false, 0, 0},
      {-5000, -100, 0, false, 0, 0},
      {1, 0, 1, false, 0, 0},
      // The increment larger than the clock: never more than the clock
      // keeps back.
      {500, 2000, 0, false, 400, 400},
      {150, 5000, 0, true, 75, 75},
      // movestogo 0 and below count as none.
      {60000, 0, -3, false, 2000, 7500},
      {INT_MAX, INT_MAX, 0, false, 1610612659, 1610612659},
      // Near the reserve the limit falls below the increment, so the clock
      // grows back instead of shrinking to a few increments.
      {400, 20, 0, false, 33, 35},
      {200, 20, 0, false, 10, 10},
      {250, 0, 0, false, 0, 0},
      {INT_MAX, 0, 1, false, INT_MAX / 2, INT_MAX - 500},
      {INT_MAX, 0, INT_MAX, false, INT_MAX / 20, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "time " << c.time << " inc " << c.inc << " movestogo " << c.movesToGo
                                      << " ponder " << c.ponder);
    TimeBudget b = allocate_time(c.time, c.inc, c.movesToGo, c.ponder);
    EXPECT_EQ(b.maxSearchTime, c.maxSearch);
    EXPECT_EQ(b.absoluteMaxSearchTime, c.absoluteMax);
  }
}

TEST(TimeAllocation, NeverBeyondTheClock) {
  const int times[] = {INT_MIN, -1, 0, 1, 2, 99, 100, 101, 199, 200, 999, 3000, 3001, 123457, INT_MAX};
  const int incs[] = {INT_MIN, 0, 1, 100, 101, 5000, INT_MAX};
  const int mtgs[] = {INT_MIN, -1, 0, 1, 2, 3, 19, 20, 21, 1000, INT_MAX};
  for (int t : times)
    for (int inc : incs)
      for (int mtg : mtgs)
        for (bool ponder : {false, true}) {
          TimeBudget b = allocate_time(t, inc, mtg, ponder);
          int left = t > 0 ? t : 0;
          EXPECT_GE(b.maxSearchTime, 0);
          EXPECT_GE(b.absoluteMaxSearchTime, 0);
          EXPECT_LE(b.maxSearchTime, left) << t << " " << inc << " " << mtg;
          EXPECT_LE(b.absoluteMaxSearchTime, left) << t << " " << inc << " " << mtg;
          if (left >= 200) {
            EXPECT_LE(b.absoluteMaxSearchTime, left - 100);
          }
          // Without moves to go and a clock at the reserve or below, a move
          // never costs more than half the increment it earns.
          if (mtg <= 0 && left <= 300 && inc > 0) {
            EXPECT_LE(b.absoluteMaxSearchTime, inc / 2);
          }
        }
}

// Searches with the engine's start-up done, a table of their own, and
// standard input replaced by an empty pipe for the test, so that the
// search's look at the input finds nothing.
class SearchNodeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensure_engine_initialized(); }
  void SetUp() override {
    TT.set_size(4);
    TT.clear();
    read_search_options();
    ASSERT_EQ(pipe(input), 0);
    savedInput = dup(0);
    ASSERT_GE(savedInput, 0);
    ASSERT_EQ(dup2(input[0], 0), 0);
  }
  void TearDown() override {
    dup2(savedInput, 0);
    close(savedInput);
    close(input[0]);
    close(input[1]);
    TT.clear();
  }
  // Whether any entry of the table holds a position.
  static bool table_is_empty() {
    for (uint32_t c = 0; c < TT.cluster_count(); c++)
      for (int i = 0; i < ClusterSize; i++)
        if (TT.first_entry(Key(c))[i].key() != 0) return false;
    return true;
  }
  int input[2] = {-1, -1};
  int savedInput = -1;
};

// A quiescence search whose children were stopped (by "stop", the clock, or
// a cutoff at a split point) has no result to store: its bound would be
// made of the zeros the stopped children return.
TEST_F(SearchNodeTest, AStoppedQuiescenceSearchLeavesTheTableUnchanged) {
  Position pos = position_from_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  EvalInfo ei;
  Value eval = evaluate(pos, ei, 0);
  // A null window just above the static evaluation: no stand-pat cutoff at
  // the node, and its captures are searched.
  Value beta = eval + 1;
  qsearch_stopped_after(pos, beta - 1, beta, 2);  // the first child stops it
  EXPECT_TRUE(table_is_empty());
  TTEntry tte;
  EXPECT_FALSE(TT.retrieve(pos.get_key(), tte));

  // Not stopped, the same search stores the node's bound.
  qsearch_stopped_after(pos, beta - 1, beta, 1 << 30);
  EXPECT_TRUE(TT.retrieve(pos.get_key(), tte));
}

// A split point carries its node's mate threat: its moves are then
// dangerous (extended, never reduced or pruned) as in the serial search.
// Here every quiet move would be pruned by futility without the threat.
TEST_F(SearchNodeTest, SplitPointMovesUnderAMateThreatAreNotPruned) {
  // Black to move; White threatens Ra8 mate.
  const Position pos = position_from_fen("6k1/5ppp/8/8/8/8/5PPP/R5K1 b - - 0 1");
  Position p(pos);
  ASSERT_TRUE(p.has_mate_threat(WHITE));
  MoveStack legal[MaxMovesPerPosition];
  const int moveCount = int(generate_moves(p, legal) - legal);

  for (bool mateThreat : {false, true}) {
    SCOPED_TRACE(mateThreat ? "mate threat" : "no mate threat");
    auto sp = std::make_unique<SplitPoint>();
    SearchStack* ss = sp->sstack[0];
    for (int ply = 0; ply < PLY_MAX_PLUS_2; ply++) {
      ss[ply] = SearchStack();
      ss[ply].init(std::min(ply, PLY_MAX_PLUS_2 - 2));
      ss[ply].initKillers();
    }
    History history;
    Move searched[MaxMovesPerPosition];
    const Depth depth = 2 * OnePly;
    MovePicker mp(p, MOVE_NONE, depth, history, &ss[1]);
    sp->pos.copy(p);
    sp->parentSstack = ss;
    // A non-PV node two plies from the horizon whose futility value is far
    // below beta.
    sp->frame.ply = 1;
    sp->frame.depth = depth;
    sp->frame.isCheck = false;
    sp->frame.mateThreat = mateThreat;
    sp->frame.useFutilityPruning = true;
    sp->frame.futilityValue = sp->frame.approximateEval = -VALUE_KNOWN_WIN;
    sp->frame.dcCandidates = mp.discovered_check_candidates();
    sp->alpha = -1;
    sp->beta = 0;
    sp->bestValue = -VALUE_INFINITE;
    sp->pvNode = false;
    sp->master = 0;
    for (int i = 0; i < THREAD_MAX; i++) sp->slaves[i] = 0;
    sp->mp = &mp;
    sp->movesSearched = searched;
    sp->moves = 0;
    sp->cpus = 1;
    sp->finished = false;
    Threads[0].splitPoint = sp.get();
    Threads[0].stop = false;
    uint64_t nodesBefore = Threads[0].nodes;

    sp_search(sp.get(), 0);

    Threads[0].splitPoint = nullptr;
    Threads[0].idle = false;
    EXPECT_EQ(sp->moves, moveCount);  // every move handed out and counted
    uint64_t nodes = Threads[0].nodes - nodesBefore;
    if (mateThreat) {
      EXPECT_GE(nodes, uint64_t(moveCount));
      EXPECT_GT(sp->bestValue, -VALUE_KNOWN_WIN);
    } else {
      EXPECT_EQ(nodes, 0u);
      EXPECT_EQ(sp->bestValue, -VALUE_KNOWN_WIN);
    }
  }
}

// A node split by thread 0 with one helper awake. A stop that reaches the
// master while the split is set up (after its move loop looked) ends the
// node at once, and a cutoff at a split point the node lies under still
// stops the master once the split is over; with two threads nothing else
// would bring either stop back.
TEST_F(SearchNodeTest, AStopDuringASplitIsNotLost) {
  const Position pos =
      position_from_fen("r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8");
  ActiveThreads = 2;
  init_eval(2);
  auto outer = std::make_unique<SplitPoint>();
  outer->finished = true;
  for (bool stopDuringSetUp : {true, false}) {
    SCOPED_TRACE(stopDuringSetUp ? "stop during the set-up" : "cutoff above the node");
    Position p(pos);
    static SearchStack ss[PLY_MAX_PLUS_2];
    for (int ply = 0; ply < PLY_MAX_PLUS_2; ply++) {
      ss[ply] = SearchStack();
      ss[ply].init(std::min(ply, PLY_MAX_PLUS_2 - 2));
      ss[ply].initKillers();
    }
    const Depth depth = 3 * OnePly;
    History history;
    MovePicker mp(p, MOVE_NONE, depth, history, &ss[1]);
    NodeFrame frame;
    frame.ply = 1;
    frame.depth = depth;
    frame.isCheck = frame.mateThreat = frame.useFutilityPruning = false;
    frame.futilityValue = frame.approximateEval = VALUE_NONE;
    frame.dcCandidates = mp.discovered_check_candidates();
    Move searched[MaxMovesPerPosition];
    searched[0] = ss[1].currentMove = mp.get_next_move();
    int moveCount = 1;
    Value alpha = Value(0), beta = Value(0), bestValue = -VALUE_INFINITE;

    wake_helpers(2);
    Threads[0].idle = false;
    Threads[0].stop = stopDuringSetUp;
    Threads[0].splitPoint = stopDuringSetUp ? nullptr : outer.get();
    const uint64_t helperNodes = Threads[1].nodes;
    bool didSplit = split(p, ss, frame, &alpha, &beta, &bestValue, &moveCount, searched, &mp, 0, false);
    EXPECT_TRUE(Threads[0].stop);
    if (stopDuringSetUp) {
      EXPECT_EQ(moveCount, 1);  // no move handed out
      EXPECT_EQ(Threads[1].nodes, helperNodes);
      EXPECT_FALSE(mp.is_exhausted());
    } else {
      EXPECT_TRUE(didSplit);
      EXPECT_GT(moveCount, 1);
    }
    end_of_search();
    Threads[0].stop = false;
    Threads[0].splitPoint = nullptr;
    Threads[0].idle = true;
  }
  ActiveThreads = 1;
  init_eval(1);
}

}  // namespace
