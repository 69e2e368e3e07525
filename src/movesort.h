// The move picker's sort: best score first, in the engine's own code so that
// the order of moves with equal scores, and with it the search tree and the
// bench node count, is the same with every standard library (the libraries'
// std::sort are not stable and each leaves equal elements in its own order).
//
// The algorithm is an introsort: median-of-three quicksort partitions down
// to runs of SmallRun moves, a heap sort for a run that keeps splitting
// badly (past twice the logarithm of the length), then one insertion sort
// over the whole list. Its choices (pivot, partition, heap layout) are those
// of the GNU library's std::sort, which the engine used before, so the order
// it gives is the one the engine has always searched in.
#ifndef TARNWICK_MOVESORT_H
#define TARNWICK_MOVESORT_H

#include <cstddef>
#include <utility>

#include "move.h"

namespace movesort {

// Runs of at most this many moves are left to the final insertion sort.
const std::ptrdiff_t SmallRun = 16;

// The order: a before b when a scores higher.
inline bool before(const MoveStack& a, const MoveStack& b) { return a.score > b.score; }

// Moves value down from the hole to where the heap order holds.
inline void push_heap(MoveStack* first, std::ptrdiff_t hole, std::ptrdiff_t top, MoveStack value) {
  std::ptrdiff_t parent = (hole - 1) / 2;
  while (hole > top && before(first[parent], value)) {
    first[hole] = first[parent];
    hole = parent;
    parent = (hole - 1) / 2;
  }
  first[hole] = value;
}

// Fills the hole with the larger children down to a leaf, then places value.
inline void adjust_heap(MoveStack* first, std::ptrdiff_t hole, std::ptrdiff_t len, MoveStack value) {
  const std::ptrdiff_t top = hole;
  std::ptrdiff_t child = hole;
  while (child < (len - 1) / 2) {
    child = 2 * (child + 1);
    if (before(first[child], first[child - 1])) child--;
    first[hole] = first[child];
    hole = child;
  }
  if ((len & 1) == 0 && child == (len - 2) / 2) {
    child = 2 * (child + 1);
    first[hole] = first[child - 1];
    hole = child - 1;
  }
  push_heap(first, hole, top, value);
}

// Heap sort of [first, last).
inline void heap_sort(MoveStack* first, MoveStack* last) {
  std::ptrdiff_t len = last - first;
  if (len < 2) return;
  for (std::ptrdiff_t parent = (len - 2) / 2;; parent--) {
    adjust_heap(first, parent, len, first[parent]);
    if (parent == 0) break;
  }
  while (last - first > 1) {
    --last;
    MoveStack value = *last;
    *last = *first;
    adjust_heap(first, 0, last - first, value);
  }
}

// Puts the median of a, b and c (by the order) at result.
inline void median_to_first(MoveStack* result, MoveStack* a, MoveStack* b, MoveStack* c) {
  MoveStack* m;
  if (before(*a, *b))
    m = before(*b, *c) ? b : before(*a, *c) ? c : a;
  else
    m = before(*a, *c) ? a : before(*b, *c) ? c : b;
  std::swap(*result, *m);
}

// Partitions [first, last) around *pivot, which lies outside the range and
// bounds both scans; gives the start of the second part.
inline MoveStack* partition(MoveStack* first, MoveStack* last, const MoveStack* pivot) {
  while (true) {
    while (before(*first, *pivot)) ++first;
    --last;
    while (before(*pivot, *last)) --last;
    if (!(first < last)) return first;
    std::swap(*first, *last);
    ++first;
  }
}

inline void quick_sort_runs(MoveStack* first, MoveStack* last, int depthLimit) {
  while (last - first > SmallRun) {
    if (depthLimit == 0) {
      heap_sort(first, last);
      return;
    }
    --depthLimit;
    MoveStack* mid = first + (last - first) / 2;
    median_to_first(first, first + 1, mid, last - 1);
    MoveStack* cut = partition(first + 1, last, first);
    quick_sort_runs(cut, last, depthLimit);
    last = cut;
  }
}

// Moves *last back past the moves it goes before; something before it must
// stop it.
inline void linear_insert(MoveStack* last) {
  MoveStack value = *last;
  MoveStack* next = last - 1;
  while (before(value, *next)) {
    *last = *next;
    last = next--;
  }
  *last = value;
}

inline void insertion_sort(MoveStack* first, MoveStack* last) {
  if (first == last) return;
  for (MoveStack* i = first + 1; i != last; ++i) {
    if (before(*i, *first)) {
      MoveStack value = *i;
      for (MoveStack* j = i; j != first; --j) *j = *(j - 1);
      *first = value;
    } else
      linear_insert(i);
  }
}

}  // namespace movesort

// Sorts [first, last) best score first.
inline void sort_by_score(MoveStack* first, MoveStack* last) {
  std::ptrdiff_t len = last - first;
  if (len < 2) return;
  int log2 = 0;
  while ((std::ptrdiff_t(1) << (log2 + 1)) <= len) log2++;
  movesort::quick_sort_runs(first, last, 2 * log2);
  if (len > movesort::SmallRun) {
    movesort::insertion_sort(first, first + movesort::SmallRun);
    for (MoveStack* i = first + movesort::SmallRun; i != last; ++i) movesort::linear_insert(i);
  } else
    movesort::insertion_sort(first, last);
}

#endif
