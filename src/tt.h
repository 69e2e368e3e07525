// The transposition table: one global table, TT, of search results shared by
// all search threads.
//
// What is stored: clusters of five 12-byte entries (upper 32 bits of the key,
// move, bound kind, generation, value, depth) padded to one 64-byte cache
// line; a position lives only in the cluster its lower key half selects.
// The size is a power of two of clusters, set from the "Hash" option
// (4 MB .. 4096 MB) by the first search and changed only when the option
// changes; the main thread sizes, clears, ages and seeds it while no other
// thread searches.
//
// Sharing: there is no lock. Every field of an entry is a relaxed atomic of
// its own width (the layout stays 12 bytes), so concurrent stores and probes
// never tear a field, but an entry may mix fields of two stores. Probes
// therefore copy the entry out (a pointer into the table could be rewritten
// by the next store, even by the same thread's children), and callers treat
// what they read as a hint: table moves are checked for legality before they
// are played, and a wrong score only costs search quality. The fill counter
// is a relaxed atomic too, bumped with a plain load and store, so concurrent
// bumps may be lost; full() is an estimate anyway.
#ifndef TARNWICK_TT_H
#define TARNWICK_TT_H

#include <atomic>
#include <cstdint>

#include "depth.h"
#include "move.h"
#include "position.h"
#include "value.h"

class TTEntry {
 public:
  TTEntry() = default;
  TTEntry(const TTEntry& e) { copy_from(e); }
  TTEntry& operator=(const TTEntry& e) {
    copy_from(e);
    return *this;
  }

  uint32_t key() const { return key_.load(std::memory_order_relaxed); }
  Move move() const { return Move(data.load(std::memory_order_relaxed) & 0x1FFFF); }
  ValueType type() const { return ValueType((data.load(std::memory_order_relaxed) >> 20) & 7); }
  int generation() const { return int(data.load(std::memory_order_relaxed) >> 23); }
  Value value() const { return Value(value_.load(std::memory_order_relaxed)); }
  Depth depth() const { return Depth(depth_.load(std::memory_order_relaxed)); }

 private:
  friend class TranspositionTable;

  void copy_from(const TTEntry& e) {
    key_.store(e.key_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    data.store(e.data.load(std::memory_order_relaxed), std::memory_order_relaxed);
    value_.store(e.value_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    depth_.store(e.depth_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  }
  void write(uint32_t k, Value v, ValueType t, Depth d, Move m, int gen) {
    key_.store(k, std::memory_order_relaxed);
    data.store((uint32_t(m) & 0x1FFFF) | (uint32_t(t) << 20) | (uint32_t(gen) << 23),
               std::memory_order_relaxed);
    value_.store(int16_t(v), std::memory_order_relaxed);
    depth_.store(int16_t(d), std::memory_order_relaxed);
  }

  std::atomic<uint32_t> key_{0};
  std::atomic<uint32_t> data{0};
  std::atomic<int16_t> value_{0};
  std::atomic<int16_t> depth_{0};
};

const int ClusterSize = 5;

struct TTCluster {
  TTEntry data[ClusterSize];
  char cache_line_padding[4];
};

static_assert(sizeof(TTEntry) == 12, "a table entry is 12 bytes");
static_assert(sizeof(TTCluster) == 64, "a cluster is one cache line");

class TranspositionTable {
 public:
  TranspositionTable() = default;
  ~TranspositionTable();
  TranspositionTable(const TranspositionTable&) = delete;
  TranspositionTable& operator=(const TranspositionTable&) = delete;

  // Sizes the table to the largest power of two of clusters that fits in
  // mbSize megabytes (at least 1024 clusters); the same cluster count keeps
  // the contents. Ends the program when the memory cannot be had.
  void set_size(unsigned mbSize);
  // Empties every entry.
  void clear();
  // Stores a search result under the replacement rules.
  void store(Key posKey, Value v, ValueType type, Depth d, Move m);
  // Copies the entry of the position into tte; false when there is none.
  bool retrieve(Key posKey, TTEntry& tte) const;
  // Asks the processor to fetch the cluster of the key.
  void prefetch(Key posKey) const;
  // Starts a new generation and resets the fill counter.
  void new_search();
  // Gives each position along pv its move as the table move.
  void insert_pv(const Position& pos, const Move pv[]);
  // Extends pv (ended by MOVE_NONE) with table moves, up to pvSize moves;
  // pv must hold pvSize + 1 entries.
  void extract_pv(const Position& pos, Move pv[], int pvSize);
  // Estimated per-mille of entries written in this search.
  int full() const;

  // The cluster count that set_size gives for mbSize megabytes.
  static uint32_t clusters_for(unsigned mbSize);
  // For the tests: the cluster count and the current generation.
  uint32_t cluster_count() const { return size; }
  int current_generation() const { return generation; }
  // For the tests: the entries of the cluster of the key.
  const TTEntry* first_entry(Key posKey) const { return entries[uint32_t(posKey) & (size - 1)].data; }

 private:
  TTEntry* first_entry(Key posKey) { return entries[uint32_t(posKey) & (size - 1)].data; }

  char pad_before[60] = {};
  std::atomic<uint32_t> writes{0};
  char pad_after[64] = {};
  uint32_t size = 0;
  TTCluster* entries = nullptr;  // the clusters, aligned inside memory
  void* memory = nullptr;
  uint8_t generation = 0;
};

extern TranspositionTable TT;

#endif
