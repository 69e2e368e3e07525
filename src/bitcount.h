// Population counts in portable code, one form per build configuration.
#ifndef TARNWICK_BITCOUNT_H
#define TARNWICK_BITCOUNT_H

#include <cstdint>

#ifndef TARNWICK_64BIT
#define TARNWICK_64BIT 0
#endif

#if TARNWICK_64BIT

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
