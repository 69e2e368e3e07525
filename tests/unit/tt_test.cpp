// The transposition table: sizing, the replacement rules, the PV operations
// and the fill level.
#include "tt.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <random>
#include <vector>

#include "engine_setup.h"
#include "movegen.h"
#include "platform.h"
#include "position.h"
#include "value.h"

namespace {

class TTTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensure_engine_initialized(); }
  void SetUp() override {
    tt.set_size(4);
    tt.clear();
  }
  TranspositionTable tt;
};

// Keys of the same cluster (the lower half selects it) with distinct tags.
Key key_in_cluster(uint32_t cluster, uint32_t tag) { return (Key(tag) << 32) | cluster; }

const Move SomeMove = make_move(SQ_E2, SQ_E4), OtherMove = make_move(SQ_D2, SQ_D4);

TEST(TTSizing, ClusterCounts) {
  EXPECT_EQ(TranspositionTable::clusters_for(4), 65536u);
  EXPECT_EQ(TranspositionTable::clusters_for(32), 524288u);
  EXPECT_EQ(TranspositionTable::clusters_for(48), 524288u);
  EXPECT_EQ(TranspositionTable::clusters_for(4096), 67108864u);
}

TEST(TTSizing, HarmlessBeforeTheFirstSizing) {
  TranspositionTable t;
  EXPECT_EQ(t.full(), 0);
  t.clear();
  t.prefetch(0x123456789ULL);
  TTEntry e;
  EXPECT_FALSE(t.retrieve(0x123456789ULL, e));
  EXPECT_EQ(t.cluster_count(), 0u);
}

TEST_F(TTTest, TheSameSizeKeepsTheContents) {
  tt.set_size(32);
  tt.store(0xABCDEF0012345678ULL, Value(77), VALUE_TYPE_EXACT, Depth(6), SomeMove);
  tt.set_size(32);
  TTEntry e;
  ASSERT_TRUE(tt.retrieve(0xABCDEF0012345678ULL, e));
  EXPECT_EQ(e.move(), SomeMove);
  EXPECT_EQ(e.value(), Value(77));
  tt.set_size(48);  // the same cluster count
  EXPECT_TRUE(tt.retrieve(0xABCDEF0012345678ULL, e));
  tt.set_size(4);  // another size empties it
  EXPECT_EQ(tt.cluster_count(), 65536u);
  EXPECT_FALSE(tt.retrieve(0xABCDEF0012345678ULL, e));
}

// Sizing writes every page of the table, so that the first search does not
// pay for the faults: all of it is resident at once.
TEST_F(TTTest, EveryPageIsResidentOnceSized) {
  tt.set_size(64);
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  uintptr_t begin = reinterpret_cast<uintptr_t>(tt.first_entry(0)) & ~(page - 1);
  uintptr_t end = reinterpret_cast<uintptr_t>(tt.first_entry(Key(tt.cluster_count() - 1))) + sizeof(TTCluster);
  std::vector<unsigned char> resident((end - begin + page - 1) / page);
  ASSERT_EQ(mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()), 0);
  size_t missing = 0;
  for (unsigned char r : resident) missing += (r & 1) ? 0 : 1;
  EXPECT_EQ(missing, 0u) << "of " << resident.size() << " pages";
}

// Table memory that refuses to hold more than MemoryLimit bytes in all, and
// counts the requests.
size_t MemoryLimit = 0, MemoryInUse = 0;
int MemoryRequests = 0;
void* limited_allocate(size_t bytes) {
  MemoryRequests++;
  if (MemoryInUse + bytes > MemoryLimit) return nullptr;
  void* m = allocate_table_memory(bytes);
  if (m) MemoryInUse += bytes;
  return m;
}
void limited_release(void* memory, size_t bytes) {
  free_table_memory(memory, bytes);
  MemoryInUse -= bytes;
}
const TableMemory LimitedMemory{limited_allocate, limited_release};
const size_t MB = size_t(1) << 20;

