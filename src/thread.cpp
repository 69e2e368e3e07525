#include "thread.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <new>
#include <thread>

#include "misc.h"
#include "platform.h"

Thread Threads[THREAD_MAX];
std::atomic<int> ActiveThreads{1};
Depth MinimumSplitDepth = Depth(4 * int(OnePly));
int MaxThreadsPerSplitPoint = 4;

namespace {

// How often a master waiting at its own split point polls, in milliseconds.
const int WaitingPollInterval = 10;
// How an idle thread waits for work: it spins with the processor pause for
// IdleSpinTime, then yields the processor (to a searching thread, when the
// processors are fewer than the threads) until IdleYieldTime, then sleeps.
// Spinning answers a booking at once; a sleeping thread takes tens of
// microseconds to wake, more on a busy machine. The clock is read once every
// IdleSpinRounds pauses (a pause takes from a few to a hundred nanoseconds,
// by the processor).
const auto IdleSpinTime = std::chrono::microseconds(10);
const auto IdleYieldTime = std::chrono::microseconds(1000);
const int IdleSpinRounds = 32;
// Stack of each helper thread: room for the deepest search with margin.
const size_t HelperStackSize = size_t(16) << 20;

// True between searches: helpers then sleep.
std::atomic<bool> Idle{true};
std::atomic<bool> AllThreadsShouldExit{false};
// Set at the start of a search with more threads than processors: idle
// threads then skip the spin, which would only keep a searching thread
// waiting for the processor.
std::atomic<bool> Oversubscribed{false};
// Taken at every split: on a line of its own, so that it does not take a line
// the search reads at every node (such as the table's) away from every thread.
alignas(64) SpinLock MPLock;
Lock WaitLock;
WaitCondition WaitCond;
SplitPoint SplitPointStack[THREAD_MAX][MaxActiveSplitPoints];
NativeThread HelperHandles[THREAD_MAX];
// Threads that exist: thread 0 and helpers 1..ThreadsCreated-1. Written by
// thread 0 between searches.
int ThreadsCreated = 1;
// Where the next booking starts its round of the idle threads (under MPLock).
int NextBooking = 0;

// Whether slave may join a split point of master: it is idle and not the
// master, and if it is itself a master waiting at a split point, only to
// help a thread that works for it.
bool thread_is_available(int slave, int master) {
  if (slave == master || !Threads[slave].idle.load(std::memory_order_acquire)) return false;
  int n = Threads[slave].activeSplitPoints.load(std::memory_order_relaxed);
  if (n == 0 || ActiveThreads.load(std::memory_order_relaxed) == 2) return true;
  return SplitPointStack[slave][n - 1].slaves[master].load(std::memory_order_relaxed) != 0;
}

// Copies the PV found at a split point into the thread's stack and the
// master's, starting with the current move.
void sp_update_pv(SearchStack* pss, SearchStack* ss, int ply) {
  ss[ply].pv[ply] = pss[ply].pv[ply] = ss[ply].currentMove;
  int p;
  for (p = ply + 1; ss[ply + 1].pv[p] != MOVE_NONE; p++) ss[ply].pv[p] = pss[ply].pv[p] = ss[ply + 1].pv[p];
  ss[ply].pv[p] = pss[ply].pv[p] = MOVE_NONE;
}

// Whether a cutoff happened at sp or at a split point it lies under.
bool chain_is_finished(SplitPoint* sp) {
  for (; sp; sp = sp->parent)
    if (sp->finished.load()) return true;
  return false;
}

// Stops every other thread at the split point after a cutoff. The split
// point is marked before the threads are told, so a thread that sees its
// stop flag and looks for its cause finds it.
void stop_split_point(SplitPoint* sp, int threadID) {
  sp->finished.store(true);
  int n = ActiveThreads.load(std::memory_order_relaxed);
  for (int i = 0; i < n; i++)
    if (i != threadID && (i == sp->master || sp->slaves[i].load(std::memory_order_relaxed)))
      Threads[i].stop.store(true);
}

// Wakes the thread if it sleeps waiting for work. The waker has published
// the reason to wake first; the sleeper marks itself sleeping before it looks
// for one, so one of the two sees the other (both sequentially consistent).
void wake_up(int threadID) {
  Thread& t = Threads[threadID];
  if (!t.sleeping.load()) return;
  { std::lock_guard<Lock> guard(t.sleepLock); }
  t.sleepCond.signal();
}

// Whether an idle thread has a reason to look again: work handed to it, the
// split point it waits at complete, or the end of the program.
bool reason_to_wake(int threadID, SplitPoint* waitSp) {
  return Threads[threadID].workIsWaiting.load() || (waitSp && waitSp->cpus.load() == 0) ||
         AllThreadsShouldExit.load();
}

// Sleeps until there is a reason to wake; thread 0 only for a poll interval,
// as it also serves the input and the clock.
void sleep_until_work(int threadID, SplitPoint* waitSp) {
  Thread& t = Threads[threadID];
  std::unique_lock<Lock> held(t.sleepLock);
  t.sleeping.store(true);
  if (threadID == 0) {
    if (!reason_to_wake(threadID, waitSp)) t.sleepCond.wait_for_ms(t.sleepLock, WaitingPollInterval);
  } else
    while (!reason_to_wake(threadID, waitSp)) t.sleepCond.wait(t.sleepLock);
  t.sleeping.store(false);
}

// The thread leaves the split point: it is idle again before the master can
// see the split complete, so no new split can book it while it still works.
// The last one out wakes the master waiting for it.
void leave_split_point(SplitPoint* sp, int threadID) {
  int master;
  bool last;
  {
    std::lock_guard<SpinLock> guard(sp->lock);
    master = sp->master;
    if (threadID == master && thread_should_stop(threadID)) {
      int n = ActiveThreads.load(std::memory_order_relaxed);
      for (int i = 0; i < n; i++)
        if (sp->slaves[i].load(std::memory_order_relaxed)) Threads[i].stop.store(true);
    }
    Thread& t = Threads[threadID];
    if (threadID != master)
      t.stackLevel.store(t.stackLevel.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    t.idle.store(true, std::memory_order_release);
    sp->slaves[threadID].store(0, std::memory_order_relaxed);
    last = sp->cpus.fetch_sub(1) == 1;
  }
  if (last && threadID != master) wake_up(master);
}

bool sp_should_go_on(int threadID) { return !search_is_aborted() && !thread_should_stop(threadID); }

// Takes the next move of the split point and counts it, in the order the
// moves are handed out, as the serial loop does (every move handed out is in
// the node's list of searched moves, for the history).
Move sp_next_move(SplitPoint* sp, int* moveCount) {
  std::lock_guard<SpinLock> guard(sp->lock);
  Move move = sp->mp->get_next_move_locked();
  if (move == MOVE_NONE) return MOVE_NONE;
  int n = sp->moves.load(std::memory_order_relaxed);
  sp->movesSearched[n] = move;
  sp->moves.store(n + 1, std::memory_order_relaxed);
  *moveCount = n + 1;
  return move;
}

// The result of a move at a split point, under its lock: the best value,
// the PV and the mate killer go to the node (the master's stack) as in the
// serial search, and a cutoff stops the split point.
void sp_update(SplitPoint* sp, SearchStack* ss, Move move, Value value, int threadID) {
  const int ply = sp->frame.ply;
  // The best value only rises, so a move that does not beat it as last seen
  // cannot beat it under the lock either: most moves fail low, and skip it.
  if (value <= sp->bestValue.load(std::memory_order_relaxed)) return;
  std::lock_guard<SpinLock> guard(sp->lock);
  if (value <= sp->bestValue.load(std::memory_order_relaxed) || thread_should_stop(threadID)) return;
  sp->bestValue.store(value, std::memory_order_relaxed);
  bool mate = value == value_mate_in(ply + 1);
  if (sp->pvNode) {
    if (value > sp->alpha.load(std::memory_order_relaxed)) {
      sp->alpha.store(value, std::memory_order_relaxed);
      sp_update_pv(sp->parentSstack, ss, ply);
      if (mate) ss[ply].mateKiller = sp->parentSstack[ply].mateKiller = move;
      if (value >= sp->beta.load(std::memory_order_relaxed)) stop_split_point(sp, threadID);
    }
    note_ply1_reply(ply, value);
  } else {
    if (value >= sp->beta.load(std::memory_order_relaxed)) {
      sp_update_pv(sp->parentSstack, ss, ply);
      stop_split_point(sp, threadID);
    }
    if (mate) ss[ply].mateKiller = sp->parentSstack[ply].mateKiller = move;
  }
}

// Gives the thread its next search stack (booked under MPLock) with the
// first entries of the node's stack in it: the path, the node, and the
// killers its children and grandchildren start from.
SearchStack* take_stack(int threadID, const SearchStack* from, size_t bytes) {
  Thread& t = Threads[threadID];
  int level = t.stackLevel.load(std::memory_order_relaxed);
  assert(level >= 0 && level < StackLevels);
  t.stackLevel.store(level + 1, std::memory_order_relaxed);
  SearchStack* ss = t.stacks[level];
  std::memcpy(static_cast<void*>(ss), from, bytes);
  return ss;
}

void* helper_main(void* arg) {
  idle_loop(int(reinterpret_cast<intptr_t>(arg)), nullptr);
  return nullptr;
}

}  // namespace

bool cutoff_above(int threadID) {
  Thread& t = Threads[threadID];
  for (SplitPoint* sp = t.splitPoint.load(std::memory_order_relaxed); sp; sp = sp->parent)
    if (sp->finished.load(std::memory_order_relaxed)) {
      t.stop.store(true, std::memory_order_relaxed);
      return true;
    }
  return false;
}

bool idle_thread_exists(int master) {
  int n = ActiveThreads.load(std::memory_order_relaxed);
  for (int i = 0; i < n; i++)
    if (thread_is_available(i, master)) return true;
  return false;
}

int64_t nodes_searched() {
  uint64_t n = 0;
  int active = ActiveThreads.load(std::memory_order_relaxed);
  for (int i = 0; i < active; i++) n += Threads[i].nodes.load(std::memory_order_relaxed);
  return int64_t(n);
}

void sp_search(SplitPoint* sp, int threadID) {
  Position pos(sp->pos);
  SearchStack* ss = sp->sstack[threadID];
  const NodeFrame& f = sp->frame;
  Move move;
  int moveCount;

  while (sp->bestValue.load(std::memory_order_relaxed) < sp->beta.load(std::memory_order_relaxed) &&
         sp_should_go_on(threadID) && (move = sp_next_move(sp, &moveCount)) != MOVE_NONE) {
    ss[f.ply].currentMove = move;
    // A node in check with a single reply has no second move to share.
    Value value;
    search_move(pos, ss, f, move, moveCount, false, Value(sp->beta.load(std::memory_order_relaxed)), &value,
                threadID);
    if (thread_should_stop(threadID)) break;
    sp_update(sp, ss, move, value, threadID);
  }
  tally_root_move(threadID);
  leave_split_point(sp, threadID);
}

void sp_search_pv(SplitPoint* sp, int threadID) {
  Position pos(sp->pos);
  SearchStack* ss = sp->sstack[threadID];
  const NodeFrame& f = sp->frame;
  Move move;
  int moveCount;

  while (sp->alpha.load(std::memory_order_relaxed) < sp->beta.load(std::memory_order_relaxed) &&
         sp_should_go_on(threadID) && (move = sp_next_move(sp, &moveCount)) != MOVE_NONE) {
    ss[f.ply].currentMove = move;
    Value value =
        search_pv_move(pos, ss, f, move, moveCount, false, Value(sp->alpha.load(std::memory_order_relaxed)),
                       Value(sp->beta.load(std::memory_order_relaxed)), threadID);
    if (thread_should_stop(threadID)) break;
    sp_update(sp, ss, move, value, threadID);
  }
  tally_root_move(threadID);
  leave_split_point(sp, threadID);
}

void idle_loop(int threadID, SplitPoint* waitSp) {
  Thread& t = Threads[threadID];
  t.running.store(true, std::memory_order_release);
  int lastPoll = get_system_time();
  // Rounds waited since the thread last had work, from idleSince.
  int idleRounds = 0;
  bool yielding = false;  // set when the thread becomes idle
  std::chrono::steady_clock::time_point idleSince;

  while (true) {
    if (AllThreadsShouldExit.load(std::memory_order_acquire) && threadID != 0) break;

    if (threadID != 0)
      while ((Idle.load(std::memory_order_acquire) ||
              threadID >= ActiveThreads.load(std::memory_order_acquire)) &&
             !AllThreadsShouldExit.load(std::memory_order_acquire)) {
        std::unique_lock<Lock> held(WaitLock);
        if ((Idle.load(std::memory_order_acquire) ||
             threadID >= ActiveThreads.load(std::memory_order_acquire)) &&
            !AllThreadsShouldExit.load(std::memory_order_acquire))
          WaitCond.wait(WaitLock);
      }

    if (t.workIsWaiting.load(std::memory_order_acquire)) {
      t.workIsWaiting.store(false, std::memory_order_relaxed);
      SplitPoint* sp = t.splitPoint.load(std::memory_order_relaxed);
      // What the thread searches here counts for the split point's root
      // move; the thread tallies it before it leaves the split point.
      tally_root_move(threadID);
      const int rootMove = t.rootMove.load(std::memory_order_relaxed);
      t.rootMove.store(sp->rootMove, std::memory_order_relaxed);
      if (sp->root)
        sp_search_root(sp, threadID);
      else if (sp->pvNode)
        sp_search_pv(sp, threadID);
      else
        sp_search(sp, threadID);
      t.rootMove.store(rootMove, std::memory_order_relaxed);
      idleRounds = 0;
      continue;
    }

    if (waitSp && waitSp->cpus.load(std::memory_order_acquire) == 0) return;

    // The main thread keeps serving the input and the clock while only
    // helpers search, and a node limit as soon as the helpers reach it.
    if (threadID == 0) {
      bool due = int(uint32_t(get_system_time()) - uint32_t(lastPoll)) >= WaitingPollInterval;
      if (poll_while_waiting(due)) lastPoll = get_system_time();
    }
    // Pause, then yield, then sleep.
    if (idleRounds++ == 0) {
      idleSince = std::chrono::steady_clock::now();
      yielding = Oversubscribed.load(std::memory_order_relaxed);
    }
    if (!yielding) {
      cpu_pause();
      if (idleRounds % IdleSpinRounds == 0 && std::chrono::steady_clock::now() - idleSince >= IdleSpinTime)
        yielding = true;
      continue;
    }
    std::this_thread::yield();
    if (idleRounds % 4 != 0 || std::chrono::steady_clock::now() - idleSince < IdleYieldTime) continue;
    sleep_until_work(threadID, waitSp);
    idleRounds = 0;
  }
  t.running.store(false, std::memory_order_release);
}

namespace {

// Opens a split point of master at the node and searches it with the idle
// threads, at most maxHelpers of them (see split and split_root).
bool run_split(const Position& p, SearchStack* sstck, const NodeFrame& frame, Value* alpha, Value* beta,
               Value* bestValue, int* moves, Move movesSearched[], MovePicker* mp, int master, bool pvNode,
               int rootMoves, int maxHelpers) {
  Thread& m = Threads[master];
  const int ply = frame.ply;
  const size_t copied = size_t(std::min(ply + 3, int(PLY_MAX_PLUS_2))) * sizeof(SearchStack);
  SplitPoint* sp;
  int booked[THREAD_MAX];
  int bookedCount = 0;
  {
    std::lock_guard<SpinLock> guard(MPLock);
    int active = m.activeSplitPoints.load(std::memory_order_relaxed);
    // A stop that reached the master since its caller looked stands: the
    // node is left at once, unsplit.
    if (active >= MaxActiveSplitPoints || thread_should_stop(master)) return false;

    // The helpers: waiting masters first, as they may help only here and
    // there; then the other idle threads, in turn from where the last
    // booking ended. Whoever is free now is booked, whoever the caller saw.
    int n = ActiveThreads.load(std::memory_order_relaxed);
    for (int pass = 0; pass < 2; pass++)
      for (int k = 0; k < n && bookedCount < maxHelpers; k++) {
        int i = (NextBooking + k) % n;
        bool waitingMaster = Threads[i].activeSplitPoints.load(std::memory_order_relaxed) > 0;
        if (waitingMaster == (pass == 0) && thread_is_available(i, master)) booked[bookedCount++] = i;
      }
    if (bookedCount == 0) return false;
    NextBooking = (booked[bookedCount - 1] + 1) % n;

    sp = &SplitPointStack[master][active];
    std::lock_guard<SpinLock> spGuard(sp->lock);
    m.activeSplitPoints.store(active + 1, std::memory_order_relaxed);
    sp->finished.store(false, std::memory_order_relaxed);
    sp->frame = frame;
    sp->alpha.store(pvNode ? *alpha : *beta - 1, std::memory_order_relaxed);
    sp->beta.store(*beta, std::memory_order_relaxed);
    sp->pvNode = pvNode;
    sp->root = rootMoves > 0;
    sp->rootMoves = rootMoves;
    sp->rootMove = sp->root ? -1 : m.rootMove.load(std::memory_order_relaxed);
    sp->bestValue.store(*bestValue, std::memory_order_relaxed);
    sp->master = master;
    sp->mp = mp;
    sp->movesSearched = movesSearched;
    sp->moves.store(*moves, std::memory_order_relaxed);
    sp->cpus.store(1 + bookedCount, std::memory_order_relaxed);
    sp->pos.copy(p);
    sp->parentSstack = sstck;
    sp->parent = m.splitPoint.load(std::memory_order_relaxed);
    for (int i = 0; i < THREAD_MAX; i++) sp->slaves[i].store(0, std::memory_order_relaxed);
    sp->sstack[master] = take_stack(master, sstck, copied);
    m.splitPoint.store(sp, std::memory_order_relaxed);

    // The booked threads are idle and belong to no split point, so no stop
    // meant for them can be pending; the master's own flag is left alone.
    for (int j = 0; j < bookedCount; j++) {
      Thread& t = Threads[booked[j]];
      sp->sstack[booked[j]] = take_stack(booked[j], sstck, copied);
      t.splitPoint.store(sp, std::memory_order_relaxed);
      sp->slaves[booked[j]].store(1, std::memory_order_relaxed);
      t.idle.store(false, std::memory_order_relaxed);
      t.stop.store(false, std::memory_order_relaxed);
      t.workIsWaiting.store(true);
    }
    m.idle.store(false, std::memory_order_relaxed);
    m.workIsWaiting.store(true, std::memory_order_release);
  }
  for (int j = 0; j < bookedCount; j++) wake_up(booked[j]);

  idle_loop(master, sp);

  std::lock_guard<SpinLock> guard(MPLock);
  if (pvNode) *alpha = Value(sp->alpha.load(std::memory_order_relaxed));
  *beta = Value(sp->beta.load(std::memory_order_relaxed));
  *bestValue = Value(sp->bestValue.load(std::memory_order_relaxed));
  *moves = sp->moves.load(std::memory_order_relaxed);
  // A stop from this split point's cutoff is spent; one from a split point
  // the node lies under stands (looked for after the clearing, so a cutoff
  // arriving meanwhile is not lost either).
  m.stop.store(false);
  if (chain_is_finished(sp->parent)) m.stop.store(true);
  m.idle.store(false, std::memory_order_relaxed);
  m.stackLevel.store(m.stackLevel.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
  m.activeSplitPoints.store(m.activeSplitPoints.load(std::memory_order_relaxed) - 1,
                            std::memory_order_relaxed);
  m.splitPoint.store(sp->parent, std::memory_order_relaxed);
  return true;
}

// Takes the next root move of the split point: its index, or -1 when all
// are handed out.
int sp_next_root_move(SplitPoint* sp) {
  std::lock_guard<SpinLock> guard(sp->lock);
  int n = sp->moves.load(std::memory_order_relaxed);
  if (n >= sp->rootMoves) return -1;
  sp->moves.store(n + 1, std::memory_order_relaxed);
  return n;
}

}  // namespace

bool split(const Position& p, SearchStack* sstck, const NodeFrame& frame, Value* alpha, Value* beta,
           Value* bestValue, int* moves, Move movesSearched[], MovePicker* mp, int master, bool pvNode) {
  return run_split(p, sstck, frame, alpha, beta, bestValue, moves, movesSearched, mp, master, pvNode, 0,
                   MaxThreadsPerSplitPoint - 1);
}

bool split_root(const Position& pos, SearchStack* ss, Value* alpha, Value beta, int firstMove, int count) {
  NodeFrame frame;
  frame.ply = 0;
  frame.depth = DEPTH_ZERO;
  frame.isCheck = pos.is_check();
  frame.mateThreat = frame.useFutilityPruning = false;
  frame.futilityValue = frame.approximateEval = VALUE_NONE;
  frame.dcCandidates = EmptyBoardBB;
  frame.improving = true;
  frame.singularMove = MOVE_NONE;
  Value b = beta, best = *alpha;
  int next = firstMove;
  // Every thread that is free, one root move each at least.
  return run_split(pos, ss, frame, alpha, &b, &best, &next, nullptr, nullptr, 0, true, count,
                   count - firstMove - 1);
}

void stop_root_split(SplitPoint* sp, int threadID) {
  std::lock_guard<SpinLock> guard(sp->lock);
  stop_split_point(sp, threadID);
}

void sp_search_root(SplitPoint* sp, int threadID) {
  Position pos(sp->pos);
  SearchStack* ss = sp->sstack[threadID];
  int index;
  while (sp->alpha.load(std::memory_order_relaxed) < sp->beta.load(std::memory_order_relaxed) &&
         sp_should_go_on(threadID) && (index = sp_next_root_move(sp)) >= 0)
    if (!search_shared_root_move(pos, ss, sp, index, threadID)) break;
  tally_root_move(threadID);
  leave_split_point(sp, threadID);
}

void wake_helpers(int n) {
  n = create_threads(n);
  for (int i = 1; i < n; i++) {
    Threads[i].idle = true;
    Threads[i].workIsWaiting = false;
    Threads[i].stop = false;
  }
  Oversubscribed = n > processor_count();
  Idle = false;
  std::lock_guard<Lock> guard(WaitLock);
  WaitCond.broadcast();
}

void end_of_search() {
  int n = ActiveThreads.load(std::memory_order_relaxed);
  for (int i = 1; i < n; i++)
    while (!Threads[i].idle.load(std::memory_order_acquire)) std::this_thread::yield();
  Idle = true;
}

namespace {

// Gives the thread its pool of search stacks, once.
bool make_stacks(int threadID) {
  Thread& t = Threads[threadID];
  if (!t.stacks) t.stacks = new (std::nothrow) SearchStack[StackLevels][PLY_MAX_PLUS_2];
  return t.stacks != nullptr;
}

}  // namespace

void init_threads() {
  for (int i = 0; i < THREAD_MAX; i++) {
    Threads[i].activeSplitPoints = 0;
    Threads[i].stackLevel = 0;
    Threads[i].stop = false;
    Threads[i].workIsWaiting = false;
    Threads[i].idle = i != 0;
    Threads[i].running = false;
    for (int j = 0; j < MaxActiveSplitPoints; j++) SplitPointStack[i][j].parent = nullptr;
  }
  if (!make_stacks(0)) {
    std::cerr << "Failed to allocate the search stacks." << std::endl;
    std::exit(EXIT_FAILURE);
  }
}

int create_threads(int n) {
  n = std::max(1, std::min(n, THREAD_MAX));
  // Helpers are created once and wait asleep; each gets a stack large
  // enough for the deepest search (std::thread cannot be told a size). A
  // platform without threads has none: thread 0 searches alone.
  n = std::min(n, max_search_threads());
  for (; ThreadsCreated < n; ThreadsCreated++) {
    int i = ThreadsCreated;
    if (!make_stacks(i) || !start_thread(&HelperHandles[i], helper_main, reinterpret_cast<void*>(intptr_t(i)),
                                         HelperStackSize)) {
      std::cerr << "Failed to create search thread " << i << "." << std::endl;
      break;
    }
    while (!Threads[i].running.load(std::memory_order_acquire)) std::this_thread::yield();
  }
  return std::min(n, ThreadsCreated);
}

void stop_threads() {
  if (AllThreadsShouldExit.exchange(true)) return;
  {
    std::lock_guard<Lock> guard(WaitLock);
    WaitCond.broadcast();
  }
  for (int i = 1; i < ThreadsCreated; i++) wake_up(i);
  for (int i = 1; i < ThreadsCreated; i++) {
    Threads[i].stop = true;
    join_thread(HelperHandles[i]);
  }
  for (int i = 0; i < THREAD_MAX; i++) {
    delete[] Threads[i].stacks;
    Threads[i].stacks = nullptr;
  }
}
