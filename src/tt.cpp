#include "tt.h"

#include <sys/mman.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "application.h"
#include "movegen.h"

TranspositionTable TT;

namespace {

const uint64_t MinClusters = 1024;
const uintptr_t CacheLine = 64;
const uintptr_t HugePage = uintptr_t(2) << 20;
// Depth of the moves seeded by insert_pv: below anything a search stores.
const Depth SeedDepth = Depth(-127 * int(OnePly));

// The memory of a table of bytes bytes, aligned to a cache line and advised
// onto large pages where the system grants them (a probe then rarely misses
// the address cache; only advice, nothing depends on it). *block receives
// what free_table_memory must be given back; null when there is no memory.
// The contents are undefined.
void* allocate_table_memory(uint64_t bytes, void** block) {
  *block = nullptr;
  if (bytes > SIZE_MAX - CacheLine) return nullptr;
  void* memory = std::malloc(size_t(bytes + CacheLine));
  if (!memory) return nullptr;
  *block = memory;
  uintptr_t aligned = (reinterpret_cast<uintptr_t>(memory) + CacheLine - 1) & ~uintptr_t(CacheLine - 1);
#ifdef MADV_HUGEPAGE
  uintptr_t first = (aligned + HugePage - 1) & ~(HugePage - 1), end = aligned + uintptr_t(bytes);
  if (end > first) madvise(reinterpret_cast<void*>(first), size_t(end - first), MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(aligned);
}

// Gives back what allocate_table_memory handed out.
void free_table_memory(void* block) { std::free(block); }

}  // namespace

TranspositionTable::~TranspositionTable() { free_table_memory(memory); }

uint32_t TranspositionTable::clusters_for(unsigned mbSize) {
  uint64_t bytes = uint64_t(mbSize) << 20;
  uint64_t n = MinClusters;
  while (n * 2 * sizeof(TTCluster) <= bytes) n *= 2;
  return uint32_t(n);
}

void TranspositionTable::set_size(unsigned mbSize) {
  assert(mbSize >= 4 && mbSize <= 4096);
  uint32_t n = clusters_for(mbSize);
  if (n == size) return;

  free_table_memory(memory);
  memory = nullptr;
  entries = nullptr;
  size = 0;
  void* clusters = allocate_table_memory(uint64_t(n) * sizeof(TTCluster), &memory);
  if (!clusters) {
    std::cerr << "Failed to allocate " << mbSize << " MB for transposition table." << std::endl;
    Application::exit_with_failure();
  }
  entries = static_cast<TTCluster*>(clusters);
  size = n;
  // Zeroing writes every page, so the system hands them all over now and
  // no search pays for the faults.
  clear();
}

void TranspositionTable::clear() {
  if (entries) std::memset(static_cast<void*>(entries), 0, size_t(size) * sizeof(TTCluster));
}

// Each entry of the cluster is loaded once and judged from its copy: a
// store running beside this one may change the entry meanwhile, and a
// mixed copy decodes to a key of neither store.
void TranspositionTable::store(Key posKey, Value v, ValueType type, Depth d, Move m) {
  const uint32_t tag = uint32_t(posKey >> 32);
  const int gen = generation;
  TTEntry* tte = first_entry(posKey);
  TTEntry* replace = tte;
  bool replaceIsCurrent = false;
  int replaceDepth = 0;

  for (int i = 0; i < ClusterSize; i++, tte++) {
    const TTEntry::Fields f = tte->fields();
    const uint32_t k = TTEntry::decoded_key(f);
    if (k == 0 || k == tag) {
      if (k == tag && type == VALUE_TYPE_EV_LO) return;
      if (m == MOVE_NONE) m = Move(f.data & 0x1FFFF);
      tte->write(tag, v, type, d, m, gen);
      return;
    }
    const bool isCurrent = int(f.data >> 23) == gen;
    // An entry of an earlier search goes before one of this search, then
    // the shallower, then the earlier in the cluster.
    if (i == 0 || (replaceIsCurrent ? 2 : 0) + (isCurrent ? -2 : 0) + (f.depth < replaceDepth ? 1 : 0) > 0) {
      replace = tte;
      replaceIsCurrent = isCurrent;
      replaceDepth = f.depth;
    }
  }
  replace->write(tag, v, type, d, m, gen);
}

void TranspositionTable::new_search() { generation++; }

void TranspositionTable::insert_pv(const Position& pos, const Move pv[]) {
  if (!entries) return;
  StateInfo st[PLY_MAX_PLUS_2];
  Position p(pos);
  for (int i = 0; i < PLY_MAX_PLUS_2 && pv[i] != MOVE_NONE; i++) {
    store(p.get_key(), VALUE_NONE, VALUE_TYPE_NONE, SeedDepth, pv[i]);
    p.do_move(pv[i], st[i]);
  }
}

void TranspositionTable::extract_pv(const Position& pos, Move pv[], int pvSize) {
  StateInfo st[PLY_MAX_PLUS_2];
  Position p(pos);
  int ply = 0;
  while (ply < pvSize && pv[ply] != MOVE_NONE) {
    p.do_move(pv[ply], st[ply]);
    ply++;
  }
  TTEntry tte;
  while (ply < pvSize && ply < PLY_MAX_PLUS_2 && retrieve(p.get_key(), tte) && tte.move() != MOVE_NONE &&
         move_is_legal(p, tte.move()) && (!p.is_draw() || ply <= 1)) {
    pv[ply] = tte.move();
    p.do_move(pv[ply], st[ply]);
    ply++;
  }
  pv[ply] = MOVE_NONE;
}

int TranspositionTable::full() const {
  if (size == 0) return 0;
  const int sampleClusters = int(std::min<uint64_t>(size, FullSampleEntries / ClusterSize));
  int current = 0;
  for (int c = 0; c < sampleClusters; c++)
    for (const TTEntry& e : entries[c].data) current += e.key() != 0 && e.generation() == generation;
  return current * 1000 / (sampleClusters * ClusterSize);
}
