// The transposition table: one global table, TT, of search results shared by
// all search threads.
//
// What is stored: clusters of five 12-byte entries (upper 32 bits of the key,
// move, bound kind, generation, value, depth) padded to one 64-byte cache
// line; a position lives only in the cluster its lower key half selects.
// The size is a power of two of clusters, set from the "Hash" option
// (4 MB .. 4096 MB) at start-up and when the option changes (taking effect
// at the next "isready", "ucinewgame" or search, before the search's clock
// starts); every page is written when it is allocated. A size the system
// cannot give is refused: the table keeps the size it had (a first table
// takes the largest size it can have, halving from the request), and the
// same request is not tried again until another size is asked for. The main
// thread sizes, clears, ages and seeds it while no other thread searches.
//
// Sharing: there is no lock. Every field of an entry is a relaxed atomic of
// its own width (the layout stays 12 bytes), so concurrent stores and probes
// never tear a field; but two stores into one slot at once, or a probe
// between the field writes of a store, can leave or read fields of two
// stores. The key field is therefore stored xor-ed with the other fields: a
// probe loads each field once into its private copy and accepts it only when
// the copy decodes to the probed key, so an entry mixed from two stores or
// half written is a miss, never one position's key with another's value
// (but for a chance of one in 2^32 per mixed read). Probes copy the entry
// out (a pointer into the table could be rewritten by the next store, even
// by the same thread's children). Table moves are still checked for legality
// before they are played. The fill level (full) is counted on a fixed
// sample of entries, read with relaxed loads: no store pays for it.
#ifndef TARNWICK_TT_H
#define TARNWICK_TT_H

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "depth.h"
#include "move.h"
#include "platform.h"
#include "position.h"
#include "value.h"

class TTEntry {
 public:
  // The stored fields as they are, the key field xor-ed with the others.
  struct Fields {
    uint32_t key, data;
    int16_t value, depth;
  };

  TTEntry() = default;
  TTEntry(const TTEntry& e) { set_fields(e.fields()); }
  TTEntry& operator=(const TTEntry& e) {
    set_fields(e.fields());
    return *this;
  }

  // The key the fields decode to: 0 for an empty entry.
  uint32_t key() const { return decoded_key(fields()); }
  Move move() const { return Move(data.load(std::memory_order_relaxed) & 0x1FFFF); }
  ValueType type() const { return ValueType((data.load(std::memory_order_relaxed) >> 20) & 7); }
  int generation() const { return int(data.load(std::memory_order_relaxed) >> 23); }
  Value value() const { return Value(value_.load(std::memory_order_relaxed)); }
  Depth depth() const { return Depth(depth_.load(std::memory_order_relaxed)); }

  // Each field loaded once, and written back one by one (for the tests, as a
  // store interrupted or interleaved with another would leave them).
  Fields fields() const {
    return Fields{key_.load(std::memory_order_relaxed), data.load(std::memory_order_relaxed),
                  value_.load(std::memory_order_relaxed), depth_.load(std::memory_order_relaxed)};
  }
  void set_fields(const Fields& f) {
    key_.store(f.key, std::memory_order_relaxed);
    data.store(f.data, std::memory_order_relaxed);
    value_.store(f.value, std::memory_order_relaxed);
    depth_.store(f.depth, std::memory_order_relaxed);
  }
  static uint32_t decoded_key(const Fields& f) {
    return f.key ^ f.data ^ (uint32_t(uint16_t(f.value)) << 16 | uint16_t(f.depth));
  }

 private:
  friend class TranspositionTable;

  void write(uint32_t k, Value v, ValueType t, Depth d, Move m, int gen) {
    Fields f;
    f.data = (uint32_t(m) & 0x1FFFF) | (uint32_t(t) << 20) | (uint32_t(gen) << 23);
    f.value = int16_t(v);
    f.depth = int16_t(d);
    f.key = 0;
    f.key = k ^ decoded_key(f);
    set_fields(f);
  }

  std::atomic<uint32_t> key_{0};
  std::atomic<uint32_t> data{0};
  std::atomic<int16_t> value_{0};
  std::atomic<int16_t> depth_{0};
};

const int ClusterSize = 5;
// Entries the fill level is counted on: 200 clusters, a few microseconds of
// reading once a second. Keys spread positions evenly over the clusters, so
// the first ones stand for all.
const int FullSampleEntries = 1000;
static_assert(FullSampleEntries % ClusterSize == 0, "the sample is whole clusters");