// A size that cannot be had leaves a working table: the one it had (of the
// same size, emptied), or for a first table the largest that can be had,
// halving from the request. The same request is not tried again until
// another size is asked for.
TEST(TTSizing, ARefusedSizeKeepsAWorkingTable) {
  TranspositionTable t(LimitedMemory);
  MemoryLimit = 20 * MB;
  MemoryRequests = 0;
  EXPECT_EQ(t.set_size(1024), TABLE_REFUSED);
  EXPECT_EQ(t.size_mb(), 16u);  // 1024, 512, ..., 32 refused
  EXPECT_EQ(MemoryRequests, 7);
  EXPECT_EQ(t.set_size(1024), TABLE_REFUSED_BEFORE);
  EXPECT_EQ(MemoryRequests, 7);
  EXPECT_EQ(t.size_mb(), 16u);

  const Key key = 0xABCDEF0012345678ULL;
  EXPECT_EQ(t.set_size(8), TABLE_SIZED);
  t.store(key, Value(77), VALUE_TYPE_EXACT, Depth(6), SomeMove);
  EXPECT_EQ(t.set_size(64), TABLE_REFUSED);
  EXPECT_EQ(t.size_mb(), 8u);
  TTEntry e;
  EXPECT_FALSE(t.retrieve(key, e));
  t.store(key, Value(77), VALUE_TYPE_EXACT, Depth(6), SomeMove);
  EXPECT_TRUE(t.retrieve(key, e));

  // Once another size was asked for, the refused one is tried again.
  EXPECT_EQ(t.set_size(8), TABLE_SIZED);
  EXPECT_TRUE(t.retrieve(key, e));  // the same size keeps the contents
  MemoryLimit = 70 * MB;
  EXPECT_EQ(t.set_size(64), TABLE_SIZED);
  EXPECT_EQ(t.size_mb(), 64u);

  // The old table is given back before the new one is asked for: 64 MB
  // and 32 MB at once would not fit.
  EXPECT_EQ(t.set_size(32), TABLE_SIZED);
  EXPECT_EQ(t.set_size(64), TABLE_SIZED);

  // The largest size fails cleanly in any process.
  EXPECT_EQ(t.set_size(4096), TABLE_REFUSED);
  EXPECT_EQ(t.size_mb(), 64u);
}

TEST(TTSizingDeathTest, NotEvenTheSmallestTableEndsTheProgram) {
  EXPECT_EXIT(
      {
        TranspositionTable t(LimitedMemory);
        MemoryLimit = 1 * MB;
        t.set_size(64);
      },
      ::testing::ExitedWithCode(1), "Failed to allocate 4 MB for transposition table\\.");
}

// (A 64-bit process is no longer given the largest table in a test: it is
// written through at once, 4 GB of memory and more under the sanitizers.)
#if !(TARNWICK_64BIT || UINTPTR_MAX > 0xFFFFFFFFu)
TEST(TTSizing, TheLargestSizeIsRefusedCleanlyInA32BitProcess) {
  TranspositionTable t;
  t.set_size(4);
  EXPECT_EQ(t.set_size(4096), TABLE_REFUSED);
  EXPECT_EQ(t.size_mb(), 4u);
}
#endif

TEST_F(TTTest, FieldsRoundTrip) {
  Move promo = make_promotion_move(SQ_A7, SQ_B8, QUEEN);
  Move castle = make_castle_move(SQ_E1, SQ_H1);
  struct Case {
    Value v;
    ValueType t;
    Depth d;
    Move m;
  } cases[] = {{Value(-32000), VALUE_TYPE_UPPER, Depth(-254), promo},
               {VALUE_NONE, VALUE_TYPE_EV_LO, Depth(200), castle},
               {Value(0), VALUE_TYPE_EV_UP, Depth(0), make_ep_move(SQ_E5, SQ_D6)}};
  uint32_t tag = 1;
  for (const Case& c : cases) {
    Key k = key_in_cluster(tag * 977, tag);
    tt.store(k, c.v, c.t, c.d, c.m);
    TTEntry e;
    ASSERT_TRUE(tt.retrieve(k, e));
    EXPECT_EQ(e.value(), c.v);
    EXPECT_EQ(e.type(), c.t);
    EXPECT_EQ(e.depth(), c.d);
    EXPECT_EQ(e.move(), c.m);
    EXPECT_EQ(e.generation(), tt.current_generation());
    tag++;
  }
}

