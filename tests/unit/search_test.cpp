// The search driver's time allocation; what a stopped search leaves in the
// table; the moves of a split point searched as the serial search does; a
// stop reaching a thread while it splits.
#include "search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <sstream>

#include "engine_setup.h"
#include "evaluate.h"
#include "history.h"
#include "movegen.h"
#include "movepick.h"
#include "position.h"
#include "thread.h"
#include "tt.h"
#include "uci.h"
#include "ucioption.h"

namespace {

TEST(TimeAllocation, TableOfClocks) {
  struct Case {
    int time, inc, movesToGo;
    bool ponder;
    int maxSearch, absoluteMax;
  } cases[] = {
      // One move to go: a sixth of the clock, at most three times that.
      {10000, 0, 1, false, 1666, 4998},
      {2000, 0, 1, false, 333, 999},
      // Sudden death: a fortieth of the clock plus the increment, at most
      // 9% of the clock.
      {60000, 1000, 0, false, 2500, 5400},
      {60000, 1000, 0, true, 3125, 5400},
      {60000, 0, 0, false, 1500, 5400},
      // Moves to go: the clock over the moves and five more, at most three
      // times that and half the clock.
      {60000, 0, 40, false, 1333, 3999},
      {60000, 0, 2, false, 8571, 25713},
      // Nothing on the clock, or less than nothing.
      {0, 0, 0, false, 0, 0},
      {-5000, -100, 0, false, 0, 0},
      {1, 0, 1, false, 0, 0},
      // The increment larger than the clock: never more than half the clock.
      {500, 2000, 0, false, 250, 250},
      {150, 5000, 0, true, 75, 75},
      // movestogo 0 and below count as none.
      {60000, 0, -3, false, 1500, 5400},
      {INT_MAX, INT_MAX, 0, false, INT_MAX / 2, INT_MAX / 2},
      // Near the reserve the limit falls below the increment, so the clock
      // grows back instead of shrinking to a few increments.
      {400, 20, 0, false, 30, 35},
      {200, 20, 0, false, 10, 10},
      {250, 0, 0, false, 0, 0},
      {INT_MAX, 0, 1, false, INT_MAX / 6, INT_MAX / 2},
      {INT_MAX, 0, INT_MAX, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "time " << c.time << " inc " << c.inc << " movestogo " << c.movesToGo
                                      << " ponder " << c.ponder);
    TimeBudget b = allocate_time(c.time, c.inc, c.movesToGo, c.ponder);
    EXPECT_EQ(b.maxSearchTime, c.maxSearch);
    EXPECT_EQ(b.absoluteMaxSearchTime, c.absoluteMax);
  }
}

// The budgets of the "go" lines a GUI sends, as the command loop reads them:
// the side to move's clock, increment and moves to go, and "Ponder".
TEST(TimeAllocation, GoCommands) {
  struct Case {
    const char* go;
    const char* fen;
    bool ponderOption;
    int maxSearch, absoluteMax;
  } cases[] = {
      {"go wtime 300000 btime 300000", nullptr, false, 7500, 27000},
      {"go wtime 10000 btime 10000 winc 100 binc 100", nullptr, false, 350, 900},
      {"go wtime 900 btime 10000 winc 100 binc 100", nullptr, false, 100, 100},
      {"go wtime 60000 btime 50000 winc 600 binc 600", "8/8/8/8/8/8/8/K1k5 b - - 0 1", false, 1850, 4500},
      {"go wtime 60000 btime 60000 movestogo 40", nullptr, false, 1333, 3999},
      {"go wtime 60000 btime 60000 movestogo 40 winc 500 binc 500", nullptr, false, 1833, 5499},
      {"go wtime 4000 btime 4000 movestogo 2", nullptr, false, 571, 1713},
      {"go wtime 4000 btime 4000 movestogo 1", nullptr, false, 666, 1998},
      {"go ponder wtime 10000 btime 10000 winc 100 binc 100", nullptr, true, 437, 900},
      {"go ponder wtime 60000 btime 60000 movestogo 40", nullptr, true, 1666, 3999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.go);
    Position pos =
        position_from_fen(c.fen ? c.fen : "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    std::istringstream words(std::string(c.go).substr(3));
    GoLimits g = parse_go(words, pos);
    TimeBudget b = allocate_time(g.time[g.sideToMove], g.inc[g.sideToMove], g.movesToGo, c.ponderOption);
    EXPECT_EQ(b.maxSearchTime, c.maxSearch);
    EXPECT_EQ(b.absoluteMaxSearchTime, c.absoluteMax);
  }
}

// The outcome over a game. A side that spends its whole normal budget on
// every move, or its absolute limit (a search that keeps failing low), keeps
// a clock at 10 s + 0.1 s above 0.9 s; at 40 moves in 60 s it arrives at
// each control with a reserve and has not starved the last moves; and no
// move takes more than a tenth of the clock it had.
TEST(TimeAllocation, ClockOverAGame) {
  for (bool useAbsolute : {false, true}) {
    SCOPED_TRACE(useAbsolute ? "absolute limit every move" : "normal budget every move");
    int clock = 10000, lowest = clock;
    for (int move = 0; move < 300; move++) {
      TimeBudget b = allocate_time(clock, 100, 0, false);
      int spent = useAbsolute ? b.absoluteMaxSearchTime : b.maxSearchTime;
      clock += 100 - spent;
      lowest = std::min(lowest, clock - 100);
    }
    EXPECT_GE(lowest, 900);

    clock = 60000;
    for (int move = 0; move < 300; move++) {
      TimeBudget b = allocate_time(clock, 600, 0, false);
      EXPECT_LE(b.absoluteMaxSearchTime, clock / 10) << "move " << move;
      clock += 600 - (useAbsolute ? b.absoluteMaxSearchTime : b.maxSearchTime);
    }
  }

  // Searches overrun the normal budget on average (extra time for unstable
  // positions): a side spending half as much again still reaches each
  // control with its reserve (its last moves then get a little less than
  // half the time of its first).
  for (int overrunPercent : {100, 150}) {
    SCOPED_TRACE(::testing::Message() << "spending " << overrunPercent << "% of the normal budget");
    int clock = 60000;
    for (int control = 0; control < 3; control++) {
      int first10 = 0, last10 = 0;
      for (int move = 0; move < 40; move++) {
        TimeBudget b = allocate_time(clock, 0, 40 - move, false);
        int spent = std::min(b.absoluteMaxSearchTime, b.maxSearchTime * overrunPercent / 100);
        clock -= spent;
        if (move < 10) first10 += spent;
        if (move >= 30) last10 += spent;
      }
      EXPECT_GE(clock, 1500) << "control " << control;
      if (overrunPercent == 100) {
        EXPECT_GE(last10, first10 / 2) << "control " << control;
      }
      clock += 60000;
    }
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
    static SearchStack stack[PLY_MAX_PLUS_2];
    SearchStack* ss = sp->sstack[0] = stack;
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

namespace {

// Every root move, the first one too, is searched at its iteration's depth
// (plus a root extension at most), whatever the earlier iterations did: a
// best-move change or a score drop buys time, not depth. The positions are
// ones whose best move changes in the course of the search. The depth is
// the one each child of the root is searched to, by whichever thread
// searches it: with eight threads the later root moves are shared out.
TEST_F(SearchNodeTest, NoRootMoveIsSearchedDeeperThanItsIteration) {
  const char* fens[] = {
      "1r1r2k1/pp1b1pb1/q2p1n2/2p1p1N1/P2nP3/1PNP1P2/1QPB2B1/R3R1K1 w - - 3 23",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbqkb1r/pp1p1ppp/4pn2/2p5/2PP4/2N5/PP2PPPP/R1B1KBNR w KQkq - 0 4",
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 1 8",
  };
  for (const char* threads : {"1", "8"})
    for (const char* fen : fens) {
      SCOPED_TRACE(std::string(fen) + ", threads " + threads);
      set_option_value("Threads", threads);
      Position pos = position_from_fen(fen);
      int time[2] = {0, 0}, inc[2] = {0, 0};
      Move searchMoves[1] = {MOVE_NONE};
      testing::internal::CaptureStdout();
      think(pos, false, false, pos.side_to_move(), time, inc, 0, 9, 0, 0, searchMoves);
      std::string out = testing::internal::GetCapturedStdout();
      EXPECT_NE(out.find("info depth 9 "), std::string::npos);
      EXPECT_LE(int(root_depth_excess()), int(OnePly));
      EXPECT_GE(int(root_depth_excess()), 0);
    }
  set_option_value("Threads", "1");
  ActiveThreads = 1;
  init_eval(1);
}

// With many threads a split point takes more of them, unless the user chose
// another number than the default: a value set is always the one used.
TEST_F(SearchNodeTest, ThreadsPerSplitPointFollowTheThreadCountUnlessSet) {
  const std::string name = "Maximum Number of Threads per Split Point";
  const std::string byDefault = get_option_text(name);
  struct Case {
    const char* threads;
    std::string perSplitPoint;
    int used;
  } cases[] = {{"4", byDefault, 5}, {"8", byDefault, 8}, {"8", "6", 6}, {"14", "4", 4}, {"2", "7", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("threads ") + c.threads + ", option " + c.perSplitPoint);
    set_option_value("Threads", c.threads);
    set_option_value(name, c.perSplitPoint);
    Position pos = position_from_fen(StartPosition);
    int time[2] = {0, 0}, inc[2] = {0, 0};
    Move searchMoves[1] = {MOVE_NONE};
    testing::internal::CaptureStdout();
    think(pos, false, false, pos.side_to_move(), time, inc, 0, 2, 0, 0, searchMoves);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(MaxThreadsPerSplitPoint, c.used);
  }
  set_option_value(name, byDefault);
  set_option_value("Threads", "1");
  ActiveThreads = 1;
  init_eval(1);
}

// Per-thread table memory that runs out after a number of tables.
int TablesLeft = 0;
void* rationed_allocate(size_t bytes) {
  if (TablesLeft <= 0) return nullptr;
  TablesLeft--;
  return allocate_table_memory(bytes);
}

// "Threads" that the memory cannot hold: the search runs with the threads
// whose tables could be had, says so once in an "info string" line, answers
// with a move, and the next search (and a later count) works as well. The
// tables come two to a thread (pawns, material); thread 0 has its own.
TEST_F(SearchNodeTest, ThreadsTheMemoryCannotHoldLeaveTheThreadsThatCan) {
  struct Case {
    const char* threads;
    int tables;  // what the memory gives beyond the tables that exist
    int used;
    bool reported;
  } cases[] = {
      {"8", 6, 4, true},   // threads 1-3 get theirs, thread 4 none
      {"8", 6, 4, false},  // the same request again: not tried, not repeated
      {"3", 0, 3, false},  // fewer threads than the memory gave: no failure
      {"6", 1, 3, true},   // the tables of thread 3 went with the last count
      {"2", 0, 2, false},
  };
  Position pos = position_from_fen("r1r3k1/1p2bppp/3p2b1/pPq1p3/2n1B3/2P2PBN/P5PP/1KQR3R w - - 1 20");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("threads ") + c.threads);
    set_option_value("Threads", c.threads);
    TablesLeft = c.tables;
    use_thread_table_memory(TableMemory{rationed_allocate, free_table_memory});
    int time[2] = {0, 0}, inc[2] = {0, 0};
    Move searchMoves[1] = {MOVE_NONE};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    think(pos, false, false, pos.side_to_move(), time, inc, 0, 6, 0, 0, searchMoves);
    std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    use_thread_table_memory(SystemTableMemory);
    EXPECT_EQ(ActiveThreads, c.used);
    std::string info = "info string " + std::to_string(c.used) + " of " + c.threads +
                       " search threads in use: no memory for more.\n";
    EXPECT_EQ(out.find(info) != std::string::npos, c.reported) << out;
    EXPECT_NE(out.find("\nbestmove "), std::string::npos) << out;
    for (int i = 0; i < THREAD_MAX; i++) {
      EXPECT_EQ(pawn_table(i) != nullptr, i < c.used) << "thread " << i;
      EXPECT_EQ(material_table(i) != nullptr, i < c.used) << "thread " << i;
    }
  }
  set_option_value("Threads", "1");
  ActiveThreads = 1;
  init_eval(1);
}

}  // namespace
