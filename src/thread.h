// Thread records and split points of the parallel search, and the thread
// pool that runs them (thread.cpp).
//
// What is stored: one Thread record per search thread (THREAD_MAX = 64), each
// on cache lines of its own, and per thread a stack of up to
// MaxActiveSplitPoints split points it is master of (a few KB each). A split
// point holds a copy of its node's position, a pointer to each working
// thread's copy of the search stack, the node's frame (what its serial move
// loop reads from the node: depth, check, mate threat, futility values), the
// shared window and best value, and pointers to the node's move picker and
// list of searched moves on the master's stack. The search stacks come from
// a pool per thread, StackLevels of them (about 44 KB each): a thread works
// at one split point more each time it splits or helps below a split of its
// own, so no more are ever in use at once. A thread's pool, like the thread
// itself, is made when a search first asks for that many threads, so memory
// grows with the threads in use only.
//
// The root is a split point too: once its first move is searched, the
// other root moves go to whoever is idle (SplitPoint::root), each searched
// whole by the thread that takes it. Its moves are searched by the same per-move
// steps as the serial loop's (search.cpp), so a move gets the same
// extensions, reductions and pruning wherever it is searched; results of a
// stopped thread are never stored in the table.
//
// Threads: thread 0 runs the command loop and the search driver; threads
// 1..63 are helpers, created by the first search that needs them and joined
// at exit. Helpers sleep on
// the wait condition between searches, beyond the "Threads" count and while
// a finished ponder or infinite search waits. During a search an idle
// thread (a helper, or a master waiting at its own split point) spins a few
// microseconds with a processor pause (not when the search has more threads
// than processors), yields the processor for up to a millisecond, then
// sleeps on its own wait condition; the master that books
// it wakes it, and the last thread to leave a split point wakes its master.
// Thread 0 wakes on its own every few milliseconds to serve the input and
// the clock. Booking prefers waiting masters (they may help only the
// threads that work for them), then the other idle threads in turn,
// starting after the last thread booked.
//
// Sharing: a thread's node and beta-cutoff counters are written by that
// thread only (a relaxed load and store, no locked add), on a cache line of
// their own, and summed by thread 0. As it leaves a split point or a root
// move the thread adds what it counted there to that root move's tally
// (search.cpp), which the root move's searcher reads once its subtree is
// done. The flags (stop, idle, workIsWaiting,
// running, sleeping, printCurrentLine, failHighPly1) and the split points'
// shared values are relaxed atomics (sequentially consistent where a sleep
// or a stop must not be missed): a flag may be seen a node late, and every
// step tolerates that. Work is handed over with release and acquire: a master fills a split point under
// MPLock and the split point's lock and publishes each booked thread's
// workIsWaiting with a release store, which the thread acquires before it
// reads the split point. A thread's last touch of a split point is, under
// its lock, marking itself idle and a decrement of cpus, which the
// master acquires before it reads the results; so no thread is booked again
// before it has left its previous split point. The picker, the move count
// and the shared bounds are changed only under the split point's lock. The
// transposition table and the history table are shared without a lock
// (relaxed atomics, see tt.h and history.h); each thread's material and
// pawn tables are its own; options, RootPosition, the piece-square tables
// and the Chess960 flag are read only before the helpers are woken.
#ifndef TARNWICK_THREAD_H
#define TARNWICK_THREAD_H

#include <atomic>
#include <cstdint>

#include "depth.h"
#include "evaluate.h"  // THREAD_MAX, shared with the per-thread evaluation tables
#include "lock.h"
#include "movepick.h"
#include "position.h"
#include "search.h"
#include "value.h"

const int MaxActiveSplitPoints = 8;
// Split points a thread can work at at once: as master of each of its own,
// and as a helper below each of them and once above them all.
const int StackLevels = 2 * MaxActiveSplitPoints + 1;

struct alignas(64) SplitPoint {
  SplitPoint* parent = nullptr;
  Position pos;
  // Each working thread's copy of the search stack, from its own pool.
  SearchStack* sstack[THREAD_MAX];
  SearchStack* parentSstack;
  // What the node's serial move loop reads from the node (ply, depth, check,
  // mate threat, futility values, discovered-check candidates).
  NodeFrame frame;
  std::atomic<int> alpha, beta, bestValue;  // Values, shared under lock
  bool pvNode;
  int master;
  std::atomic<int> slaves[THREAD_MAX];
  SpinLock lock;
  MovePicker* mp;
  // The node's list of searched moves on the master's stack (for the
  // history), filled under lock; moves counts its entries.
  Move* movesSearched;
  std::atomic<int> moves;
  std::atomic<int> cpus;
  // Set once, by a cutoff; read by every thread below at every move, so on a
  // line of its own, away from the lock and the move count that each move
  // taken here writes.
  alignas(64) std::atomic<bool> finished;
  // The root: moves counts the root moves handed out, of rootMoves.
  bool root = false;
  int rootMoves = 0;
  // The root move whose subtree holds the node (-1 at the root).
  int rootMove = -1;
};

static_assert(alignof(SplitPoint) == 64, "split points start on cache lines of their own");