// Two stores into one slot at once, or a probe between the field writes of
// a store, leave the slot with fields of two stores: every such mix is a
// miss for both positions, never one position's key with the other's value,
// bound, depth or move.
TEST_F(TTTest, AnEntryMixedFromTwoStoresIsAMiss) {
  const Key a = key_in_cluster(77, 0x1234567), b = key_in_cluster(77, 0x7654321);
  tt.store(a, Value(30), VALUE_TYPE_LOWER, Depth(12), SomeMove);
  const TTEntry::Fields fa = tt.first_entry(a)[0].fields();
  tt.clear();
  tt.store(b, Value(-29950), VALUE_TYPE_UPPER, Depth(3), OtherMove);
  const TTEntry::Fields fb = tt.first_entry(b)[0].fields();

  // Bit i of the mask: field i (key, data, value, depth) from the store of b.
  for (int mask = 0; mask < 16; mask++) {
    SCOPED_TRACE(mask);
    TTEntry::Fields f{(mask & 1) ? fb.key : fa.key, (mask & 2) ? fb.data : fa.data,
                      (mask & 4) ? fb.value : fa.value, (mask & 8) ? fb.depth : fa.depth};
    tt.first_entry(a)[0].set_fields(f);
    TTEntry e;
    bool hitA = tt.retrieve(a, e);
    EXPECT_EQ(hitA, mask == 0);
    if (hitA) {
      EXPECT_EQ(e.value(), Value(30));
    }
    bool hitB = tt.retrieve(b, e);
    EXPECT_EQ(hitB, mask == 15);
    if (hitB) {
      EXPECT_EQ(e.value(), Value(-29950));
      EXPECT_EQ(e.move(), OtherMove);
    }
  }
}

TEST_F(TTTest, MateScoresRoundTripThroughTheTable) {
  for (int ply = 0; ply < PLY_MAX; ply += 7)
    for (Value v :
         {value_mate_in(ply + 1), value_mated_in(ply), value_mate_in(ply + 40), Value(123), Value(-29899)}) {
      Key k = key_in_cluster(55, 1000 + ply);
      tt.store(k, value_to_tt(v, ply), VALUE_TYPE_EXACT, Depth(4), MOVE_NONE);
      TTEntry e;
      ASSERT_TRUE(tt.retrieve(k, e));
      EXPECT_EQ(value_from_tt(e.value(), ply), v) << "ply " << ply << " value " << v;
    }
  // A mate stored at ply 3 means a mate two plies nearer when read at ply 5.
  EXPECT_EQ(value_from_tt(value_to_tt(value_mate_in(9), 3), 5), value_mate_in(11));
}

TEST_F(TTTest, AStoreWithoutMoveKeepsTheKnownMove) {
  Key k = key_in_cluster(9, 42);
  tt.store(k, Value(10), VALUE_TYPE_LOWER, Depth(4), SomeMove);
  tt.store(k, Value(-5), VALUE_TYPE_UPPER, Depth(6), MOVE_NONE);
  TTEntry e;
  ASSERT_TRUE(tt.retrieve(k, e));
  EXPECT_EQ(e.move(), SomeMove);
  EXPECT_EQ(e.value(), Value(-5));
  EXPECT_EQ(e.type(), VALUE_TYPE_UPPER);

  // Replacing another position's entry takes the missing move as it is.
  for (uint32_t t = 1; t <= 4; t++)
    tt.store(key_in_cluster(9, 42 + t), Value(0), VALUE_TYPE_EXACT, Depth(20), OtherMove);
  tt.store(key_in_cluster(9, 99), Value(1), VALUE_TYPE_UPPER, Depth(1), MOVE_NONE);
  ASSERT_TRUE(tt.retrieve(key_in_cluster(9, 99), e));
  EXPECT_EQ(e.move(), MOVE_NONE);
  EXPECT_FALSE(tt.retrieve(k, e));  // the shallowest went
}

