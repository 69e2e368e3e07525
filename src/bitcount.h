// Population counts: in portable code, one form per build configuration, or,
// in the build for processors with a population-count instruction
// (TARNWICK_POPCNT, compiled with -mpopcnt), that instruction: once on the
// whole word in the 64-bit configuration, once per half in the 32-bit one.
#ifndef TARNWICK_BITCOUNT_H
#define TARNWICK_BITCOUNT_H

#include <cstdint>

#ifndef TARNWICK_64BIT
#define TARNWICK_64BIT 0
#endif
#ifndef TARNWICK_POPCNT
#define TARNWICK_POPCNT 0
#endif

#if TARNWICK_POPCNT && TARNWICK_64BIT

inline int count_1s(uint64_t b) { return __builtin_popcountll(b); }
inline int count_1s_max_15(uint64_t b) { return __builtin_popcountll(b); }

#elif TARNWICK_POPCNT

inline int count_1s(uint64_t b) { return __builtin_popcount(uint32_t(b)) + __builtin_popcount(uint32_t(b >> 32)); }
inline int count_1s_max_15(uint64_t b) { return count_1s(b); }

#elif TARNWICK_64BIT

inline int count_1s(uint64_t b) {
  b -= (b >> 1) & 0x5555555555555555ULL;
  b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
  b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return int((b * 0x0101010101010101ULL) >> 56);
}

// Valid only when at most 15 bits are set.
inline int count_1s_max_15(uint64_t b) {
  b -= (b >> 1) & 0x5555555555555555ULL;
  b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
  return int((b * 0x1111111111111111ULL) >> 60);
}

#else

inline int count_1s(uint64_t b) {
  uint32_t v = uint32_t(b), w = uint32_t(b >> 32);
  v -= (v >> 1) & 0x55555555u;
  w -= (w >> 1) & 0x55555555u;
  v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
  w = (w & 0x33333333u) + ((w >> 2) & 0x33333333u);
  v = (v + (v >> 4)) & 0x0F0F0F0Fu;
  w = (w + (w >> 4)) & 0x0F0F0F0Fu;
  return int(((v + w) * 0x01010101u) >> 24);
}

// Valid only when at most 15 bits are set.
inline int count_1s_max_15(uint64_t b) {
  uint32_t v = uint32_t(b), w = uint32_t(b >> 32);
  v -= (v >> 1) & 0x55555555u;
  w -= (w >> 1) & 0x55555555u;
  v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
  w = (w & 0x33333333u) + ((w >> 2) & 0x33333333u);
  return int(((v + w) * 0x11111111u) >> 28);
}

#endif

#endif
