#include "tt.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "application.h"
#include "movegen.h"
#include "platform.h"

TranspositionTable TT;

namespace {

const uint64_t MinClusters = 1024;
// Depth of the moves seeded by insert_pv: below anything a search stores.
const Depth SeedDepth = Depth(-127 * int(OnePly));

}  // namespace

TranspositionTable::~TranspositionTable() { free_table_memory(memory, size_t(size) * sizeof(TTCluster)); }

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

  free_table_memory(memory, size_t(size) * sizeof(TTCluster));
  memory = nullptr;
  entries = nullptr;
  size = 0;
  // Zeroed, page-aligned memory (so the clusters lie on cache lines), on
  // large pages where the system grants them.
  uint64_t total = uint64_t(n) * sizeof(TTCluster);
  if (total <= SIZE_MAX) memory = allocate_table_memory(size_t(total));
  if (!memory) {
    std::cerr << "Failed to allocate " << mbSize << " MB for transposition table." << std::endl;
    Application::exit_with_failure();
  }
  entries = static_cast<TTCluster*>(memory);
  size = n;
}

void TranspositionTable::clear() {
  if (entries) std::memset(static_cast<void*>(entries), 0, size_t(size) * sizeof(TTCluster));
}

void TranspositionTable::store(Key posKey, Value v, ValueType type, Depth d, Move m) {
  uint32_t tag = uint32_t(posKey >> 32);
  TTEntry* tte = first_entry(posKey);
  TTEntry* replace = tte;

  for (int i = 0; i < ClusterSize; i++, tte++) {
    uint32_t k = tte->key();
    if (k == 0 || k == tag) {
      if (k == tag && type == VALUE_TYPE_EV_LO) return;
      if (m == MOVE_NONE) m = tte->move();
      tte->write(tag, v, type, d, m, generation);
      return;
    }
    if (i > 0) {
      int c1 = replace->generation() == generation ? 2 : 0;
      int c2 = tte->generation() == generation ? -2 : 0;
      int c3 = tte->depth() < replace->depth() ? 1 : 0;
      if (c1 + c2 + c3 > 0) replace = tte;
    }
  }
  replace->write(tag, v, type, d, m, generation);
  writes.store(writes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

bool TranspositionTable::retrieve(Key posKey, TTEntry& out) const {
  if (!entries) return false;
  uint32_t tag = uint32_t(posKey >> 32);
  const TTEntry* tte = first_entry(posKey);
  for (int i = 0; i < ClusterSize; i++) {
    TTEntry::Fields f = tte[i].fields();
    if (TTEntry::decoded_key(f) == tag) {
      out.set_fields(f);
      return true;
    }
  }
  return false;
}

void TranspositionTable::prefetch(Key posKey) const {
  if (!entries) return;
  const char* addr = reinterpret_cast<const char*>(first_entry(posKey));
  __builtin_prefetch(addr, 0, 0);
  __builtin_prefetch(addr + 64, 0, 0);
}

void TranspositionTable::new_search() {
  generation++;
  writes.store(0, std::memory_order_relaxed);
}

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
  double N = double(size) * ClusterSize;
  double w = writes.load(std::memory_order_relaxed);
  return int(1000 * (1 - std::exp(w * std::log(1.0 - 1.0 / N))));
}