TEST_F(TTTest, EvalLowerBoundNeverOverwritesThePosition) {
  Key k = key_in_cluster(17, 5);
  tt.store(k, Value(10), VALUE_TYPE_EXACT, Depth(8), SomeMove);
  tt.store(k, Value(300), VALUE_TYPE_EV_LO, Depth(-254), MOVE_NONE);
  TTEntry e;
  ASSERT_TRUE(tt.retrieve(k, e));
  EXPECT_EQ(e.type(), VALUE_TYPE_EXACT);
  EXPECT_EQ(e.value(), Value(10));

  // A new position takes it into an empty entry, and by replacement.
  Key k2 = key_in_cluster(17, 6);
  tt.store(k2, Value(300), VALUE_TYPE_EV_LO, Depth(-254), MOVE_NONE);
  ASSERT_TRUE(tt.retrieve(k2, e));
  EXPECT_EQ(e.type(), VALUE_TYPE_EV_LO);
  for (uint32_t t = 7; t <= 9; t++)
    tt.store(key_in_cluster(17, t), Value(0), VALUE_TYPE_EXACT, Depth(20), MOVE_NONE);
  Key k3 = key_in_cluster(17, 10);
  tt.store(k3, Value(200), VALUE_TYPE_EV_LO, Depth(-254), MOVE_NONE);
  ASSERT_TRUE(tt.retrieve(k3, e));
  EXPECT_EQ(e.type(), VALUE_TYPE_EV_LO);
  EXPECT_FALSE(tt.retrieve(k2, e));  // the shallowest went
}

TEST_F(TTTest, ReplacementOrder) {
  const int depths[5] = {10, 6, 6, 8, 12};
  const uint32_t c = 321;
  auto fill = [&](uint32_t tagBase) {
    for (int i = 0; i < 5; i++)
      tt.store(key_in_cluster(c, tagBase + i), Value(0), VALUE_TYPE_EXACT, Depth(depths[i]), MOVE_NONE);
  };
  auto present = [&](uint32_t tag) {
    TTEntry e;
    return tt.retrieve(key_in_cluster(c, tag), e);
  };

  // All of this search: the first of the two shallowest goes.
  fill(100);
  tt.store(key_in_cluster(c, 200), Value(0), VALUE_TYPE_EXACT, Depth(30), MOVE_NONE);
  EXPECT_FALSE(present(101));
  EXPECT_TRUE(present(102));
  EXPECT_TRUE(present(200));
  // The next store takes the other shallow one.
  tt.store(key_in_cluster(c, 201), Value(0), VALUE_TYPE_EXACT, Depth(30), MOVE_NONE);
  EXPECT_FALSE(present(102));

  // An entry of an earlier search goes first, however deep it is; the
  // generation counter wraps from 255 to 0, and 255 is then the older one.
  tt.clear();
  while (tt.current_generation() != 255) tt.new_search();
  tt.store(key_in_cluster(c, 300), Value(0), VALUE_TYPE_EXACT, Depth(100), MOVE_NONE);
  tt.new_search();
  EXPECT_EQ(tt.current_generation(), 0);
  for (int i = 1; i < 5; i++)
    tt.store(key_in_cluster(c, 300 + i), Value(0), VALUE_TYPE_EXACT, Depth(depths[i]), MOVE_NONE);
  tt.store(key_in_cluster(c, 400), Value(0), VALUE_TYPE_EXACT, Depth(2), MOVE_NONE);
  EXPECT_FALSE(present(300));
  for (int i = 1; i < 5; i++) EXPECT_TRUE(present(300 + i));
}

