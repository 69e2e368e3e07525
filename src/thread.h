// Thread records and split points of the parallel search.
//
// What is stored: one Thread record per search thread (THREAD_MAX = 8), each
// on a cache line of its own, and per thread a stack of up to
// MaxActiveSplitPoints split points it is master of. A split point holds a
// copy of its node's position, one search stack per thread, the node's
// shared window and best value, and a pointer to the node's move picker on
// the master's stack.
//
// Ownership: thread 0 is the thread that runs the search driver; threads
// 1..7 are helpers. A thread's node counter and beta-cutoff counters are
// written by that thread only (a relaxed load and store, no locked add) and
// summed by thread 0. The control flags (stop, idle, workIsWaiting, running,
// printCurrentLine, failHighPly1) are relaxed atomics: a flag may be seen a
// node late, and every protocol step tolerates that. Work is handed over
// with release and acquire: a master fills a split point under its lock and
// MPLock and publishes each booked thread's workIsWaiting with a release
// store, which the helper acquires before it reads the split point; a
// helper's last touch of a split point is a release decrement of cpus under
// the split point's lock, which the master acquires before it reads the
// results. The transposition table and the history table are shared without
// a lock (relaxed atomics, see tt.h and history.h); each thread's material
// and pawn tables are its own; options, RootPosition and the piece-square
// tables are read only before the helpers start.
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

struct SplitPoint {
  SplitPoint* parent = nullptr;
  Position pos;
  SearchStack sstack[THREAD_MAX][PLY_MAX_PLUS_2];
  SearchStack* parentSstack;
  int ply;
  Depth depth;
  std::atomic<int> alpha, beta, bestValue;  // Values, shared under lock
  bool pvNode;
  Bitboard dcCandidates;
  int master;
  std::atomic<int> slaves[THREAD_MAX];
  Lock lock;
  MovePicker* mp;
  std::atomic<int> moves;
  std::atomic<int> cpus;
  std::atomic<bool> finished;
};

struct alignas(64) Thread {
  std::atomic<SplitPoint*> splitPoint{nullptr};
  std::atomic<int> activeSplitPoints{0};
  std::atomic<uint64_t> nodes{0};
  std::atomic<uint64_t> betaCutOffs[2] = {{0}, {0}};
  std::atomic<bool> failHighPly1{false};
  std::atomic<bool> stop{false};
  std::atomic<bool> running{false};
  std::atomic<bool> idle{true};
  std::atomic<bool> workIsWaiting{false};
  std::atomic<bool> printCurrentLine{false};
};

// Adds to a counter that only its owner writes: a plain load and store.
inline void owner_add(std::atomic<uint64_t>& c, uint64_t n) {
  c.store(c.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

extern Thread Threads[THREAD_MAX];

#endif