struct TTCluster {
  TTEntry data[ClusterSize];
  char cache_line_padding[4];
};

static_assert(sizeof(TTEntry) == 12, "a table entry is 12 bytes");
static_assert(sizeof(TTCluster) == 64, "a cluster is one cache line");

// What set_size did with a request.
enum TableSizing {
  TABLE_SIZED,          // the table has the size asked for
  TABLE_REFUSED,        // the memory could not be had: the table has its old size, emptied,
                        // or the largest size it could have
  TABLE_REFUSED_BEFORE  // the same request was refused last time and is not tried again
};

class TranspositionTable {
 public:
  TranspositionTable();
  explicit TranspositionTable(TableMemory m) : source(m) {}
  ~TranspositionTable();
  TranspositionTable(const TranspositionTable&) = delete;
  TranspositionTable& operator=(const TranspositionTable&) = delete;

  // Sizes the table to the largest power of two of clusters that fits in
  // mbSize megabytes (at least 1024 clusters); the same cluster count keeps
  // the contents, another one empties the table. When the memory cannot be
  // had the table keeps its size (emptied), or, having none, takes the
  // largest size it can have, halving from mbSize. Ends the program only
  // when not even a 4 MB table can be had.
  TableSizing set_size(unsigned mbSize);
  // The table's size in megabytes (0 before the first set_size).
  unsigned size_mb() const;
  // For the tests: gives the table back and takes its memory from m.
  void use_memory(TableMemory m);
  // Empties every entry.
  void clear();
  // Stores a search result under the replacement rules.
  void store(Key posKey, Value v, ValueType type, Depth d, Move m);
  // Copies the entry of the position into tte; false when there is none.
  // Inline: the search probes at every node.
  bool retrieve(Key posKey, TTEntry& tte) const {
    if (!entries) return false;
    const uint32_t tag = uint32_t(posKey >> 32);
    const TTEntry* e = first_entry(posKey);
    for (int i = 0; i < ClusterSize; i++) {
      const TTEntry::Fields f = e[i].fields();
      if (TTEntry::decoded_key(f) == tag) {
        tte.set_fields(f);
        return true;
      }
    }
    return false;
  }
  // Asks the processor to fetch the cluster of the key and the line after
  // it. Inline: called after every move of the search.
  void prefetch(Key posKey) const {
    if (!entries) return;
    const char* addr = reinterpret_cast<const char*>(first_entry(posKey));
    __builtin_prefetch(addr, 0, 0);
    __builtin_prefetch(addr + 64, 0, 0);
  }
  // Starts a new generation: every entry now counts as from an earlier search.
  void new_search();
  // Gives each position along pv its move as the table move.
  void insert_pv(const Position& pos, const Move pv[]);
  // Extends pv (ended by MOVE_NONE) with table moves, up to pvSize moves;
  // pv must hold pvSize + 1 entries.
  void extract_pv(const Position& pos, Move pv[], int pvSize);
  // Per mille of the entries that hold the current search, counted on the
  // first FullSampleEntries entries (all of them when the table is smaller).
  int full() const;

  // The cluster count that set_size gives for mbSize megabytes.
  static uint32_t clusters_for(unsigned mbSize);
  // For the tests: the cluster count and the current generation.
  uint32_t cluster_count() const { return size; }
  int current_generation() const { return generation; }
  // For the tests: the entries of the cluster of the key.
  const TTEntry* first_entry(Key posKey) const { return entries[uint32_t(posKey) & (size - 1)].data; }
  TTEntry* first_entry(Key posKey) { return entries[uint32_t(posKey) & (size - 1)].data; }

 private:
  // Takes n zeroed clusters from the source into the empty table; false
  // (the table still empty) when the source refuses.
  bool allocate_clusters(uint32_t n);
  // Gives the clusters back; the table is then empty.
  void release_clusters();

  TableMemory source;
  uint32_t size = 0;
  TTCluster* entries = nullptr;  // the clusters: memory itself, page-aligned
  void* memory = nullptr;
  uint32_t refusedSize = 0;  // the cluster count last refused, 0 if none
  uint8_t generation = 0;
};

extern TranspositionTable TT;

#endif