// A thread's record, in three cache lines: what other threads read at every
// move of a node deep enough to split (its flags), what the thread writes at
// every node (its counters), and its own sleep. So counting a node never
// takes the flags' line away from the threads that poll it.
struct alignas(64) Thread {
  // Flags: read by all threads, written at the hand-overs of work.
  std::atomic<SplitPoint*> splitPoint{nullptr};
  std::atomic<int> activeSplitPoints{0};
  std::atomic<bool> stop{false};
  std::atomic<bool> running{false};
  std::atomic<bool> idle{true};
  std::atomic<bool> workIsWaiting{false};
  // The thread sleeps on sleepCond (or is about to) until work comes.
  std::atomic<bool> sleeping{false};
  // Split points the thread works at (the entries of stacks in use):
  // raised by whoever books it, under MPLock; lowered by the thread as it
  // leaves, before it is idle again (released with idle).
  std::atomic<int> stackLevel{0};
  SearchStack (*stacks)[PLY_MAX_PLUS_2] = nullptr;

  // Counters and the thread's own notices: written by the thread at every
  // node or move, read by thread 0 at its polls.
  alignas(64) std::atomic<uint64_t> nodes{0};
  std::atomic<uint64_t> betaCutOffs[2] = {{0}, {0}};
  std::atomic<bool> failHighPly1{false};
  // The root move the thread works under (-1: none), and its counters when
  // it last tallied them to it: the thread's own (between searches thread 0
  // sets them for the next).
  std::atomic<int> rootMove{-1};
  uint64_t talliedNodes = 0;
  uint64_t talliedCutOffs[2] = {0, 0};
  // The thread re-searches a root move that beat alpha (a probable new best).
  std::atomic<bool> failHighRoot{false};
  std::atomic<bool> printCurrentLine{false};

  // The thread's sleep while it waits for work during a search.
  alignas(64) Lock sleepLock;
  WaitCondition sleepCond;
};

// Adds to a counter that only its owner writes: a plain load and store.
inline void owner_add(std::atomic<uint64_t>& c, uint64_t n) {
  c.store(c.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

static_assert(alignof(Thread) == 64, "thread records start on cache lines of their own");

extern Thread Threads[THREAD_MAX];

// --- the thread pool and the split points (thread.cpp) ---

// Threads taking part in the search (the "Threads" option), and the split
// settings of the options; set by thread 0 between searches.
extern std::atomic<int> ActiveThreads;
extern Depth MinimumSplitDepth;
extern int MaxThreadsPerSplitPoint;

// Prepares thread 0 and, at exit, stops and joins the helpers.
void init_threads();
void stop_threads();
// Makes sure threads 0..n-1 exist (helpers start asleep); gives how many do,
// n unless the system refused a thread (said on standard error).
int create_threads(int n);
// Wakes helpers 1..n-1 for a search (n no more than exist).
void wake_helpers(int n);
// Waits until every helper has left its split point, then sends them to
// sleep (between searches and while a finished search waits for the GUI).
void end_of_search();

// Whether a split point the thread works under has finished (a cutoff
// there); it then sets the thread's stop flag too.
bool cutoff_above(int threadID);
// Whether the thread must abandon its work: its stop flag, or (with more
// than two threads) a cutoff at any split point it works under. Called at
// every node and move, so the first test is inline.
inline bool thread_should_stop(int threadID) {
  if (Threads[threadID].stop.load(std::memory_order_relaxed)) return true;
  return ActiveThreads.load(std::memory_order_relaxed) > 2 && cutoff_above(threadID);
}
// Whether some thread may join a split point of master.
bool idle_thread_exists(int master);

// Turns the node of frame into a split point and searches its remaining
// moves (from mp) with the idle threads; false when no thread is free or the
// master already has all its split points in use. The shared results come
// back through alpha, beta, bestValue, moves and movesSearched.
bool split(const Position& pos, SearchStack* ss, const NodeFrame& frame, Value* alpha, Value* beta,
           Value* bestValue, int* moves, Move movesSearched[], MovePicker* mp, int master, bool pvNode);

// Shares the root moves from firstMove on (of count) with the idle threads,
// after the first one is searched: each thread searches whole root moves
// (search_shared_root_move) until none is left or the window closes. False
// when no thread is free. alpha comes back raised to the best score found.
bool split_root(const Position& pos, SearchStack* ss, Value* alpha, Value beta, int firstMove, int count);
// Ends the root's split point after a fail high there: the threads still
// searching root moves stop, and their results are dropped.
void stop_root_split(SplitPoint* sp, int threadID);

// The loop of an idle thread: helpers sleep between searches and beyond the
// thread count, take the split point work they are handed, and a master
// waiting at its own split point (waitSp) returns once everybody left it.
void idle_loop(int threadID, SplitPoint* waitSp);

// The moves of a split point searched by one thread, non-PV, PV and root.
void sp_search(SplitPoint* sp, int threadID);
void sp_search_pv(SplitPoint* sp, int threadID);
void sp_search_root(SplitPoint* sp, int threadID);

#endif
