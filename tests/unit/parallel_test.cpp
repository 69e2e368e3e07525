// Several threads at once, as the search will run them: perft on four
// threads, each on a position of its own, while the main thread works the
// command loop (FENs read, positions flipped, "ucinewgame" pressed). Every
// count must come out right, and under ThreadSanitizer (the tsan stage of
// the test command) no access may race.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine_setup.h"
#include "lock.h"
#include "position.h"
#include "uci.h"

namespace {

struct Tree {
  const char* fen;
  int depth;
  uint64_t leaves;
};

// Chess960 positions with their castling rooks off the a- and h-files next to
// standard ones, with published counts.
const Tree Trees[] = {
    {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 4, 326672},
    {"nrbbqknr/pppppppp/8/8/8/8/PPPPPPPP/NRBBQKNR w HBhb - 0 1", 4, 168483},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
    {"1nbbnrkr/p1p1ppp1/3p4/1p3P1p/3Pq2P/8/PPP1P1P1/QNBBNRKR w HFhf - 0 9", 3, 31058},
    {"r3k2r/8/8/8/8/8/8/1R2K2R w Kkq - 0 1", 4, 328965},
    {"b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9", 4, 273318},
};
const int TreeCount = int(sizeof(Trees) / sizeof(Trees[0]));

// What the command loop does meanwhile: standard-chess set-ups only, so a
// castling table shared between positions would show in the counts.
const char* const CommandLines[] = {
    "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1",
    "flip",
    "ucinewgame",
    "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves a1b1 h8g8",
    "flip",
    "position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1",
};

TEST(Parallel, PerftOnFourThreadsBesideTheCommandLoop) {
  ensure_engine_initialized();
  const int ThreadCount = 4;
  std::atomic<int> running{ThreadCount};
  std::vector<std::vector<uint64_t>> counts(ThreadCount, std::vector<uint64_t>(TreeCount));
  std::vector<std::thread> threads;
  for (int t = 0; t < ThreadCount; t++)
    threads.emplace_back([&, t] {
      for (int i = 0; i < TreeCount; i++) {
        const Tree& tree = Trees[(i + t) % TreeCount];
        Position pos;
        if (pos.from_fen(tree.fen)) counts[t][(i + t) % TreeCount] = perft(pos, tree.depth);
      }
      running.fetch_sub(1, std::memory_order_release);
    });

  int rounds = 0;
  while (running.load(std::memory_order_acquire) > 0) {
    for (const char* line : CommandLines) handle_command(line);
    Position scratch;
    EXPECT_TRUE(scratch.from_fen(StartPosition));
    rounds++;
  }
  for (std::thread& th : threads) th.join();

  for (int t = 0; t < ThreadCount; t++)
    for (int i = 0; i < TreeCount; i++)
      EXPECT_EQ(counts[t][i], Trees[i].leaves) << "thread " << t << ": " << Trees[i].fen;
  EXPECT_GT(rounds, 0);
}

// The split points' spin lock: threads that take it by turns in a tight
// loop lose no update of a plain counter (under ThreadSanitizer a lock that
// let two in at once is a reported race), and a held lock is not taken.
TEST(Parallel, SpinLockLetsOneThreadInAtATime) {
  SpinLock lock;
  uint64_t counter = 0;
  const int ThreadCount = 4, Rounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < ThreadCount; t++)
    threads.emplace_back([&] {
      for (int i = 0; i < Rounds; i++) {
        std::lock_guard<SpinLock> guard(lock);
        counter++;
      }
    });
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(counter, uint64_t(ThreadCount) * Rounds);

  lock.lock();
  bool takenTwice = false;
  std::thread([&] { takenTwice = lock.try_lock(); }).join();
  EXPECT_FALSE(takenTwice);
  lock.unlock();
  EXPECT_TRUE(lock.try_lock());
  lock.unlock();
}

}  // namespace
