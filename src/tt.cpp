#include "tt.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "application.h"
#include "movegen.h"
#include "platform.h"

// Read at every node by every thread: on cache lines of its own.
alignas(64) TranspositionTable TT;

namespace {

const uint64_t MinClusters = 1024;
// The smallest "Hash": a refused size falls back no further.
const unsigned MinTableMb = 4;
// Depth of the moves seeded by insert_pv: below anything a search stores.
const Depth SeedDepth = Depth(-127 * int(OnePly));

}  // namespace

TranspositionTable::TranspositionTable() : source{allocate_table_memory, free_table_memory} {}

TranspositionTable::~TranspositionTable() { release_clusters(); }

uint32_t TranspositionTable::clusters_for(unsigned mbSize) {
  uint64_t bytes = uint64_t(mbSize) << 20;
  uint64_t n = MinClusters;
  while (n * 2 * sizeof(TTCluster) <= bytes) n *= 2;
  return uint32_t(n);
}

TableSizing TranspositionTable::set_size(unsigned mbSize) {
  assert(mbSize >= MinTableMb && mbSize <= 4096);
  const uint32_t n = clusters_for(mbSize);
  if (n == size) {
    refusedSize = 0;
    return TABLE_SIZED;
  }
  if (n == refusedSize) return TABLE_REFUSED_BEFORE;

  // The old clusters go first, so that the request has all the memory
  // there is.
  const uint32_t had = size;
  release_clusters();
  if (allocate_clusters(n)) {
    refusedSize = 0;
    return TABLE_SIZED;
  }
  refusedSize = n;

  // Back to the old size, or, for a first table, the largest that can be had.
  const uint32_t smallest = clusters_for(MinTableMb);
  for (uint32_t fallback = had ? had : n / 2; fallback >= smallest; fallback /= 2)
    if (allocate_clusters(fallback)) return TABLE_REFUSED;

  std::cerr << "Failed to allocate " << MinTableMb << " MB for transposition table." << std::endl;
  Application::exit_with_failure();
}

unsigned TranspositionTable::size_mb() const { return unsigned((uint64_t(size) * sizeof(TTCluster)) >> 20); }

void TranspositionTable::use_memory(TableMemory m) {
  release_clusters();
  source = m;
  refusedSize = 0;
}

bool TranspositionTable::allocate_clusters(uint32_t n) {
  assert(!memory);
  // Zeroed, page-aligned memory (so the clusters lie on cache lines), on
  // large pages where the system grants them.
  const uint64_t total = uint64_t(n) * sizeof(TTCluster);
  void* m = total <= SIZE_MAX ? source.allocate(size_t(total)) : nullptr;
  if (!m) return false;
  memory = m;
  entries = static_cast<TTCluster*>(memory);
  size = n;
  // Zeroing writes every page, so the system hands them all over now and
  // no search pays for the faults.
  clear();
  return true;
}

void TranspositionTable::release_clusters() {
  if (memory) source.release(memory, size_t(size) * sizeof(TTCluster));
  memory = nullptr;
  entries = nullptr;
  size = 0;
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