// The per mille of all entries holding the current search, counted.
int counted_fill(const TranspositionTable& t, int generation) {
  uint64_t current = 0;
  for (uint32_t c = 0; c < t.cluster_count(); c++) {
    const TTEntry* e = t.first_entry(Key(c));
    for (int i = 0; i < ClusterSize; i++) current += e[i].key() != 0 && e[i].generation() == generation;
  }
  return int(current * 1000 / (uint64_t(t.cluster_count()) * ClusterSize));
}

// hashfull is the share of entries that hold this search, however many
// stores went into the same entries and whatever earlier searches left.
TEST_F(TTTest, FullFollowsTheCountedFill) {
  std::mt19937_64 rng(23);
  auto store_random = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; i++) {
      Key key = rng();
      if (key >> 32 == 0) key |= Key(1) << 32;  // a tag of 0 marks an empty entry
      tt.store(key, Value(0), VALUE_TYPE_EXACT, Depth(2 + int(i % 7)), MOVE_NONE);
    }
  };
  const uint64_t N = uint64_t(tt.cluster_count()) * ClusterSize;
  // An earlier search fills about half of the table.
  store_random(N * 7 / 10);
  EXPECT_NEAR(tt.full(), counted_fill(tt, tt.current_generation()), 40);
  EXPECT_GT(tt.full(), 400);
  tt.new_search();
  EXPECT_EQ(tt.full(), 0);
  // The new search's stores, at a few fill levels; a store of the same
  // position again adds nothing.
  for (uint64_t n : {N / 50, N / 5, N / 2, 2 * N}) {
    store_random(n);
    int counted = counted_fill(tt, tt.current_generation());
    EXPECT_NEAR(tt.full(), counted, 40) << n << " stores";
    EXPECT_GT(tt.full(), 0);
  }
  EXPECT_GT(tt.full(), 900);
  tt.clear();
  EXPECT_EQ(tt.full(), 0);
}

TEST_F(TTTest, PrincipalVariationInAndOut) {
  Position pos;
  ASSERT_TRUE(pos.from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
  Move line[] = {make_move(SQ_E2, SQ_E4), make_move(SQ_E7, SQ_E5), make_move(SQ_G1, SQ_F3), MOVE_NONE};
  tt.insert_pv(pos, line);
  TTEntry e;
  ASSERT_TRUE(tt.retrieve(pos.get_key(), e));
  EXPECT_EQ(e.move(), line[0]);
  EXPECT_EQ(e.type(), VALUE_TYPE_NONE);
  EXPECT_EQ(e.depth(), Depth(-254));
  EXPECT_EQ(e.value(), VALUE_NONE);

  // From an empty line the table gives the whole line back.
  Move pv[PLY_MAX_PLUS_2] = {MOVE_NONE};
  tt.extract_pv(pos, pv, PLY_MAX - 1);
  EXPECT_EQ(pv[0], line[0]);
  EXPECT_EQ(pv[1], line[1]);
  EXPECT_EQ(pv[2], line[2]);
  EXPECT_EQ(pv[3], MOVE_NONE);

  // Never more than pvSize moves.
  Move shortPv[3] = {MOVE_NONE};
  tt.extract_pv(pos, shortPv, 2);
  EXPECT_EQ(shortPv[0], line[0]);
  EXPECT_EQ(shortPv[1], line[1]);
  EXPECT_EQ(shortPv[2], MOVE_NONE);

  // A move that is not legal where it is found ends the line: after 1.e4 e5
  // the table now claims 2.e4e5, which is no move of White.
  Position p(pos);
  StateInfo st[2];
  p.do_move(line[0], st[0]);
  p.do_move(line[1], st[1]);
  tt.store(p.get_key(), Value(0), VALUE_TYPE_EXACT, Depth(2), make_move(SQ_E4, SQ_E5));
  Move pv2[PLY_MAX_PLUS_2] = {MOVE_NONE};
  tt.extract_pv(pos, pv2, PLY_MAX - 1);
  EXPECT_EQ(pv2[0], line[0]);
  EXPECT_EQ(pv2[1], line[1]);
  EXPECT_EQ(pv2[2], MOVE_NONE);
}

}  // namespace
